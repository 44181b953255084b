# wordlist: see README.md and HACKING.md. This header is what make help prints.
#
# Goals:
#   make, make all      build $(BUILD)/wordlist
#   make run            build and run it
#   make test           build and run the GoogleTest suite: the in-process
#                       tests, and the process tests on $(BUILD)/wordlist
#   make check          make test and each part below, each run to its end
#                       (side by side under -j), then name those that failed:
#     make sanitize       the suite again, built with AddressSanitizer and
#                         UndefinedBehaviorSanitizer
#     make memcheck       the program under valgrind memcheck
#     make outofmemory    the program with the C library's allocator failing
#     make cppcheck       cppcheck on every source
#     make tidy           clang-tidy on every source; make tidy/FILE on one
#     make format         every source against .clang-format
#     make manlint        the manual page through mandoc and groff
#     make shellcheck     every shell script through shellcheck
#     make buildcheck     the Makefile's own promises, in a scratch copy
#   make bench          compare the cost of one run with /bin/echo's and a floor's
#   make install        install the executable that the last build made and
#                       the manual page
#   make install-strip  the same, with the executable stripped
#   make uninstall      remove what make install installed
#   make installcheck   run the process tests on the installed executable
#   make dist           write wordlist-VERSION.tar.gz of the committed files
#   make distcheck      build, test, install and uninstall that tarball as a
#                       packager would
#   make clean          remove what the build made in $(BUILD)
#   make help           print this
#
# Variables, on make's command line or in the environment:
#   PREFIX=/usr/local   where make install puts the files: in BINDIR, by
#                       default $(PREFIX)/bin, and in MAN1DIR, by default
#                       $(MANDIR)/man1, MANDIR being $(PREFIX)/share/man
#   DESTDIR             a staging directory that the paths above go under
#   INSTALL=install, INSTALL_PROGRAM=$(INSTALL), INSTALL_DATA=$(INSTALL) -m 644
#                       the commands that install the files
#   STRIP=strip         what make install-strip strips the executable with
#   BUILD=build         the build directory, which may be outside the source
#                       tree: a path of letters, digits and / . _ - +
#   CXX=g++             the compiler: make CXX=clang++ builds with clang
#   CPPFLAGS, CXXFLAGS=-O2 -g, LDFLAGS=-static -Wl,--gc-sections, LDLIBS
#                       the build's flags, put after the project's own so
#                       that they can override them; any LDFLAGS, even an
#                       empty one, gives a dynamic link
#   PKG_CONFIG=pkg-config
#                       what finds GoogleTest
#   WERROR=1            make the compilers' warnings errors (0 or nothing:
#                       not)
#   STRICT=1            make test, check and installcheck fail each test
#                       case that cannot run here, rather than skip it (0 or
#                       nothing: skip it)
#   GTEST_FLAGS=--gtest_brief=1
#                       what make test passes to the test binaries; make
#                       check takes none, and runs every case
#   CHECK_PARTS         on make's command line: the parts make check runs,
#                       of those above; all of them when not given
#   VERBOSE=1           make check shows each part's log as the part ends
#                       (each is in $(BUILD)/logs)
#   BENCH_RUNS=400      the timed runs of each command in make bench
#   TMPDIR=/tmp         in the environment: where the tests and checks make
#                       their scratch files

# The project's files are named relative to its own directory, which must
# be the one make runs in. (Make splits a path with a blank, which is then
# found nowhere and named DIR.)
MAKEFILE_DIR := $(patsubst %/,%,$(dir $(wildcard $(lastword $(MAKEFILE_LIST)))))
ifneq ($(realpath $(MAKEFILE_DIR)),$(realpath .))
$(error run make in the project's directory: make -C $(if $(MAKEFILE_DIR),'$(MAKEFILE_DIR)',DIR))
endif

.DEFAULT_GOAL := all
GOALS := $(or $(MAKECMDGOALS),$(.DEFAULT_GOAL))

# The Makefile keeps marks of what passed; make -i would leave them after a
# step that failed.
ifneq ($(findstring i,$(firstword -$(MAKEFLAGS))),)
ifneq ($(filter-out help clean uninstall,$(GOALS)),)
$(error make -i would count a step that failed as done: run make without -i)
endif
endif

# Make's built-in rules would find ways to make files this Makefile never
# makes.
MAKEFLAGS += --no-builtin-rules
.SUFFIXES:

# $(call q,TEXT): TEXT as one shell word.
q = '$(subst ','\'',$(1))'

# --- the build directory ------------------------------------------------
# make clean removes what the build made there and nothing else, but a
# path that a shell or make would read as more than a name is refused
# outright, and so is one that would put the build over the source.
BUILD ?= build
override BUILD := $(strip $(BUILD))
BUILD_CHARS := a b c d e f g h i j k l m n o p q r s t u v w x y z \
	A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 0 1 2 3 4 5 6 7 8 9 / . _ - +
without = $(if $(2),$(call without,$(subst $(firstword $(2)),,$(1)),$(wordlist 2,$(words $(2)),$(2))),$(1))
ifeq ($(BUILD),)
$(error BUILD is empty: give it the build directory)
else ifneq ($(words $(BUILD)),1)
$(error BUILD holds a blank: '$(BUILD)'; give it a path without one)
else ifneq ($(call without,$(BUILD),$(BUILD_CHARS)),)
$(error BUILD holds '$(call without,$(BUILD),$(BUILD_CHARS))': give it a path of letters, digits and / . _ - + alone)
endif

