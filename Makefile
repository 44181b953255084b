# wordlist: see README.md.  `make`, `make run`, `make test`, `make install`.

PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
INSTALL ?= install

CXXFLAGS ?= -O2 -g

BUILD := build
PROG := $(BUILD)/wordlist
TEST_BIN := $(BUILD)/wordlist_tests

# Flags the project needs whatever the user passes in CXXFLAGS.
WARNINGS := -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion \
	-Wold-style-cast -Wnon-virtual-dtor -Wcast-qual -Wformat=2
ifeq ($(WERROR),1)
WARNINGS += -Werror
endif
PROJECT_CXXFLAGS := -std=c++17 $(WARNINGS)

GTEST_CFLAGS = $(shell pkg-config --cflags gtest_main)
GTEST_LIBS = $(shell pkg-config --libs gtest_main)

TEST_SRCS := tests/list_test.cpp tests/process_test.cpp tests/failing_new.cpp

.PHONY: all run test install clean

all: $(PROG)

$(PROG): main.cpp | $(BUILD)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(CXXFLAGS) $(LDFLAGS) -o $@ main.cpp $(LDLIBS)

run: $(PROG)
	./$(PROG)

# The process tests run the executable built above; its path is compiled in.
$(TEST_BIN): $(TEST_SRCS) tests/failing_new.h main.cpp $(PROG) | $(BUILD)
	$(CXX) $(PROJECT_CXXFLAGS) $(CPPFLAGS) $(GTEST_CFLAGS) \
		-DWORDLIST_PATH='"$(abspath $(PROG))"' $(CXXFLAGS) $(LDFLAGS) \
		-o $@ $(TEST_SRCS) $(GTEST_LIBS) $(LDLIBS)

test: $(TEST_BIN)
	./$(TEST_BIN)

install: $(PROG)
	$(INSTALL) -d $(DESTDIR)$(BINDIR)
	$(INSTALL) -m 755 $(PROG) $(DESTDIR)$(BINDIR)/wordlist

clean:
	rm -rf $(BUILD)

$(BUILD):
	mkdir -p $@
