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
#   make bench          compare the cost of one run with /bin/echo's and a floor's
#   make install        install the executable that make built and the
#                       manual page
#   make install-strip  the same, with the executable stripped
#   make uninstall      remove what make install installed
#   make installcheck   run the process tests on the installed executable
#   make dist           write wordlist-VERSION.tar.gz of the committed files
#   make distcheck      build, test, install and uninstall that tarball as a
#                       packager would
#   make clean          remove $(BUILD)
#   make help           print this
#
# Variables, on make's command line or in the environment:
#   PREFIX=/usr/local   where make install puts the files: in BINDIR, by
#                       default $(PREFIX)/bin, and in MAN1DIR, by default
#                       $(MANDIR)/man1, MANDIR being $(PREFIX)/share/man
#   DESTDIR             a staging directory that the paths above go under
#   BUILD=build         the build directory, which may be outside the source
#                       tree; a path without blanks
#   CXX=g++             the compiler: make CXX=clang++ builds with clang
#   CPPFLAGS, CXXFLAGS=-O2 -g, LDFLAGS=-static -Wl,--gc-sections, LDLIBS
#                       the build's flags, put after the project's own so
#                       that they can override them; any LDFLAGS, even an
#                       empty one, gives a dynamic link
#   WERROR=1            make the compilers' warnings errors
#   STRICT=1            make test, check and installcheck fail each test
#                       case that cannot run here, rather than skip it
#   GTEST_FLAGS=--gtest_brief=1
#                       what make test passes to the test binaries
#   BENCH_RUNS=400      the timed runs of each command in make bench