PROG := $(BUILD)/wordlist
# The in-process tests, of the source; the process tests, of an executable.
LIST_TESTS := $(BUILD)/list_tests
PROCESS_TESTS := $(BUILD)/process_tests
# Where the flags each part was built with are recorded, the sources'
# contents, and the analysers' verdicts.
RECORDED := $(BUILD)/flags
SUMS := $(BUILD)/sums
VERDICTS := $(BUILD)/verdicts

# A source or a script added to the project goes in one of these lists,
# which the builds, the analysers and the format check read.
LIST_TEST_SOURCES := tests/list_test.cpp tests/failing_new.cpp tests/scratch.cpp tests/run_all.cpp
PROCESS_TEST_SOURCES := tests/process_test.cpp tests/process.cpp tests/close_filter.cpp \
	tests/scratch.cpp tests/run_all.cpp
SOURCES := main.cpp $(sort $(LIST_TEST_SOURCES) $(PROCESS_TEST_SOURCES)) \
	tests/failing_malloc.cpp tests/asan_defaults.cpp tests/noseccomp.cpp bench/timeit.cpp \
	bench/floor.cpp
HEADERS := tests/close_filter.h tests/failing_new.h tests/process.h tests/run_all.h tests/scratch.h
SCRIPTS := .ci/run .ci/missing build-aux/prepare tests/buildcheck tests/distcheck \
	tests/memcheck tests/outofmemory bench/run
INPUTS := $(SOURCES) $(HEADERS) $(SCRIPTS) .clang-tidy .clang-format wordlist.1 Makefile .ci/tools

# The install goals install what the last build made (README.md says how):
# given alone, after a build, they read back the values it recorded, and
# build-aux/prepare only checks that its sources are as they were.
INSTALL_GOALS := install install-strip installcheck uninstall
BUILT_WITH := $(RECORDED)/build.mk
ifeq ($(filter-out help dist distcheck uninstall,$(GOALS)),)
PREPARE :=
else ifeq ($(filter-out clean help,$(GOALS)),)
PREPARE := check
else ifeq ($(filter-out $(INSTALL_GOALS),$(GOALS))$(wildcard $(BUILT_WITH)),$(BUILT_WITH))
PREPARE := installed
$(eval $(file <$(BUILT_WITH)))
else
PREPARE := build
endif
# What they would have to build they build only as the build's owner: run
# by another (root, say), they would leave files in $(BUILD) that its
# owner could not replace.
ifeq ($(PREPARE),installed)
UNBUILT := $(filter-out $(wildcard $(PROG) $(PROCESS_TESTS)), \
	$(if $(filter install install-strip,$(GOALS)),$(PROG)) \
	$(if $(filter installcheck,$(GOALS)),$(PROCESS_TESTS)))
