# make        build build/vellumtone (and build/vellumtone-sheets)
# make run    install what building needs, build the two programs (no tests)
#             and start the program in this terminal
# make test   install what a fresh Debian machine lacks, build, run every test
# make format        format the tree's C++ with clang-format (.clang-format)
# make format-check  fail on any file clang-format would change, naming the lines
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_DEPS = g++ cmake make pkg-config libncurses-dev
# The print tests start a real CUPS scheduler with the cups-pdf printer and
# read its PDFs with pdfinfo; the programs load libcups (libcups2) at run time.
TEST_DEPS = $(BUILD_DEPS) libgtest-dev libvterm-dev tmux python3 \
	cups libcups2 printer-driver-cups-pdf poppler-utils
FUZZ_DEPS = $(TEST_DEPS) clang libclang-rt-14-dev
FORMAT_DEPS = clang-format
CLANG_FORMAT ?= clang-format
# The C++ of the tree: what git tracks and what is new but not ignored.
FORMAT_FILES = git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c'

.PHONY: all run test build programs configure deps test-deps clean fuzz test-sanitize bench format format-check

all: build

# A fresh Debian machine has no cmake: configuring installs what building
# needs first (nothing when it is there).
configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The two programs only; the test programs are built by make test.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target vellumtone vellumtone-sheets

run: programs
	./$(BUILD)/vellumtone

deps:
	./scripts/install-deps $(BUILD_DEPS)

test-deps:
	./scripts/install-deps $(TEST_DEPS)

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	./scripts/test-sanitize

# The fuzz targets, each for a bounded time (FUZZ_SECONDS, default 60).
fuzz:
	./scripts/install-deps $(FUZZ_DEPS)
	./scripts/fuzz

# Figures of start-up, terminal traffic, idle CPU and memory beside dialog's.
bench:
	./scripts/bench

format:
	./scripts/install-deps $(FORMAT_DEPS)
	$(FORMAT_FILES) | xargs -0 $(CLANG_FORMAT) -i

format-check:
	./scripts/install-deps $(FORMAT_DEPS)
	$(FORMAT_FILES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror
