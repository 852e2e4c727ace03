BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all setup configure build test run bench fuzz format clean

all: build

setup:
	@sh scripts/setup

configure: setup
	@cmake --no-warn-unused-cli -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@cmake --build $(BUILD) --target disc -j $(JOBS)
	@$(BUILD)/game/tarnevox

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Every fuzz target for FUZZ_SECONDS each (FUZZ_READERS: only those), in a
# build of its own with clang and the address and undefined-behaviour checkers.
fuzz:
	@sh scripts/setup fuzz
	@cmake --no-warn-unused-cli -S . -B $(FUZZ_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i386-fuzz.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	@sh scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_READERS)

format:
	@find platform zo2api gameapi game tools tests bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD)
