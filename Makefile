BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SAN_BUILD ?= build-san
# Every checker report ends the test program, so a clean run means no report.
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all setup configure build test check-sanitize check-tsan run play docs-pictures bench fuzz format clean

all: build

setup:
	@sh scripts/setup

# Every build folder is configured for Ninja (scripts/configure).
configure: setup
	@sh scripts/configure $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-sanitize: setup
	@sh scripts/configure $(SAN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake $(CMAKE_FLAGS) -DZO_SANITIZE=ON
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# The GS model's threaded rasteriser tests under the thread checker, in a
# 64-bit build of their own (the checker has no 32-bit runtime).
TSAN_BUILD ?= build-tsan
check-tsan: setup
	@sh scripts/configure $(TSAN_BUILD) $(CMAKE_FLAGS) -DZO_TSAN=ON
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The launcher's five words come first (the third, play mode 1, is the
# attract run that needs no button at the loading screen), then the run's
# start level (the front end, where the recording walks into the map room
# and picks the sample level) and its frame count.
RUN_WORDS ?= 0 0 1 300 1800 level=FrontEnd_Hub frames=979
run: build
	@cmake --build $(BUILD) --target disc -j $(JOBS)
	@$(BUILD)/game/tarnevox $(RUN_WORDS)

# The README's pictures: PNG copies of pictures the run writes, kept in
# docs/pictures/ and made again from a fresh run, so they show what it draws
# (`ctest -R Run.TheHostProgram` finds them the same).
DOCS_PICTURES ?= FRAME70 FRAME189 FRAME384 FRAME399 FRAME791 MOVIE40
docs-pictures: run
	@cmake --build $(BUILD) --target zopng -j $(JOBS)
	@mkdir -p docs/pictures
	@set --; for p in $(DOCS_PICTURES); do \
		set -- "$$@" $(BUILD)/disc/TARNEVOX/$$p.BMP docs/pictures/$$(echo $$p | tr A-Z a-z).png; \
	done; $(BUILD)/tools/zopng "$$@" && echo "docs-pictures: $(DOCS_PICTURES) written to docs/pictures/"

# The game in a window on the host front end, the pad live (no recording):
# the launcher's words without the attract run, at the front end. The memory
# cards live in PLAY_CARDS, kept between runs; what the game writes to its
# host folder goes to $(BUILD)/play, not beside the run's pictures.
PLAY_WORDS ?= 0 0 0 300 1800
PLAY_CARDS ?= $(HOME)/.local/share/tarnevox/cards
play:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then echo "play: no display (DISPLAY is not set): the game needs a window" >&2; exit 1; fi
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) --target tarnevox disc -j $(JOBS)
	@sh scripts/play $(BUILD)/game/tarnevox $(BUILD) "$(PLAY_CARDS)" $(PLAY_WORDS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Every fuzz target for FUZZ_SECONDS each (FUZZ_READERS: only those), in a
# build of its own with clang and the address and undefined-behaviour checkers.
fuzz:
	@sh scripts/setup fuzz
	@sh scripts/configure $(FUZZ_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i386-fuzz.cmake $(CMAKE_FLAGS)
	@cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	@sh scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_READERS)

format:
	@find platform zo2api gameapi game tools tests bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
