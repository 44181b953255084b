# wordlist: see README.md.
#   make                build build/wordlist
#   make run            build and run it
#   make test           build and run every test
#   make check          the tests, then sanitizers, memcheck, out-of-memory runs,
#                       analysers, format and the manual page's linters
#   make bench          compare the cost of one run with /bin/echo's and a floor's
#   make install        install the executable and the manual page
#   make install-strip  the same, with the executable stripped
#   make uninstall      remove what make install installed
#   make dist           write wordlist-$(VERSION).tar.gz of the tracked files
#   make distcheck      build, test, install and uninstall that tarball
#                       as a packager would

# The version is kept on the manual page's .Os line, and only there.
VERSION := $(shell sed -n 's/^\.Os wordlist //p' wordlist.1)
ifeq ($(VERSION),)
$(error cannot read the version from the .Os line of wordlist.1)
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

BUILD := build
PROG := $(BUILD)/wordlist
TEST_BIN := $(BUILD)/wordlist_tests
TIMEIT := $(BUILD)/timeit
FLOOR := $(BUILD)/floor
SAN := $(BUILD)/sanitize
BENCH_RUNS ?= 400
DIST := wordlist-$(VERSION)
TARBALL := $(DIST).tar.gz

# What the project itself needs, kept apart from CPPFLAGS, CXXFLAGS and
# LDFLAGS, which belong to whoever runs make: a variable given on make's
# command line overrides every assignment to it here. The warnings and the
# language standard come after CXXFLAGS so that they hold whatever it says;
# PROJECT_CPPFLAGS holds the macros a few objects need, set per target.
WARNINGS := -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion \
	-Wold-style-cast -Wnon-virtual-dtor -Wcast-qual -Wformat=2
ifeq ($(WERROR),1)
WARNINGS += -Werror
endif
PROJECT_CXXFLAGS := -std=c++17 $(WARNINGS)
PROJECT_CPPFLAGS :=

GTEST_CFLAGS = $(shell $(PKG_CONFIG) --cflags gtest_main)
GTEST_LIBS = $(shell $(PKG_CONFIG) --libs gtest_main)

# Goals that compile against GoogleTest. Without it, stop here with one
# message rather than a page of compiler errors.
GTEST_GOALS := test check sanitize tidy tidy/% $(TEST_BIN) $(SAN)/wordlist_tests \
	$(BUILD)/tests/% $(SAN)/tests/%
ifneq ($(filter $(GTEST_GOALS),$(MAKECMDGOALS)),)
ifneq ($(shell $(PKG_CONFIG) --exists gtest_main 2>/dev/null && echo yes),yes)
$(error GoogleTest not found: '$(PKG_CONFIG) --exists gtest_main' failed; on Debian: apt-get install libgtest-dev pkg-config)
endif
endif

# have-TOOL stops the goal that needs TOOL when it is missing, naming the
# Debian package to install: package_TOOL where it is not TOOL itself.
HAVE := have-valgrind have-cppcheck have-clang-tidy have-clang-format have-mandoc \
	have-groff have-git have-dpkg-buildflags
package_dpkg-buildflags := dpkg-dev
.PHONY: $(HAVE)
$(HAVE): have-%:
	@command -v $* >/dev/null 2>&1 || { \
		echo "make: cannot find $*; on Debian: apt-get install $(or $(package_$*),$*)" >&2; \
		exit 1; }

TEST_OBJS := $(BUILD)/tests/list_test.o $(BUILD)/tests/process_test.o \
	$(BUILD)/tests/failing_new.o

.PHONY: all run test check sanitize memcheck outofmemory cppcheck tidy format manlint bench \
	install install-strip uninstall dist distcheck clean

all: $(PROG)

$(PROG): main.cpp
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(CXXFLAGS) $(PROJECT_CXXFLAGS) $(LDFLAGS) -o $@ main.cpp $(LDLIBS)

run: $(PROG)
	./$(PROG)

# The process tests run the executable built above; its path is compiled in.
$(BUILD)/tests/process_test.o: PROJECT_CPPFLAGS = -DWORDLIST_PATH='"$(abspath $(PROG))"'
$(BUILD)/tests/list_test.o: main.cpp tests/failing_new.h
$(BUILD)/tests/failing_new.o: tests/failing_new.h

$(BUILD)/tests/%.o: tests/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CPPFLAGS) $(CPPFLAGS) $(GTEST_CFLAGS) $(CXXFLAGS) $(PROJECT_CXXFLAGS) \
		-c -o $@ $<

# Linked dynamically whatever LDFLAGS says: GoogleTest calls getaddrinfo,
# which a static glibc cannot fully provide.
$(TEST_BIN): $(TEST_OBJS)
	$(CXX) $(CXXFLAGS) $(filter-out -static,$(LDFLAGS)) -o $@ $(TEST_OBJS) $(GTEST_LIBS) $(LDLIBS)

test: $(TEST_BIN) $(PROG)
	./$(TEST_BIN)

# --- make check ---------------------------------------------------------
# Under -j the parts run side by side; each fails on any finding.
check: test sanitize memcheck outofmemory cppcheck tidy format manlint

# The sanitizers and memcheck need a dynamic link to see the allocator, so
# they get builds of their own, whatever CXXFLAGS and LDFLAGS say.
SAN_CXXFLAGS := -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined \
	-fno-sanitize-recover=all
SAN_TEST_OBJS := $(TEST_OBJS:$(BUILD)/%=$(SAN)/%) $(SAN)/tests/lsan_defaults.o

