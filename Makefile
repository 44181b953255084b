# wordlist: see README.md and HACKING.md. The goals, which make help prints:
#   make                build build/wordlist
#   make run            build and run it
#   make test           build and run the GoogleTest suite: the in-process
#                       tests, and the process tests on build/wordlist
#   make check          make test, then the suite again with AddressSanitizer
#                       and UndefinedBehaviorSanitizer, memcheck, the
#                       out-of-memory runs, cppcheck, clang-tidy, the format
#                       check, the manual page's linters and shellcheck
#   make bench          compare the cost of one run with /bin/echo's and a floor's
#   make install        install the executable and the manual page
#   make install-strip  the same, with the executable stripped
#   make uninstall      remove what make install installed
#   make installcheck   run the process tests (not the in-process ones, which
#                       test this tree's source) on the installed executable
#   make dist           write wordlist-VERSION.tar.gz of the tracked files
#   make distcheck      build, test, install and uninstall that tarball
#                       as a packager would
#   make clean          remove build/
#   make help           print this list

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

BUILD := build
PROG := $(BUILD)/wordlist
# The in-process tests, of the source; the process tests, of an executable.
LIST_TESTS := $(BUILD)/list_tests
PROCESS_TESTS := $(BUILD)/process_tests
SAN := $(BUILD)/sanitize
MEMCHECK := $(BUILD)/memcheck
TIMEIT := $(BUILD)/timeit
FLOOR := $(BUILD)/floor
FAILING_MALLOC := $(BUILD)/failing_malloc.so
BENCH_RUNS ?= 400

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
# command line overrides every assignment to it here. The warnings and the
# language standard come after CXXFLAGS so that they hold whatever it says;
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

# Goals that compile against GoogleTest. Without it, stop here with one
# message rather than a page of compiler errors.
GTEST_GOALS := test check sanitize installcheck tidy tidy/% $(BUILD)/%_tests $(SAN)/%_tests \
	$(BUILD)/tests/% $(SAN)/tests/%
ifneq ($(filter $(GTEST_GOALS),$(MAKECMDGOALS)),)
ifneq ($(shell $(PKG_CONFIG) --exists gtest_main 2>/dev/null && echo yes),yes)
$(error GoogleTest not found: '$(PKG_CONFIG) --exists gtest_main' failed; on Debian: apt-get install libgtest-dev pkg-config)
endif
endif

# have-TOOL stops the goal that needs TOOL when it is missing, naming the
# Debian package that provides it: .ci/missing looks it up in .ci/tools.
.PHONY: FORCE
have-%: FORCE
	@package=$$(.ci/missing $*) || exit 1; [ -z "$$package" ] || { \
		echo "make: cannot find $*; on Debian: apt-get install $$package" >&2; exit 1; }

.PHONY: all run test check sanitize memcheck outofmemory cppcheck tidy format manlint \
	shellcheck bench install install-strip uninstall installcheck dist distcheck clean help

all: $(PROG)

# The paths are used as they are: each holds a slash, so the shell runs the
# file rather than searching PATH.
run: $(PROG)
	"$(PROG)"

# Only the failing tests are shown, and the count. GTEST_FLAGS= shows each.
GTEST_FLAGS ?= --gtest_brief=1

# The process tests run the executable that WORDLIST names. Both test
# binaries run, whatever the first says, and the goal fails if either did.
test: $(LIST_TESTS) $(PROCESS_TESTS) $(PROG)
	@status=0; set -x; \
	"$(LIST_TESTS)" $(GTEST_FLAGS) || status=1; \
	WORDLIST="$(PROG)" "$(PROCESS_TESTS)" $(GTEST_FLAGS) || status=1; \
	exit $$status

help:
	@sed -n '2,/^$$/s/^#   //p' $(firstword $(MAKEFILE_LIST))

# --- the builds ---------------------------------------------------------
# Three builds of the program, each in a directory of its own: the default
# one, with the flags of whoever runs make; one with AddressSanitizer and
# UndefinedBehaviorSanitizer; and an unoptimised one for memcheck, so that
# every allocation the source makes is there to be checked (g++ -O2 drops a
# new whose result is never used). The sanitizers and memcheck need a
# dynamic link to see the allocator, so those two builds take their own
# flags whatever CXXFLAGS and LDFLAGS say. Nothing records the flags a file
# was built with: after a change of flags, make clean.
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

LIST_TEST_SOURCES := tests/list_test.cpp tests/failing_new.cpp
PROCESS_TEST_SOURCES := tests/process_test.cpp tests/process.cpp

# $(call build_rules,NAME): the objects, the executable and the test binaries
# of build NAME. The compiler lists each object's headers in a .d file
# beside it (-MMD), read back below, so a changed header remakes what
# includes it.
define build_rules
$$($(1)_DIR)/%.o: %.cpp
	@mkdir -p $$(@D)
	$$(CXX) $$(OBJECT_CPPFLAGS) $$(CPPFLAGS) $$($(1)_CXXFLAGS) $$(PROJECT_CXXFLAGS) -MMD -MP \
		-c -o $$@ $$<

$$($(1)_DIR)/wordlist: $$($(1)_DIR)/main.o $$($(1)_PROG_OBJS)
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_LDFLAGS) -o $$@ $$^ $$(LDLIBS)

$$($(1)_DIR)/list_tests: $$(LIST_TEST_SOURCES:%.cpp=$$($(1)_DIR)/%.o)
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_TEST_LDFLAGS) -o $$@ $$^ $$(GTEST_MAIN_LIBS) $$(LDLIBS)