ifneq ($(UNBUILT),)
ifneq ($(shell stat -c %u $(BUILD)),$(shell id -u))
$(error $(UNBUILT) is not built, and $(BUILD) is another user's: build it first as that user \
	($(if $(filter $(PROCESS_TESTS),$(UNBUILT)),make test,make) with the values the build was made with))
endif
endif
endif

# --- the other variables ------------------------------------------------
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
MANDIR ?= $(PREFIX)/share/man
MAN1DIR ?= $(MANDIR)/man1
INSTALL ?= install
INSTALL_PROGRAM ?= $(INSTALL)
INSTALL_DATA ?= $(INSTALL) -m 644
STRIP ?= strip
PKG_CONFIG ?= pkg-config

CXXFLAGS ?= -O2 -g
# Static by default: a dynamically linked C++ program spends most of its
# start-up in the loader binding the C++ runtime, several times the work of
# printing the line. Dropping the library code it never calls keeps fewer
# pages resident. Give LDFLAGS (even empty) for a dynamic link.
LDFLAGS ?= -static -Wl,--gc-sections

# WERROR and STRICT are 1, 0 or nothing, blanks around them aside.
override WERROR := $(strip $(WERROR))
override STRICT := $(strip $(STRICT))
$(foreach v,WERROR STRICT,$(if $(filter-out 0 1,$($(v)))$(word 2,$($(v))), \
	$(error $(v) is 1, 0 or nothing, not '$($(v))')))

# Scratch files go in TMPDIR, resolved once here: the scripts change
# directory.
ifneq ($(TMPDIR),)
override TMPDIR := $(shell realpath -m -- $(call q,$(TMPDIR)))
export TMPDIR
endif

SAN := $(BUILD)/sanitize
DEBUG := $(BUILD)/debug
TIMEIT := $(BUILD)/timeit
FLOOR := $(BUILD)/floor
FAILING_MALLOC := $(BUILD)/failing_malloc.so
NOSECCOMP := $(BUILD)/noseccomp
BENCH_RUNS ?= 400
# Only the failing tests are shown, and the count. GTEST_FLAGS= shows each.
GTEST_FLAGS ?= --gtest_brief=1

# The values below that come from a command are read when a goal first
# uses them, and only then: that first use replaces the variable with the
# command's output, so the command runs at most once.

# The version is kept on the manual page's .Os line, and only there. It is
# read only by the goals that need it, so a slip in that line stops them
# alone.
VERSION = $(eval VERSION := $(shell sed -n 's/^\.Os wordlist //p' wordlist.1))$(if \
	$(filter 1,$(words $(VERSION))),$(VERSION),$(error the .Os line of wordlist.1 gives no \
	version: it reads '.Os wordlist $(VERSION)', and a version is one word))
DIST = wordlist-$(VERSION)
TARBALL = $(DIST).tar.gz

# What the project itself needs, kept apart from CPPFLAGS, CXXFLAGS and
# LDFLAGS, which belong to whoever runs make: a variable given on make's
# command line overrides every assignment to it here. The user's flags come
# after these, so that they can turn a warning off or choose the standard;
# OBJECT_CPPFLAGS holds the macros a few objects need, set per target.
WARNINGS := -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion \
	-Wold-style-cast -Wnon-virtual-dtor -Wcast-qual -Wformat=2
ifeq ($(WERROR),1)
WARNINGS += -Werror
endif
PROJECT_CXXFLAGS := -std=c++17 $(WARNINGS)
OBJECT_CPPFLAGS :=

GTEST_CFLAGS = $(eval GTEST_CFLAGS := $(shell $(PKG_CONFIG) --cflags gtest))$(GTEST_CFLAGS)
GTEST_LIBS = $(eval GTEST_LIBS := $(shell $(PKG_CONFIG) --libs gtest))$(GTEST_LIBS)

# $(call tool,COMMAND): which program COMMAND runs (its first word, as the
# shell reads it), as its path and the size and time of the file that
# resolves to, so that a verdict kept for one tool is not taken for
# another's or an upgrade's.
tool = $(shell c=$(call q,$(1)); eval "set -- $$c"; p=$$(command -v "$$1") && \
	stat -L -c '%n %s %Y' "$$p")

# --- what the goals need ------------------------------------------------
# Before anything runs, everything the goals given need and this machine
# lacks is named at once, with one apt-get line for all of it. USES_GOAL
# lists what GOAL needs: "compiler" (CXX), "gtest" (GoogleTest, through
# PKG_CONFIG) and the commands that .ci/tools lists, or "nothing"; a goal
# not listed (a file of the build) needs the compiler, and GoogleTest too
# for a test binary. .ci/missing looks them up.
USES_all := compiler
USES_run := compiler
USES_test := compiler gtest
USES_sanitize := compiler gtest
USES_memcheck := compiler valgrind
USES_outofmemory := compiler strace
USES_cppcheck := cppcheck
USES_tidy := compiler gtest clang-tidy
USES_format := clang-format
USES_manlint := mandoc groff
USES_shellcheck := shellcheck
USES_buildcheck := compiler gtest git flock
USES_bench := compiler valgrind
USES_install := compiler
USES_install-strip := compiler
USES_installcheck := compiler gtest
USES_uninstall := nothing
USES_dist := git
USES_distcheck := compiler gtest git dpkg-buildflags strace
USES_clean := nothing
USES_help := nothing

# The parts of make check. CHECK_PARTS on make's command line chooses some.
ALL_CHECK_PARTS := test sanitize memcheck outofmemory cppcheck tidy format manlint shellcheck \
	buildcheck
ifeq ($(origin CHECK_PARTS),command line)
ifneq ($(filter-out $(ALL_CHECK_PARTS),$(CHECK_PARTS)),)
$(error CHECK_PARTS names $(filter-out $(ALL_CHECK_PARTS),$(CHECK_PARTS)): the parts of make check \
	are $(ALL_CHECK_PARTS))
endif
else
CHECK_PARTS := $(ALL_CHECK_PARTS)
endif
USES_check := flock $(foreach part,$(CHECK_PARTS),$(USES_$(part)))
USES_check-parts := $(USES_check)

uses = $(or $(USES_$(1)),$(if $(filter tidy/%,$(1)),$(USES_tidy)),compiler $(if \
	$(filter %_tests $(BUILD)/tests/% $(SAN)/tests/%,$(1)),gtest))
NEEDED := $(sort $(foreach goal,$(GOALS),$(call uses,$(goal))))
NEEDED_TOOLS := $(filter-out compiler gtest nothing,$(NEEDED))
ifneq ($(filter-out nothing,$(NEEDED)),)
MISSING := $(shell PKG_CONFIG=$(call q,$(PKG_CONFIG)) .ci/missing --message \
	$(if $(filter gtest,$(NEEDED)),--gtest) \
	$(if $(filter compiler,$(NEEDED)),--compiler $(call q,$(CXX))) \
	$(NEEDED_TOOLS); echo $$?)
ifeq ($(MISSING),1)
$(error what the goals need is missing: see above)
else ifneq ($(MISSING),0)
$(error cannot run .ci/missing (it needs bash) to look for the tools)
endif
endif

# make check runs every case: a filter or a shard of GoogleTest's would
# leave some out.
GTEST_SETTINGS := $(sort $(foreach v,$(filter GTEST_%,$(.VARIABLES)), \
	$(if $(filter environment% command%,$(origin $(v))),$(v))))
ifneq ($(filter check check-parts,$(GOALS)),)
ifneq ($(GTEST_SETTINGS),)
$(error make check runs every test case, but $(GTEST_SETTINGS) would choose: unset \
	$(if $(word 2,$(GTEST_SETTINGS)),them,it), or run make test with $(if \
	$(word 2,$(GTEST_SETTINGS)),them,it) to run a few cases)
endif
endif

# The tests and checks make scratch files; where none can be written,
# every one of them would blame the program.
ifneq ($(filter test check check-parts sanitize memcheck outofmemory installcheck buildcheck \
	distcheck,$(GOALS)),)
SCRATCH := $(shell $(if $(TMPDIR),TMPDIR=$(call q,$(TMPDIR))) build-aux/prepare scratch)
ifneq ($(SCRATCH),)
$(error $(SCRATCH))
endif
endif

# Nothing is written before this line. Every goal that writes in $(BUILD)
# has it checked and made ready here; see build-aux/prepare.
ifneq ($(PREPARE),)
PREPARED := $(shell build-aux/prepare $(PREPARE) $(BUILD) \
	$(if $(filter installed,$(PREPARE)),main.cpp $(if $(filter installcheck,$(GOALS)), \
	$(PROCESS_TEST_SOURCES) $(HEADERS)),$(INPUTS)) || echo "build-aux/prepare failed")
ifneq ($(PREPARED),)
$(error $(PREPARED)$(if $(filter installed,$(PREPARE)),; build it first with the values that \
	$(BUILT_WITH) records))
endif
endif

.PHONY: FORCE all run test check check-parts $(ALL_CHECK_PARTS) bench install install-strip \
	uninstall installcheck dist distcheck clean help
.DELETE_ON_ERROR:

all: $(PROG)

# The paths are used as they are: each holds a slash, so the shell runs the
# file rather than searching PATH.
run: $(PROG)
	"$(PROG)"

help:
	@sed -n -e '/^$$/q' -e 's/^# \{0,1\}//p' $(firstword $(MAKEFILE_LIST))

# Under STRICT=1 a test case that cannot run here fails, saying why,
# instead of being skipped. The test binaries read it from the environment.
test sanitize installcheck: export WORDLIST_TESTS_STRICT = $(STRICT)

# --- recorded flags -----------------------------------------------------
# $(call record,NAME): the rule for $(RECORDED)/NAME, which holds the value
# of NAME_RECORD. It is rewritten only when that value changes, so what
# depends on it is remade then, and only then.
define record
RECORDS += $(1)
$(RECORDED)/$(1): export RECORD = $$($(1)_RECORD)
$(RECORDED)/$(1): FORCE
	@mkdir -p $$(@D); printf '%s\n' "$$$$RECORD" | cmp -s - $$@ || { \
	$$(if $$(filter installed,$$(PREPARE)),[ ! -e $$@ ] || { echo "$$@ differs from what" \
		"this make would build with; build it first with the values it was built with" >&2; \
		exit 1; };) printf '%s\n' "$$$$RECORD" >$$@; }
endef

# The values the default build was made with, as the install goals read
# them back: every $ doubled, every # escaped.
BUILT_VARS := CXX CPPFLAGS CXXFLAGS LDFLAGS LDLIBS WERROR PKG_CONFIG
define newline


endef
hash := \#
build.mk_RECORD = $(foreach v,$(BUILT_VARS),override $(v) := $(subst \
	$(hash),\$(hash),$(subst $$,$$$$,$($(v))))$(newline))
$(eval $(call record,build.mk))

gtest_RECORD = $(GTEST_CFLAGS) | $(GTEST_LIBS)
COMPILER = $(eval COMPILER := $(call tool,$(CXX)))$(COMPILER)

# --- the builds ---------------------------------------------------------
# Three builds of the program, each in a directory of its own: the default
# one ($(BUILD)), with the flags of whoever runs make; the sanitized one
# ($(SAN)), with AddressSanitizer and UndefinedBehaviorSanitizer; and the
# debug one ($(DEBUG)), which memcheck and outofmemory run. Those two take
# their own flags whatever CXXFLAGS and LDFLAGS say: a dynamic link, so
# that the sanitizers, valgrind and a preloaded allocator see the C
# library's allocator; and, for the debug build, no optimisation, so that
# no compiler drops an allocation whose result is unused (clang++ -O2 drops
# a new Word) and the reports name source lines.
#
# Each build NAME sets NAME_DIR, NAME_CXXFLAGS, NAME_LDFLAGS and, where it
# needs them, NAME_TEST_LDFLAGS and NAME_PROG_OBJS (objects linked into the
# executable beside main.o), and gets the same rules from build_rules; the
# default and the sanitized builds have test binaries, from test_rules,
# linked dynamically whatever LDFLAGS says: GoogleTest calls getaddrinfo,
# which a static glibc cannot fully provide.
default_DIR := $(BUILD)
default_CXXFLAGS = $(CXXFLAGS)
default_LDFLAGS = $(LDFLAGS)
default_TEST_LDFLAGS = $(filter-out -static -static-pie,$(LDFLAGS))

sanitize_DIR := $(SAN)
sanitize_CXXFLAGS := -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined \
	-fno-sanitize-recover=all
sanitize_LDFLAGS :=
sanitize_TEST_LDFLAGS :=
sanitize_PROG_OBJS := $(SAN)/tests/asan_defaults.o

debug_DIR := $(DEBUG)
debug_CXXFLAGS := -O0 -g
debug_LDFLAGS :=

# $(call deps,RAW): the headers the compiler listed in RAW (its -MMD file)
# as the records of their contents, so that what includes a header is
# remade when its content changes, whatever its time.
deps = awk -v sums=$(SUMS) '{ sub(/\\$$/, ""); for (i = 1; i <= NF; i++) \
	if (NR == 1 && i == 1) printf "%s", $$i; else if ($$i !~ /^\//) printf " %s/%s", sums, $$i } \
	END { print "" }' $(1) >$(1:.raw=) && rm $(1)

# $(call build_rules,NAME): the objects and the executable of build NAME,
# each remade when the flags it is built with change.
define build_rules
$(1)-compile_RECORD = $$(COMPILER) | $$(CPPFLAGS) | $$(PROJECT_CXXFLAGS) | $$($(1)_CXXFLAGS)
$(1)-link_RECORD = $$(COMPILER) | $$($(1)_CXXFLAGS) | $$($(1)_LDFLAGS) | $$($(1)_TEST_LDFLAGS) | \
	$$(LDLIBS)
$$(eval $$(call record,$(1)-compile))
$$(eval $$(call record,$(1)-link))

$$($(1)_DIR)/%.o: $$(SUMS)/%.cpp $$(RECORDED)/$(1)-compile
	@mkdir -p $$(@D)
	$$(CXX) $$(OBJECT_CPPFLAGS) $$(CPPFLAGS) $$(PROJECT_CXXFLAGS) $$($(1)_CXXFLAGS) -MMD \
		-MF $$(@:.o=.d).raw -c -o $$@ $$*.cpp
	@$$(call deps,$$(@:.o=.d).raw)

$$($(1)_DIR)/wordlist: $$($(1)_DIR)/main.o $$($(1)_PROG_OBJS) $$(RECORDED)/$(1)-link
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_LDFLAGS) -o $$@ $$(filter %.o,$$^) $$(LDLIBS)