$(SAN)/lsan_defaults.o: PROJECT_CPPFLAGS = -DLEAKING_FUNCTION='"main"'
$(SAN)/tests/lsan_defaults.o: PROJECT_CPPFLAGS = -DLEAKING_FUNCTION='"wordlist_main()"'
$(SAN)/lsan_defaults.o $(SAN)/tests/lsan_defaults.o: tests/lsan_defaults.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CPPFLAGS) $(CPPFLAGS) $(SAN_CXXFLAGS) $(PROJECT_CXXFLAGS) -c -o $@ $<

$(SAN)/wordlist: main.cpp $(SAN)/lsan_defaults.o
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) $(SAN_CXXFLAGS) $(PROJECT_CXXFLAGS) -o $@ main.cpp $(SAN)/lsan_defaults.o

$(SAN)/tests/process_test.o: PROJECT_CPPFLAGS = -DWORDLIST_PATH='"$(abspath $(SAN)/wordlist)"'
$(SAN)/tests/list_test.o: main.cpp tests/failing_new.h
$(SAN)/tests/failing_new.o: tests/failing_new.h

$(SAN)/tests/%.o: tests/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CPPFLAGS) $(CPPFLAGS) $(GTEST_CFLAGS) $(SAN_CXXFLAGS) $(PROJECT_CXXFLAGS) \
		-c -o $@ $<

$(SAN)/wordlist_tests: $(SAN_TEST_OBJS)
	$(CXX) $(SAN_CXXFLAGS) -o $@ $(SAN_TEST_OBJS) $(GTEST_LIBS)

sanitize: $(SAN)/wordlist_tests $(SAN)/wordlist
	UBSAN_OPTIONS=print_stacktrace=1 ./$(SAN)/wordlist_tests

# Unoptimised, so that every allocation the source makes is there to be
# checked (g++ -O2 drops a new whose result is never used); DWARF 4, which
# valgrind 3.19 reads, not the DWARF 5 that g++ 12 writes by default.
MEMCHECK_PROG := $(BUILD)/memcheck/wordlist

$(MEMCHECK_PROG): main.cpp
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) -O0 -gdwarf-4 $(PROJECT_CXXFLAGS) -o $@ main.cpp

memcheck: have-valgrind $(MEMCHECK_PROG)
	tests/memcheck $(MEMCHECK_PROG)

# The memcheck build is linked dynamically, so a preloaded malloc reaches it.
FAILING_MALLOC := $(BUILD)/failing_malloc.so

$(FAILING_MALLOC): tests/failing_malloc.cpp
	@mkdir -p $(@D)
	$(CXX) $(CPPFLAGS) -O2 -fPIC -shared $(PROJECT_CXXFLAGS) -o $@ tests/failing_malloc.cpp

outofmemory: $(MEMCHECK_PROG) $(FAILING_MALLOC)
	tests/outofmemory $(MEMCHECK_PROG) $(FAILING_MALLOC)

SOURCES := main.cpp tests/list_test.cpp tests/process_test.cpp \
	tests/failing_new.cpp tests/failing_malloc.cpp tests/lsan_defaults.cpp bench/timeit.cpp \
	bench/floor.cpp
HEADERS := tests/failing_new.h

# Macros the sources require, with stand-in values: the analysers only read
# the code, they never run it.
LINT_CPPFLAGS := -DWORDLIST_PATH='"wordlist"' -DLEAKING_FUNCTION='"main"'

cppcheck: have-cppcheck
	cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --language=c++ \
		--library=googletest --enable=warning,style,performance,portability \
		$(LINT_CPPFLAGS) $(SOURCES)

# One clang-tidy per source, so that -j runs them side by side; the checks
# are in .clang-tidy.
TIDY := $(SOURCES:%=tidy/%)
.PHONY: $(TIDY)
tidy: $(TIDY)
$(TIDY): tidy/%: have-clang-tidy
	clang-tidy --quiet $* -- $(PROJECT_CXXFLAGS) $(LINT_CPPFLAGS) $(GTEST_CFLAGS)

format: have-clang-format
	clang-format --dry-run --Werror $(SOURCES) $(HEADERS)

# Both formatters must read the page without a single warning; groff
# reports on standard error but exits 0 all the same.
manlint: have-mandoc have-groff
	mandoc -T lint -W warning wordlist.1
	@echo "groff -mdoc -ww -z wordlist.1"; \
	warnings=$$(groff -mdoc -ww -z wordlist.1 2>&1) && [ -z "$$warnings" ] || { \
		printf '%s\n' "$$warnings" >&2; exit 1; }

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
	bench/run $(PROG) $(TIMEIT) $(FLOOR) $(BENCH_RUNS)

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

# --- releasing ----------------------------------------------------------
# The tracked files as they stand in the work tree, under $(DIST)/, with
# names, owners and times fixed so that the same files give the same bytes.
dist: have-git
	@git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { \
		echo "make: dist needs the git work tree the files are tracked in" >&2; exit 1; }
	git ls-files -z >$(TARBALL).files
	tar --null -T $(TARBALL).files --sort=name --owner=0 --group=0 --numeric-owner \
		--mode=go-w --mtime=@$$(git log -1 --format=%ct) --transform='s,^,$(DIST)/,' \
		-I 'gzip -n -9' -cf $(TARBALL).tmp
	rm $(TARBALL).files
	mv $(TARBALL).tmp $(TARBALL)

# MAKE is passed on so that the tarball's builds share this make's jobs.
distcheck: have-dpkg-buildflags dist
	MAKE='$(MAKE)' tests/distcheck $(TARBALL)

clean:
	rm -rf $(BUILD)