$$($(1)_DIR)/process_tests: $$(PROCESS_TEST_SOURCES:%.cpp=$$($(1)_DIR)/%.o)
	$$(CXX) $$($(1)_CXXFLAGS) $$($(1)_TEST_LDFLAGS) -o $$@ $$^ $$(GTEST_LIBS) $$(LDLIBS)

$$($(1)_DIR)/tests/%.o: OBJECT_CPPFLAGS += $$(GTEST_CFLAGS)

-include $$(wildcard $$($(1)_DIR)/*.d $$($(1)_DIR)/tests/*.d)
endef

$(foreach build,default sanitize memcheck,$(eval $(call build_rules,$(build))))

# --- make check ---------------------------------------------------------
# Under -j the parts run side by side; each fails on any finding.
check: test sanitize memcheck outofmemory cppcheck tidy format manlint shellcheck

sanitize: $(SAN)/list_tests $(SAN)/process_tests $(SAN)/wordlist
	@status=0; set -x; \
	UBSAN_OPTIONS=print_stacktrace=1 "$(SAN)/list_tests" $(GTEST_FLAGS) || status=1; \
	UBSAN_OPTIONS=print_stacktrace=1 WORDLIST="$(SAN)/wordlist" "$(SAN)/process_tests" \
		$(GTEST_FLAGS) || status=1; \
	exit $$status

memcheck: have-valgrind $(MEMCHECK)/wordlist
	tests/memcheck $(MEMCHECK)/wordlist

# The memcheck build is linked dynamically, so a preloaded malloc reaches it.
$(FAILING_MALLOC): tests/failing_malloc.cpp
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) -O2 -fPIC -shared $(PROJECT_CXXFLAGS) -o $@ tests/failing_malloc.cpp

outofmemory: have-strace $(MEMCHECK)/wordlist $(FAILING_MALLOC)
	tests/outofmemory $(MEMCHECK)/wordlist $(FAILING_MALLOC)

SOURCES := main.cpp $(LIST_TEST_SOURCES) $(PROCESS_TEST_SOURCES) \
	tests/failing_malloc.cpp tests/asan_defaults.cpp bench/timeit.cpp bench/floor.cpp
HEADERS := tests/failing_new.h tests/process.h

cppcheck: have-cppcheck
	cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --language=c++ \
		--library=googletest --enable=warning,style,performance,portability \
		$(SOURCES)

# One clang-tidy per source, so that -j runs them side by side; the checks
# are in .clang-tidy. Its count of the warnings it found and then dropped,
# all in system headers, is left out; its findings and status are kept.
TIDY := $(SOURCES:%=tidy/%)
.PHONY: $(TIDY)
tidy: $(TIDY)
$(TIDY): tidy/%: have-clang-tidy
	@echo "clang-tidy --quiet $* -- $(PROJECT_CXXFLAGS) $(GTEST_CFLAGS)"
	@out=$$(clang-tidy --quiet $* -- $(PROJECT_CXXFLAGS) $(GTEST_CFLAGS) 2>&1); status=$$?; \
	printf '%s' "$$out" | grep -v '^[0-9]* warnings\{0,1\} generated\.$$' >&2; \
	exit $$status

format: have-clang-format
	clang-format --dry-run --Werror $(SOURCES) $(HEADERS)

# Both formatters must read the page without a single warning; groff
# reports on standard error but exits 0 all the same.
manlint: have-mandoc have-groff
	mandoc -T lint -W warning wordlist.1
	@echo "groff -mdoc -ww -z wordlist.1"; \
	warnings=$$(groff -mdoc -ww -z wordlist.1 2>&1) && [ -z "$$warnings" ] || { \
		printf '%s\n' "$$warnings" >&2; exit 1; }

# Every shell script of the project, each finding of any severity failing.
SCRIPTS := .ci/run .ci/missing tests/distcheck tests/memcheck tests/outofmemory bench/run

shellcheck: have-shellcheck
	shellcheck $(SCRIPTS)

# --- make bench ---------------------------------------------------------
$(TIMEIT): bench/timeit.cpp
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(CXXFLAGS) $(PROJECT_CXXFLAGS) $(LDFLAGS) -o $@ bench/timeit.cpp $(LDLIBS)

# The floor is static whatever LDFLAGS says: it stands for the least any
# program linked with this C library can cost.
$(FLOOR): bench/floor.cpp
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(CXXFLAGS) $(PROJECT_CXXFLAGS) -static -Wl,--gc-sections \
		-o $@ bench/floor.cpp

bench: have-valgrind $(PROG) $(TIMEIT) $(FLOOR)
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
# The tracked files as they stand in the work tree, under $(DIST)/, with
# names, owners, modes and times fixed so that the same files give the same
# bytes: each file is 0644, or 0755 if it is executable, whatever the umask
# it was checked out under.
dist: have-git
	@git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { \
		echo "make: dist needs the git work tree the files are tracked in" >&2; exit 1; }
	git ls-files -z >$(TARBALL).files
	tar --null -T $(TARBALL).files --sort=name --owner=0 --group=0 --numeric-owner \
		--mode=u=rwX,go=rX --mtime=@$$(git log -1 --format=%ct) --transform='s,^,$(DIST)/,' \
		-I 'gzip -n -9' -cf $(TARBALL).tmp
	rm $(TARBALL).files
	mv $(TARBALL).tmp $(TARBALL)

# MAKE is passed on so that the tarball's builds share this make's jobs.
distcheck: have-dpkg-buildflags dist
	MAKE='$(MAKE)' tests/distcheck $(TARBALL)

clean:
	rm -rf $(BUILD)