-include $$(wildcard $$($(1)_DIR)/*.d $$($(1)_DIR)/tests/*.d)
endef

# $(call test_rules,NAME): the test binaries of build NAME.
define test_rules
$$($(1)_DIR)/list_tests: $$(LIST_TEST_SOURCES:%.cpp=$$($(1)_DIR)/%.o) $$(RECORDED)/$(1)-link \
		$$(RECORDED)/gtest
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_TEST_LDFLAGS) -o $$@ $$(filter %.o,$$^) \
		$$(GTEST_LIBS) $$(LDLIBS)

$$($(1)_DIR)/process_tests: $$(PROCESS_TEST_SOURCES:%.cpp=$$($(1)_DIR)/%.o) \
		$$(RECORDED)/$(1)-link $$(RECORDED)/gtest
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_TEST_LDFLAGS) -o $$@ $$(filter %.o,$$^) \
		$$(GTEST_LIBS) $$(LDLIBS)

$$($(1)_DIR)/tests/%.o: OBJECT_CPPFLAGS += $$(GTEST_CFLAGS)
$$($(1)_DIR)/tests/%.o: $$(RECORDED)/gtest
endef

$(eval $(call record,gtest))
$(foreach build,default sanitize debug,$(eval $(call build_rules,$(build))))
$(foreach build,default sanitize,$(eval $(call test_rules,$(build))))

# The default build's executable records what it was made with, for the
# install goals.
$(PROG): $(BUILT_WITH)

# A record of a file's content that is missing (make clean removed it, or
# the file is new) is made as the others are.
$(INPUTS:%=$(SUMS)/%): $(SUMS)/%:
	@build-aux/prepare build $(BUILD) $*

# --- make check ---------------------------------------------------------
# Every part runs to its end whatever the others do, side by side under
# -j, as a make of its own whose whole output goes to its log in $(LOGS);
# one line says how it ended, as it ends, and a part that passed leaves a
# mark in $(CHECKED). The make that runs the parts first builds what each
# needs (its output in $(LOGS)/build.log), so that no two parts build the
# same file at once, and starts each part once its own is built. At the
# end, each part that failed is named with its first failure and its log.
# One check runs at a time in a build directory: a second waits for the
# first.
CHECKED := $(BUILD)/checked
LOGS := $(BUILD)/logs
test_PREREQS := $(LIST_TESTS) $(PROCESS_TESTS) $(PROG)
sanitize_PREREQS := $(SAN)/list_tests $(SAN)/process_tests $(SAN)/wordlist
memcheck_PREREQS := $(DEBUG)/wordlist
outofmemory_PREREQS := $(DEBUG)/wordlist $(FAILING_MALLOC)
buildcheck_PREREQS := $(NOSECCOMP) $(test_PREREQS) $(sanitize_PREREQS)

# The parts' own lines reach the terminal; the rest, what was built for
# them, goes to its log (all of it, with VERBOSE=1, to the terminal too).
check:
	@mkdir -p $(BUILD); exec 9>$(BUILD)/check.lock; flock -n 9 || { \
		echo "check: another make check is running in $(BUILD); waiting for it to end"; \
		flock 9; }; \
	rm -rf $(CHECKED) $(LOGS); mkdir -p $(CHECKED) $(LOGS); \
	$(if $(filter-out $(CHECK_PARTS),$(ALL_CHECK_PARTS)), \
		echo "check: only the parts CHECK_PARTS names: $(CHECK_PARTS)";) \
	{ $(MAKE) --no-print-directory -k --output-sync=target check-parts 2>&1 9>&- || :; } | \
		tee $(LOGS)/build.log | $(if $(filter 1,$(VERBOSE)),cat,grep --line-buffered -E \
		'^(PASS|FAIL): ') || :; \
	passed=0 failed=0 names=; for part in $(CHECK_PARTS); do \
		if [ -e $(CHECKED)/$$part ]; then passed=$$((passed + 1)); continue; fi; \
		failed=$$((failed + 1)) names="$$names $$part"; \
		if [ -e $(LOGS)/$$part.log ]; then \
			echo "check: $$part failed; its first failure ($(LOGS)/$$part.log has all):"; \
			build-aux/first-failure $(LOGS)/$$part.log | sed 's/^/    /'; \
		else \
			echo "check: $$part failed: what it needs did not build ($(LOGS)/build.log has all):"; \
			build-aux/first-failure $(LOGS)/build.log | sed 's/^/    /'; \
		fi; \
	done; \
	[ -z "$$names" ] || echo "check: failed:$$names"; \
	echo "check: $$passed passed, $$failed failed"; \
	[ "$$failed" -eq 0 ]

# VERBOSE=1 shows each part's log as it ends.
check-parts: $(CHECK_PARTS:%=$(CHECKED)/%)
$(foreach part,$(CHECK_PARTS),$(eval $(CHECKED)/$(part): | $($(part)_PREREQS)))
$(CHECK_PARTS:%=$(CHECKED)/%): $(CHECKED)/%:
	@$(MAKE) --no-print-directory $* >$(LOGS)/$*.log 2>&1; status=$$?; \
	$(if $(filter 1,$(VERBOSE)),cat $(LOGS)/$*.log;) \
	skipped=$$(sed -n 's/^\[  SKIPPED \] \([^ :]*\): .*/\1/p' $(LOGS)/$*.log | sort -u | \
		sed -e ':a' -e 'N;s/\n/, /;ba'); \
	if [ $$status -ne 0 ]; then echo "FAIL: $*"; \
	elif [ -n "$$skipped" ]; then echo "PASS: $*, with cases skipped: $$skipped"; touch $@; \
	else echo "PASS: $*"; touch $@; fi

# $(call run_tests,DIR,ENV): both test binaries of the build in DIR, the
# process tests on its executable, each run whatever the other said; fails
# if either did.
run_tests = @status=0; set -x; \
	$(2) "$(1)/list_tests" $(GTEST_FLAGS) || status=1; \
	$(2) WORDLIST="$(1)/wordlist" "$(1)/process_tests" $(GTEST_FLAGS) || status=1; \
	exit $$status

test: $(test_PREREQS)
	$(call run_tests,$(BUILD))

# The sanitizers take the options these runs rely on from nowhere but here
# and the executables' own defaults. A report ends in abort(), so that the
# test binary names the case it ended.
sanitize: $(sanitize_PREREQS)
	$(call run_tests,$(SAN),env -u LSAN_OPTIONS ASAN_OPTIONS=abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1)

memcheck: $(memcheck_PREREQS)
	tests/memcheck $(DEBUG)/wordlist

# The debug build is linked dynamically, so a preloaded malloc reaches it.
shim_RECORD = $(COMPILER) | $(CPPFLAGS) | $(PROJECT_CXXFLAGS)
$(eval $(call record,shim))
$(FAILING_MALLOC): $(SUMS)/tests/failing_malloc.cpp $(RECORDED)/shim
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) -O2 -fPIC -shared -o $@ tests/failing_malloc.cpp