# The project's files are named relative to its own directory, which must
# be the one make runs in. (Make splits a path with a blank, which is then
# found nowhere and named DIR.)
MAKEFILE_DIR := $(patsubst %/,%,$(dir $(wildcard $(lastword $(MAKEFILE_LIST)))))
ifneq ($(realpath $(MAKEFILE_DIR)),$(realpath .))
$(error run make in the project's directory: make -C $(if $(MAKEFILE_DIR),'$(MAKEFILE_DIR)',DIR))
endif

PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
MANDIR ?= $(PREFIX)/share/man
MAN1DIR ?= $(MANDIR)/man1
INSTALL ?= install
INSTALL_PROGRAM ?= $(INSTALL)
INSTALL_DATA ?= $(INSTALL) -m 644
PKG_CONFIG ?= pkg-config

.DEFAULT_GOAL := all

CXXFLAGS ?= -O2 -g
# Static by default: a dynamically linked C++ program spends most of its
# start-up in the loader binding the C++ runtime, several times the work of
# printing the line. Dropping the library code it never calls keeps fewer
# pages resident. Give LDFLAGS (even empty) for a dynamic link.
LDFLAGS ?= -static -Wl,--gc-sections

BUILD ?= build
# Make splits its file names on blanks, so no path of the build could hold one.
ifeq ($(strip $(BUILD)),)
$(error BUILD is empty: give it the build directory)
else ifneq ($(words $(BUILD)),1)
$(error BUILD holds a blank: '$(BUILD)'; give it a path without one)
endif
PROG := $(BUILD)/wordlist
# The in-process tests, of the source; the process tests, of an executable.
LIST_TESTS := $(BUILD)/list_tests
PROCESS_TESTS := $(BUILD)/process_tests
SAN := $(BUILD)/sanitize
MEMCHECK := $(BUILD)/memcheck
TIMEIT := $(BUILD)/timeit
FLOOR := $(BUILD)/floor
FAILING_MALLOC := $(BUILD)/failing_malloc.so
# Where the flags each part was built with are recorded, and the
# analysers' verdicts kept.
FLAGS := $(BUILD)/flags
VERDICTS := $(BUILD)/verdicts
BENCH_RUNS ?= 400
# Only the failing tests are shown, and the count. GTEST_FLAGS= shows each.
GTEST_FLAGS ?= --gtest_brief=1

# The values below that come from a command are read when a goal first
# uses them, and only then: that first use replaces the variable with the
# command's output, so the command runs at most once.

# The version is kept on the manual page's .Os line, and only there. It is
# read only by the goals that need it, so a slip in that line stops them
# alone.
VERSION = $(eval VERSION := $(or $(shell sed -n 's/^\.Os wordlist //p' wordlist.1), \
	$(error cannot read the version from the .Os line of wordlist.1)))$(VERSION)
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

# The process tests have a main of their own; the others take GoogleTest's.
GTEST_CFLAGS = $(eval GTEST_CFLAGS := $(shell $(PKG_CONFIG) --cflags gtest_main))$(GTEST_CFLAGS)
GTEST_LIBS = $(eval GTEST_LIBS := $(shell $(PKG_CONFIG) --libs gtest))$(GTEST_LIBS)
GTEST_MAIN_LIBS = $(eval GTEST_MAIN_LIBS := \
	$(shell $(PKG_CONFIG) --libs gtest_main))$(GTEST_MAIN_LIBS)

# --- what the goals need ------------------------------------------------
# Before anything runs, everything the goals given need and this machine
# lacks is named at once, with one apt-get line for all of it: the compiler,
# GoogleTest and the commands .ci/tools lists. .ci/missing looks them up.
TOOLS_memcheck := valgrind
TOOLS_outofmemory := strace
TOOLS_cppcheck := cppcheck
TOOLS_tidy := clang-tidy
TOOLS_format := clang-format
TOOLS_manlint := mandoc groff
TOOLS_shellcheck := shellcheck
TOOLS_check := $(foreach part,memcheck outofmemory cppcheck tidy format manlint shellcheck, \
	$(TOOLS_$(part)))
TOOLS_check-parts := $(TOOLS_check)
TOOLS_bench := valgrind
TOOLS_dist := git
TOOLS_distcheck := git dpkg-buildflags $(TOOLS_outofmemory)

# Goals that compile nothing, and goals that compile against GoogleTest.
COMPILING_NOTHING := help clean uninstall dist cppcheck format manlint shellcheck
GTEST_GOALS := test check check-parts sanitize installcheck distcheck tidy tidy/% $(BUILD)/%_tests \
	$(SAN)/%_tests $(BUILD)/tests/% $(SAN)/tests/%

GOALS := $(or $(MAKECMDGOALS),$(.DEFAULT_GOAL))
NEEDED_TOOLS := $(sort $(foreach goal,$(GOALS),$(TOOLS_$(goal)) \
	$(if $(filter tidy/%,$(goal)),$(TOOLS_tidy))))
ifneq ($(filter-out $(COMPILING_NOTHING),$(GOALS))$(NEEDED_TOOLS),)
MISSING := $(shell PKG_CONFIG='$(PKG_CONFIG)' .ci/missing --message \
	$(if $(filter $(GTEST_GOALS),$(GOALS)),--gtest) \
	$(if $(filter-out $(COMPILING_NOTHING),$(GOALS)),--compiler '$(firstword $(CXX))') \
	$(NEEDED_TOOLS) || echo 'cannot run .ci/missing (it needs bash) to look for the tools')
ifneq ($(MISSING),)
$(error $(MISSING))
endif
endif

.PHONY: FORCE all run test check check-parts sanitize memcheck outofmemory cppcheck tidy format manlint \
	shellcheck bench install install-strip uninstall installcheck dist distcheck clean help

all: $(PROG)

# The paths are used as they are: each holds a slash, so the shell runs the
# file rather than searching PATH.
run: $(PROG)
	"$(PROG)"

# The process tests run the executable that WORDLIST names. Both test
# binaries run, whatever the first says, and the goal fails if either did.
test: $(LIST_TESTS) $(PROCESS_TESTS) $(PROG)
	@status=0; set -x; \
	"$(LIST_TESTS)" $(GTEST_FLAGS) || status=1; \
	WORDLIST="$(PROG)" "$(PROCESS_TESTS)" $(GTEST_FLAGS) || status=1; \
	exit $$status

help:
	@sed -n -e '/^[^#]/q' -e 's/^# \{0,1\}//p' $(firstword $(MAKEFILE_LIST))

# Under STRICT=1 a test case that cannot run here fails, saying why,
# instead of being skipped. The test binaries read it from the environment.
ifneq ($(filter-out 0 1,$(STRICT)),)
$(error STRICT is 1, 0 or nothing, not '$(STRICT)')
endif
test sanitize installcheck: export WORDLIST_TESTS_STRICT = $(STRICT)

# --- recorded flags -----------------------------------------------------
# $(call record,NAME): the rule for $(FLAGS)/NAME, which holds the value of
# NAME_RECORD. It is rewritten only when that value changes, so what
# depends on it is remade then, and only then.
#
# The install goals, given alone, keep every record there is: they install
# what the last build made, whatever compiler and flags their own command
# line gives (a packager's install step repeats none of the build's, and
# may run as another user), and build only what is missing or older than
# its sources.
INSTALL_GOALS := install install-strip installcheck uninstall
KEEP_RECORDS := $(if $(filter-out $(INSTALL_GOALS),$(GOALS)),,1)
define record
RECORDS += $(1)
$(FLAGS)/$(1): export RECORD = $$($(1)_RECORD)
$(FLAGS)/$(1): FORCE
	@mkdir -p $$(@D); [ -n "$$(KEEP_RECORDS)" ] && [ -e $$@ ] || \
	[ "$$$$RECORD" = "$$$$(cat $$@ 2>/dev/null)" ] || printf '%s\n' "$$$$RECORD" >$$@
endef

# What the install goals remake, they remake with their own values. Where
# those differ from a record kept, FORGET_STALE, a line of each recipe they
# may run, drops that record, so that the next build goal remakes all it
# covers rather than keep a mix.
differ = $(subst $(1),,$(2))$(subst $(2),,$(1))
STALE_RECORDS = $(if $(KEEP_RECORDS),$(foreach r,$(RECORDS),$(if $(wildcard $(FLAGS)/$(r)), \
	$(if $(call differ,$(file <$(FLAGS)/$(r)),$($(r)_RECORD)),$(FLAGS)/$(r)))))
FORGET_STALE = $(if $(STALE_RECORDS),@rm -f $(STALE_RECORDS))

gtest_RECORD = $(GTEST_CFLAGS) | $(GTEST_LIBS) | $(GTEST_MAIN_LIBS)

# --- the builds ---------------------------------------------------------
# Three builds of the program, each in a directory of its own: the default
# one, with the flags of whoever runs make; one with AddressSanitizer and
# UndefinedBehaviorSanitizer; and one for memcheck and the failing
# allocator. Those two take their own flags whatever CXXFLAGS and LDFLAGS
# say: a dynamic link, so that the sanitizers, valgrind and a preloaded
# allocator see the C library's allocator; and, for memcheck, no
# optimisation, so that no compiler drops an allocation whose result is
# unused (clang++ -O2 drops a new Word) and the reports name source lines.
#
# Each build NAME sets NAME_DIR, NAME_CXXFLAGS, NAME_LDFLAGS and, where it
# needs them, NAME_TEST_LDFLAGS and NAME_PROG_OBJS (objects linked into the
# executable beside main.o), and gets the same rules from build_rules. The
# test binaries are linked dynamically whatever LDFLAGS says: GoogleTest
# calls getaddrinfo, which a static glibc cannot fully provide.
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

memcheck_DIR := $(MEMCHECK)
memcheck_CXXFLAGS := -O0 -g
memcheck_LDFLAGS :=

LIST_TEST_SOURCES := tests/list_test.cpp tests/failing_new.cpp tests/scratch.cpp
PROCESS_TEST_SOURCES := tests/process_test.cpp tests/process.cpp tests/scratch.cpp

# $(call build_rules,NAME): the objects, the executable and the test binaries
# of build NAME, each remade when the flags it is built with change. The
# compiler lists each object's headers in a .d file beside it (-MMD), read
# back below, so a changed header remakes what includes it.
define build_rules
$(1)-compile_RECORD = $$(CXX) | $$(CPPFLAGS) | $$(PROJECT_CXXFLAGS) | $$($(1)_CXXFLAGS)
$(1)-link_RECORD = $$(CXX) | $$($(1)_CXXFLAGS) | $$($(1)_LDFLAGS) | $$($(1)_TEST_LDFLAGS) | \
	$$(LDLIBS)
$$(eval $$(call record,$(1)-compile))
$$(eval $$(call record,$(1)-link))

$$($(1)_DIR)/%.o: %.cpp $$(FLAGS)/$(1)-compile
	@mkdir -p $$(@D)
	$$(CXX) $$(OBJECT_CPPFLAGS) $$(CPPFLAGS) $$(PROJECT_CXXFLAGS) $$($(1)_CXXFLAGS) -MMD -MP \
		-c -o $$@ $$<
	$$(FORGET_STALE)

$$($(1)_DIR)/wordlist: $$($(1)_DIR)/main.o $$($(1)_PROG_OBJS) $$(FLAGS)/$(1)-link
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_LDFLAGS) -o $$@ $$(filter %.o,$$^) $$(LDLIBS)
	$$(FORGET_STALE)

