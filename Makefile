# wordlist: see README.md.
#   make            build build/wordlist
#   make run        build and run it
#   make test       build and run every test
#   make check      the tests, then sanitizers, memcheck, analysers, format
#   make bench      compare the cost of one run with /bin/echo's
#   make install    install it to $(DESTDIR)$(PREFIX)/bin

PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
INSTALL ?= install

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
BENCH_RUNS ?= 400

# Flags the project needs whatever the user passes in CXXFLAGS.
WARNINGS := -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion \
	-Wold-style-cast -Wnon-virtual-dtor -Wcast-qual -Wformat=2
ifeq ($(WERROR),1)
WARNINGS += -Werror
endif
PROJECT_CXXFLAGS := -std=c++17 $(WARNINGS)

GTEST_CFLAGS = $(shell pkg-config --cflags gtest_main)
GTEST_LIBS = $(shell pkg-config --libs gtest_main)

TEST_OBJS := $(BUILD)/tests/list_test.o $(BUILD)/tests/process_test.o \
	$(BUILD)/tests/failing_new.o

.PHONY: all run test check sanitize memcheck cppcheck tidy format bench install clean

all: $(PROG)

$(PROG): main.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(CXXFLAGS) $(LDFLAGS) -o $@ main.cpp $(LDLIBS)

run: $(PROG)
	./$(PROG)

# The process tests run the executable built above; its path is compiled in.
$(BUILD)/tests/process_test.o: CPPFLAGS += -DWORDLIST_PATH='"$(abspath $(PROG))"'
$(BUILD)/tests/list_test.o: main.cpp tests/failing_new.h
$(BUILD)/tests/failing_new.o: tests/failing_new.h

$(BUILD)/tests/%.o: tests/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(GTEST_CFLAGS) $(CXXFLAGS) -c -o $@ $<

# Linked dynamically whatever LDFLAGS says: GoogleTest calls getaddrinfo,
# which a static glibc cannot fully provide.
$(TEST_BIN): $(TEST_OBJS)
	$(CXX) $(CXXFLAGS) $(filter-out -static,$(LDFLAGS)) -o $@ $(TEST_OBJS) $(GTEST_LIBS) $(LDLIBS)

test: $(TEST_BIN) $(PROG)
	./$(TEST_BIN)

# --- make check ---------------------------------------------------------
# Under -j the parts run side by side; each fails on any finding.
check: test sanitize memcheck cppcheck tidy format

# The sanitizers and memcheck need a dynamic link to see the allocator, so
# they get builds of their own, whatever LDFLAGS says.
SAN := $(BUILD)/sanitize
SAN_CXXFLAGS := -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined \
	-fno-sanitize-recover=all
SAN_TEST_OBJS := $(TEST_OBJS:$(BUILD)/%=$(SAN)/%) $(SAN)/tests/lsan_defaults.o

$(SAN)/lsan_defaults.o: CPPFLAGS += -DLEAKING_FUNCTION='"main"'
$(SAN)/tests/lsan_defaults.o: CPPFLAGS += -DLEAKING_FUNCTION='"wordlist_main()"'
$(SAN)/lsan_defaults.o $(SAN)/tests/lsan_defaults.o: tests/lsan_defaults.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(SAN_CXXFLAGS) -c -o $@ $<

$(SAN)/wordlist: main.cpp $(SAN)/lsan_defaults.o
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(SAN_CXXFLAGS) -o $@ main.cpp $(SAN)/lsan_defaults.o

$(SAN)/tests/process_test.o: CPPFLAGS += -DWORDLIST_PATH='"$(abspath $(SAN)/wordlist)"'
$(SAN)/tests/list_test.o: main.cpp tests/failing_new.h
$(SAN)/tests/failing_new.o: tests/failing_new.h

$(SAN)/tests/%.o: tests/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(GTEST_CFLAGS) $(SAN_CXXFLAGS) -c -o $@ $<

$(SAN)/wordlist_tests: $(SAN_TEST_OBJS)
	$(CXX) $(SAN_CXXFLAGS) -o $@ $(SAN_TEST_OBJS) $(GTEST_LIBS)

sanitize: $(SAN)/wordlist_tests $(SAN)/wordlist
	UBSAN_OPTIONS=print_stacktrace=1 ./$(SAN)/wordlist_tests

# valgrind 3.19 cannot read the DWARF 5 that g++ 12 writes by default.
MEMCHECK_PROG := $(BUILD)/memcheck/wordlist

$(MEMCHECK_PROG): main.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) -O2 -gdwarf-4 -o $@ main.cpp

memcheck: $(MEMCHECK_PROG)
	tests/memcheck $(MEMCHECK_PROG)

SOURCES := main.cpp tests/list_test.cpp tests/process_test.cpp \
	tests/failing_new.cpp tests/lsan_defaults.cpp bench/timeit.cpp
HEADERS := tests/failing_new.h

# Macros the sources require, with stand-in values: the analysers only read
# the code, they never run it.
LINT_CPPFLAGS := -DWORDLIST_PATH='"wordlist"' -DLEAKING_FUNCTION='"main"'

cppcheck:
	cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --language=c++ \
		--library=googletest --enable=warning,style,performance,portability \
		$(LINT_CPPFLAGS) $(SOURCES)

# One clang-tidy per source, so that -j runs them side by side; the checks
# are in .clang-tidy.
TIDY := $(SOURCES:%=tidy/%)
.PHONY: $(TIDY)
tidy: $(TIDY)
$(TIDY): tidy/%:
	clang-tidy --quiet $* -- $(PROJECT_CXXFLAGS) $(LINT_CPPFLAGS) $(GTEST_CFLAGS)

format:
	clang-format --dry-run --Werror $(SOURCES) $(HEADERS)

$(TIMEIT): bench/timeit.cpp
	@mkdir -p $(@D)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(CXXFLAGS) $(LDFLAGS) -o $@ bench/timeit.cpp $(LDLIBS)

bench: $(PROG) $(TIMEIT)
	bench/run $(PROG) $(TIMEIT) $(BENCH_RUNS)

install: $(PROG)
	$(INSTALL) -d $(DESTDIR)$(BINDIR)
	$(INSTALL) -m 755 $(PROG) $(DESTDIR)$(BINDIR)/wordlist

clean:
	rm -rf $(BUILD)