outofmemory: $(outofmemory_PREREQS)
	tests/outofmemory $(DEBUG)/wordlist $(FAILING_MALLOC)

# The Makefile's own tests, in a scratch copy of the tree; they run
# commands under noseccomp, which refuses to install a seccomp filter.
$(NOSECCOMP): $(SUMS)/tests/noseccomp.cpp $(RECORDED)/shim
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) -O2 -o $@ tests/noseccomp.cpp

# Its verdict is kept like an analyser's: the scenarios build a copy of the
# whole tree, with the default compiler and the tools of the parts they run.
# They start from a copy of the build and sanitized build made here, with
# this make's WERROR, so as to build again only what they change.
buildcheck_RECORD = $(foreach t,g++ make clang-format mandoc groff shellcheck valgrind strace git, \
	$(call tool,$(t)) |) $(GTEST_CFLAGS) $(GTEST_LIBS)
$(eval $(call record,buildcheck))
buildcheck: $(VERDICTS)/buildcheck
$(VERDICTS)/buildcheck: $(INPUTS:%=$(SUMS)/%) $(buildcheck_PREREQS) $(RECORDED)/buildcheck
	WERROR=$(WERROR) tests/buildcheck --from $(BUILD) $(NOSECCOMP) && mkdir -p $(@D) && touch $@

