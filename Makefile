# wordlist: see README.md.
#   make            build build/wordlist
#   make run        build and run it
#   make test       build and run every test
#   make bench      compare the cost of one run with /bin/echo's
#   make install    install it to $(DESTDIR)$(PREFIX)/bin

PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
INSTALL ?= install

CXXFLAGS ?= -O2 -g
# Static by default: a dynamically linked C++ program spends most of its
# start-up in the loader binding the C++ runtime, several times the work of
# printing the line. Give LDFLAGS (even empty) for a dynamic link.
LDFLAGS ?= -static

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

.PHONY: all run test bench install clean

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

$(TEST_BIN): $(TEST_OBJS)
	$(CXX) $(CXXFLAGS) $(LDFLAGS) -o $@ $(TEST_OBJS) $(GTEST_LIBS) $(LDLIBS)

test: $(TEST_BIN) $(PROG)
	./$(TEST_BIN)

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