$$($(1)_DIR)/list_tests: $$(LIST_TEST_SOURCES:%.cpp=$$($(1)_DIR)/%.o) $$(FLAGS)/$(1)-link \
		$$(FLAGS)/gtest
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_TEST_LDFLAGS) -o $$@ $$(filter %.o,$$^) \
		$$(GTEST_MAIN_LIBS) $$(LDLIBS)
	$$(FORGET_STALE)

$$($(1)_DIR)/process_tests: $$(PROCESS_TEST_SOURCES:%.cpp=$$($(1)_DIR)/%.o) \
		$$(FLAGS)/$(1)-link $$(FLAGS)/gtest
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_TEST_LDFLAGS) -o $$@ $$(filter %.o,$$^) \
		$$(GTEST_LIBS) $$(LDLIBS)
	$$(FORGET_STALE)

$$($(1)_DIR)/tests/%.o: OBJECT_CPPFLAGS += $$(GTEST_CFLAGS)
$$($(1)_DIR)/tests/%.o: $$(FLAGS)/gtest

-include $$(wildcard $$($(1)_DIR)/*.d $$($(1)_DIR)/tests/*.d)
endef

$(eval $(call record,gtest))
$(foreach build,default sanitize memcheck,$(eval $(call build_rules,$(build))))

# --- make check ---------------------------------------------------------
# Every part runs to its end whatever the others do: a make of their own,
# with -k, runs them, side by side under -j, each one's output kept
# together. Each part that passes leaves a mark in $(CHECKED), so that the
# last line can name the parts that failed; each fails on any finding.
CHECK_PARTS := test sanitize memcheck outofmemory cppcheck tidy format manlint shellcheck
CHECKED := $(BUILD)/checked

check:
	@rm -rf $(CHECKED)
	@$(MAKE) --no-print-directory -k --output-sync=target check-parts || :
	@passed=0 failed=0 names=; for part in $(CHECK_PARTS); do \
		if [ -e $(CHECKED)/$$part ]; then passed=$$((passed + 1)); \
		else failed=$$((failed + 1)) names="$$names $$part"; fi; \
	done; \
	[ -z "$$names" ] || echo "check: failed:$$names"; \
	echo "check: $$passed passed, $$failed failed"; \
	[ "$$failed" -eq 0 ]

check-parts: $(CHECK_PARTS:%=$(CHECKED)/%)
$(CHECK_PARTS:%=$(CHECKED)/%): $(CHECKED)/%: %
	@mkdir -p $(@D); touch $@

sanitize: $(SAN)/list_tests $(SAN)/process_tests $(SAN)/wordlist
	@status=0; set -x; \
	UBSAN_OPTIONS=print_stacktrace=1 "$(SAN)/list_tests" $(GTEST_FLAGS) || status=1; \
	UBSAN_OPTIONS=print_stacktrace=1 WORDLIST="$(SAN)/wordlist" "$(SAN)/process_tests" \
		$(GTEST_FLAGS) || status=1; \
	exit $$status

memcheck: $(MEMCHECK)/wordlist
	tests/memcheck $(MEMCHECK)/wordlist

# The memcheck build is linked dynamically, so a preloaded malloc reaches it.
$(FAILING_MALLOC): tests/failing_malloc.cpp $(FLAGS)/default-compile
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) -O2 -fPIC -shared -o $@ tests/failing_malloc.cpp

outofmemory: $(MEMCHECK)/wordlist $(FAILING_MALLOC)
	tests/outofmemory $(MEMCHECK)/wordlist $(FAILING_MALLOC)

# A source or a script added to the project goes in one of these lists,
# which the analysers and the format check read.
SOURCES := main.cpp $(sort $(LIST_TEST_SOURCES) $(PROCESS_TEST_SOURCES)) \
	tests/failing_malloc.cpp tests/asan_defaults.cpp bench/timeit.cpp bench/floor.cpp
HEADERS := tests/failing_new.h tests/process.h tests/scratch.h
SCRIPTS := .ci/run .ci/missing tests/distcheck tests/memcheck tests/outofmemory bench/run

# Each analyser's verdict is kept in $(VERDICTS), as a file made when it
# passes, so that it runs again only on what changed since: its input, the
# headers that includes, its configuration or its flags.
CPPCHECK := cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --language=c++ \
	--library=googletest --enable=warning,style,performance,portability
cppcheck_RECORD = $(CPPCHECK)
$(eval $(call record,cppcheck))

cppcheck: $(VERDICTS)/cppcheck
$(VERDICTS)/cppcheck: $(SOURCES) $(HEADERS) $(FLAGS)/cppcheck
	$(CPPCHECK) $(SOURCES)
	@mkdir -p $(@D); touch $@

# One clang-tidy per source, so that -j runs them side by side; the checks
# are in .clang-tidy. Its count of the warnings it found and then dropped,
# all in system headers, is left out; its findings and status are kept. The
# compiler lists the headers each source includes, as for the objects.
TIDY_FLAGS = $(PROJECT_CXXFLAGS) $(GTEST_CFLAGS)
tidy_RECORD = $(TIDY_FLAGS)
$(eval $(call record,tidy))

TIDY := $(SOURCES:%=tidy/%)
.PHONY: $(TIDY)
tidy: $(TIDY)
$(TIDY): tidy/%: $(VERDICTS)/tidy/%
$(VERDICTS)/tidy/%: % .clang-tidy $(FLAGS)/tidy
	@echo "clang-tidy --quiet $* -- $(TIDY_FLAGS)"
	@out=$$(clang-tidy --quiet $* -- $(TIDY_FLAGS) 2>&1); status=$$?; \
	printf '%s' "$$out" | grep -v '^[0-9]* warnings\{0,1\} generated\.$$' >&2; \
	exit $$status
	@mkdir -p $(@D)
	@$(CXX) $(TIDY_FLAGS) -MM -MP -MT $@ -MF $@.d $*
	@touch $@

-include $(wildcard $(SOURCES:%=$(VERDICTS)/tidy/%.d))

format: $(VERDICTS)/format
$(VERDICTS)/format: $(SOURCES) $(HEADERS) .clang-format
	clang-format --dry-run --Werror $(SOURCES) $(HEADERS)
	@mkdir -p $(@D); touch $@

# Both formatters must read the page without a single warning; groff
# reports on standard error but exits 0 all the same.
manlint: $(VERDICTS)/manlint
$(VERDICTS)/manlint: wordlist.1
	mandoc -T lint -W warning wordlist.1
	@echo "groff -mdoc -ww -z wordlist.1"; \
	warnings=$$(groff -mdoc -ww -z wordlist.1 2>&1) && [ -z "$$warnings" ] || { \
		printf '%s\n' "$$warnings" >&2; exit 1; }
	@mkdir -p $(@D); touch $@

# Every shell script of the project, each finding of any severity failing.
shellcheck: $(VERDICTS)/shellcheck
$(VERDICTS)/shellcheck: $(SCRIPTS)
	shellcheck $(SCRIPTS)
	@mkdir -p $(@D); touch $@

# --- make bench ---------------------------------------------------------
$(TIMEIT): bench/timeit.cpp $(FLAGS)/default-compile $(FLAGS)/default-link
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) $(CXXFLAGS) $(LDFLAGS) -o $@ bench/timeit.cpp $(LDLIBS)

# The floor is static whatever LDFLAGS says: it stands for the least any
# program linked with this C library can cost.
$(FLOOR): bench/floor.cpp $(FLAGS)/default-compile
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(PROJECT_CXXFLAGS) $(CXXFLAGS) -static -Wl,--gc-sections \
		-o $@ bench/floor.cpp

bench: $(PROG) $(TIMEIT) $(FLOOR)
	bench/run "$(PROG)" "$(TIMEIT)" "$(FLOOR)" $(BENCH_RUNS)

# --- installing ---------------------------------------------------------
# Every path quoted: DESTDIR, PREFIX and the directories may hold spaces.
install: $(PROG)
	$(INSTALL) -d "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(MAN1DIR)"
	$(INSTALL_PROGRAM) -m 755 $(PROG) "$(DESTDIR)$(BINDIR)/wordlist"
	$(INSTALL_DATA) wordlist.1 "$(DESTDIR)$(MAN1DIR)/wordlist.1"

install-strip:
	$(MAKE) INSTALL_PROGRAM='$(INSTALL_PROGRAM) -s' install

# The directories are left: they may hold other programs' files.
uninstall:
	rm -f "$(DESTDIR)$(BINDIR)/wordlist" "$(DESTDIR)$(MAN1DIR)/wordlist.1"

# The process tests, run on the installed executable. The in-process tests
# are left out: they test this tree's source, not what was installed.
installcheck: $(PROCESS_TESTS)
	WORDLIST="$(DESTDIR)$(BINDIR)/wordlist" "$(PROCESS_TESTS)" $(GTEST_FLAGS)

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

clean:
	rm -rf $(BUILD)