# Each analyser's verdict is kept in $(VERDICTS), as a file made when it
# passes, so that it runs again only on what changed since: the content of
# its input, of the headers that includes and of its configuration, its
# flags, or the analyser itself.
# The tests' parameter structs are read through GoogleTest's GetParam(),
# which cppcheck does not follow.
CPPCHECK := cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --language=c++ \
	--library=googletest --enable=warning,style,performance,portability \
	--suppress='unusedStructMember:tests/*_test.cpp'
cppcheck_RECORD = $(CPPCHECK) | $(call tool,cppcheck)
$(eval $(call record,cppcheck))

cppcheck: $(VERDICTS)/cppcheck
$(VERDICTS)/cppcheck: $(SOURCES:%=$(SUMS)/%) $(HEADERS:%=$(SUMS)/%) $(RECORDED)/cppcheck
	$(CPPCHECK) $(SOURCES) && mkdir -p $(@D) && touch $@

# One clang-tidy per source, so that -j runs them side by side; the checks
# are in .clang-tidy. Its count of the warnings it found and then dropped,
# all in system headers, is left out; its findings and status are kept. The
# compiler lists the headers each source includes, as for the objects.
TIDY_FLAGS = $(PROJECT_CXXFLAGS) $(GTEST_CFLAGS)
tidy_RECORD = $(TIDY_FLAGS) | $(call tool,clang-tidy)
$(eval $(call record,tidy))

