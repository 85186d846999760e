# Wraps CMake: `make run` starts the engine, `make test` runs every test.
BUILD      ?= build
SAN_BUILD  ?= build-asan
TSAN_BUILD ?= build-tsan
PORTABLE_BUILD ?= build-portable
JOBS       ?= $(shell nproc)

.PHONY: all build run test bench bench-smp sanitize-test tsan-test portable-test clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/morvik

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/perft_bench "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -" 6
	./$(BUILD)/bench/perft_bench "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -" 5

# Time to the bench depths at 1, 2, 4 and 8 threads and the speed-ups.
bench-smp: build
	./$(BUILD)/bench/smp_bench 1 2 4 8

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_SANITIZE=address,undefined
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -LE e2e

# The search tests, the parallel search among them, under ThreadSanitizer: a race report fails.
tsan-test:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target search_tests
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L search

# The build for any x86-64 processor that packagers make (the default build is for this
# machine's processor): its unit tests.
portable-test:
	cmake -S . -B $(PORTABLE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVIK_PORTABLE=ON
	cmake --build $(PORTABLE_BUILD) -j $(JOBS)
	ctest --test-dir $(PORTABLE_BUILD) --output-on-failure -j $(JOBS) -LE e2e

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(PORTABLE_BUILD)
