# The two commands a player or developer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/Debug
RELEASE_DIR := build/Release
FUZZ_DIR := build/Fuzz
TSAN_DIR := build/Tsan
FUZZ_SECONDS ?= 30

.PHONY: all deps play test tsan bench bench-replay fuzz screenshots clean

all: play

deps:
	@scripts/install-deps.sh

$(RELEASE_DIR)/CMakeCache.txt:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DPAVO_TESTS=OFF

play: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) -j$(JOBS) --target lanternmoor
	@if [ "$${PAVO_HEADLESS:-}" = 1 ] || [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
		echo "No display: Lanternmoor runs headless, without a window or sound; press Ctrl+C to stop it."; \
	fi
	cd $(RELEASE_DIR)/game && ./lanternmoor

test: deps
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DPAVO_SANITIZE=ON
	cmake --build $(DEBUG_DIR) -j$(JOBS)
	cd $(DEBUG_DIR) && ctest --output-on-failure --no-tests=error -j$(JOBS)

tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DPAVO_TSAN=ON
	cmake --build $(TSAN_DIR) -j$(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure --no-tests=error -j$(JOBS)

bench: deps
	cmake -S . -B build/Bench -DCMAKE_BUILD_TYPE=Release -DPAVO_TESTS=OFF -DPAVO_BENCH=ON
	cmake --build build/Bench -j$(JOBS)
	@if [ -x build/Bench/bench/pavo_bench ]; then build/Bench/bench/pavo_bench; else echo "no benchmarks yet"; fi

# Game time over CPU time of a whole-game segment's replay on one core (bench/replay_segment.py);
# BEFORE=<another build's program folder> is compared side by side; WHOLE_GAME=<e2e.whole_game's
# work folder> plays the whole demo from the segment scripts that test stitched.
bench-replay: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) -j$(JOBS) --target lanternmoor pavo_democ
	bench/replay_segment.py $(if $(WHOLE_GAME),--whole-game $(WHOLE_GAME)) $(BEFORE) $(RELEASE_DIR)/game

# Absolute paths for libFuzzer: the scene targets move into a folder of their own at their first
# input, where relative seed folders and crash files would point into that folder. Leaks of outside
# libraries our code cannot free are suppressed by name (fuzz/lsan-suppressions.txt).
fuzz:
	@scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVO_FUZZ=ON -DPAVO_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
		[ -x "$$f" ] || continue; \
		name=$${f##*/fuzz_}; mkdir -p $(FUZZ_DIR)/corpus/$$name; \
		echo "== $$name"; \
		LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan-suppressions.txt$${LSAN_OPTIONS:+:$$LSAN_OPTIONS} \
		$$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(CURDIR)/ \
			$(abspath $(FUZZ_DIR))/corpus/$$name $(CURDIR)/fuzz/corpus/$$name || exit 1; \
	done

# The README's pictures, made again by the game itself (docs/images/*.png).
screenshots: deps
	JOBS=$(JOBS) scripts/make-screenshots.sh $(RELEASE_DIR)

clean:
	rm -rf build