TIDY := $(SOURCES:%=tidy/%)
.PHONY: $(TIDY)
tidy: $(TIDY)
$(TIDY): tidy/%: $(VERDICTS)/tidy/%
$(VERDICTS)/tidy/%: $(SUMS)/% $(SUMS)/.clang-tidy $(RECORDED)/tidy
	@echo "clang-tidy --quiet $* -- $(TIDY_FLAGS)"
	@out=$$(clang-tidy --quiet $* -- $(TIDY_FLAGS) 2>&1); status=$$?; \
	printf '%s' "$$out" | grep -v '^[0-9]* warnings\{0,1\} generated\.$$' >&2; \
	[ $$status -eq 0 ] && mkdir -p $(@D) && $(CXX) $(TIDY_FLAGS) -MM -MT $@ -MF $@.d.raw $* && \
	$(call deps,$@.d.raw) && touch $@

-include $(wildcard $(SOURCES:%=$(VERDICTS)/tidy/%.d))

format_RECORD = $(call tool,clang-format)
$(eval $(call record,format))
format: $(VERDICTS)/format
$(VERDICTS)/format: $(SOURCES:%=$(SUMS)/%) $(HEADERS:%=$(SUMS)/%) $(SUMS)/.clang-format \
		$(RECORDED)/format
	clang-format --dry-run --Werror $(SOURCES) $(HEADERS) && mkdir -p $(@D) && touch $@

# Both formatters must read the page without a single warning; groff
# reports on standard error but exits 0 all the same.
manlint_RECORD = $(call tool,mandoc) | $(call tool,groff)
$(eval $(call record,manlint))
manlint: $(VERDICTS)/manlint
$(VERDICTS)/manlint: $(SUMS)/wordlist.1 $(RECORDED)/manlint
	mandoc -T lint -W warning wordlist.1
	@echo "groff -mdoc -ww -z wordlist.1"; \
	warnings=$$(groff -mdoc -ww -z wordlist.1 2>&1) && [ -z "$$warnings" ] || { \
		printf '%s\n' "$$warnings" >&2; exit 1; }; \
	mkdir -p $(@D) && touch $@

# Every shell script of the project, each finding of any severity failing.
shellcheck_RECORD = $(call tool,shellcheck)
$(eval $(call record,shellcheck))
shellcheck: $(VERDICTS)/shellcheck
$(VERDICTS)/shellcheck: $(SCRIPTS:%=$(SUMS)/%) $(RECORDED)/shellcheck
	shellcheck $(SCRIPTS) && mkdir -p $(@D) && touch $@

# --- make bench ---------------------------------------------------------
$(TIMEIT): $(SUMS)/bench/timeit.cpp $(RECORDED)/default-compile $(RECORDED)/default-link
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) $(CXXFLAGS) $(LDFLAGS) -o $@ bench/timeit.cpp $(LDLIBS)

# The floor is static whatever LDFLAGS says: it stands for the least any
# program linked with this C library can cost.
$(FLOOR): $(SUMS)/bench/floor.cpp $(RECORDED)/default-compile
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) $(CXXFLAGS) -static -Wl,--gc-sections \
		-o $@ bench/floor.cpp

bench: $(PROG) $(TIMEIT) $(FLOOR)
	bench/run "$(PROG)" "$(TIMEIT)" "$(FLOOR)" $(BENCH_RUNS)

# --- installing ---------------------------------------------------------
# Every path quoted: DESTDIR, PREFIX and the directories may hold spaces.
# $(call install_as,FILE,DEST,COMMAND,STRIP): FILE installed as DEST by
# COMMAND, under a temporary name beside DEST and renamed over it only when
# complete (and stripped, when STRIP is not empty), so that a failed
# install (a full disk) leaves the file installed before as it was.
install_as = tmp="$(2).new$$$$"; trap 'rm -f "$$tmp"' EXIT; \
	$(3) $(1) "$$tmp" $(if $(strip $(4)),&& $(STRIP) "$$tmp") && mv -f "$$tmp" "$(2)"

