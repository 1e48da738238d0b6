# make        build build/vellumtone (and build/vellumtone-sheets)
# make run    build and start the program in this terminal
# make test   install what a fresh Debian machine lacks, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_DEPS = g++ cmake make pkg-config libncurses-dev
TEST_DEPS = $(BUILD_DEPS) libgtest-dev libvterm-dev tmux python3
FUZZ_DEPS = $(TEST_DEPS) clang libclang-rt-14-dev

.PHONY: all run test build configure deps test-deps clean fuzz test-sanitize bench

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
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