install install-strip: $(PROG)
	$(INSTALL) -d "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(MAN1DIR)"
	$(call install_as,$(PROG),$(DESTDIR)$(BINDIR)/wordlist,$(INSTALL_PROGRAM) -m 755, \
		$(filter install-strip,$@))
	$(call install_as,wordlist.1,$(DESTDIR)$(MAN1DIR)/wordlist.1,$(INSTALL_DATA))

# The directories are left: they may hold other programs' files.
uninstall:
	rm -f "$(DESTDIR)$(BINDIR)/wordlist" "$(DESTDIR)$(MAN1DIR)/wordlist.1"

# The process tests, run on the installed executable. The in-process tests
# are left out: they test this tree's source, not what was installed.
installcheck: $(PROCESS_TESTS)
	WORDLIST="$(DESTDIR)$(BINDIR)/wordlist" "$(PROCESS_TESTS)" $(GTEST_FLAGS)

# Given together, the install goals run one after the other, in the order
# given, and installcheck after those that install, on what they installed.
chain = $(if $(word 2,$(1)),$(eval $(word 2,$(1)): $(firstword $(1)))$(call \
	chain,$(wordlist 2,$(words $(1)),$(1))))
$(call chain,$(filter install install-strip uninstall,$(GOALS)) \
	$(filter installcheck,$(GOALS)))

# --- releasing ----------------------------------------------------------
# The committed files, under $(DIST)/, with names, owners, modes and times
# fixed so that the same commit gives the same bytes: each file is 0644, or
# 0755 if it is executable, whatever the umask it was checked out under. A
# work tree whose tracked files differ from the last commit is refused, so
# that no tarball stamped with that commit holds anything else.
dist:
	@git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { \
		echo "make: dist needs the git work tree the files are tracked in" >&2; exit 1; }
	@git update-index -q --refresh; git diff-index --quiet HEAD -- || { \
		echo "make: dist: tracked files differ from the last commit (git status lists them);" \
			"commit or stash the changes first" >&2; exit 1; }
	git ls-files -z >$(TARBALL).files
	tar --null -T $(TARBALL).files --sort=name --owner=0 --group=0 --numeric-owner \
		--mode=u=rwX,go=rX --mtime=@$$(git log -1 --format=%ct) --transform='s,^,$(DIST)/,' \
		-I 'gzip -n -9' -cf $(TARBALL).tmp
	rm $(TARBALL).files
	mv $(TARBALL).tmp $(TARBALL)

# MAKE is passed on so that the tarball's builds share this make's jobs.
distcheck: dist
	MAKE='$(MAKE)' tests/distcheck $(TARBALL)

# --- make clean ---------------------------------------------------------
# What the build makes in $(BUILD), file by file, and the directories that
# hold it; make clean removes those files, then each directory that is left
# empty, and names each that is not.
BUILDS := default sanitize debug
OBJECTS = $(foreach b,$(BUILDS),$(patsubst %.cpp,$($(b)_DIR)/%.o,main.cpp $($(b)_PROG_OBJS:$($(b)_DIR)/%.o=%.cpp) \
	$(LIST_TEST_SOURCES) $(PROCESS_TEST_SOURCES)))
MADE = $(BUILD)/.wordlist-build $(BUILD)/check.lock $(OBJECTS) $(OBJECTS:.o=.d) \
	$(foreach b,$(BUILDS),$(addprefix $($(b)_DIR)/,wordlist list_tests process_tests)) \
	$(TIMEIT) $(FLOOR) $(FAILING_MALLOC) $(NOSECCOMP) $(RECORDS:%=$(RECORDED)/%) \
	$(INPUTS:%=$(SUMS)/%) $(ALL_CHECK_PARTS:%=$(CHECKED)/%) $(OBJECTS:.o=.d.raw) \
	$(ALL_CHECK_PARTS:%=$(LOGS)/%.log) $(LOGS)/build.log \
	$(addprefix $(VERDICTS)/,cppcheck format manlint shellcheck buildcheck $(SOURCES:%=tidy/%) \
		$(SOURCES:%=tidy/%.d) $(SOURCES:%=tidy/%.d.raw))
MADE_DIRS = $(shell printf '%s\n' $(sort $(patsubst %/,%,$(dir $(MADE))) \
	$(foreach d,$(patsubst %/,%,$(dir $(MADE))),$(call parents,$(d)))) | LC_ALL=C sort -r)
parents = $(if $(filter-out $(BUILD) . /,$(1)),$(patsubst %/,%,$(dir $(1))) \
	$(call parents,$(patsubst %/,%,$(dir $(1)))))

clean:
	@rm -f $(foreach f,$(sort $(MADE)),$(call q,$(f))); \
	for d in $(foreach d,$(MADE_DIRS),$(call q,$(d))); do \
		if [ -d "$$d" ] && ! rmdir "$$d" 2>/dev/null; then \
			echo "make clean: left $$d: it holds files that the build did not make"; \
		fi; \
	done
