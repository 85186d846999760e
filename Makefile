# Wraps CMake: `make run` starts the engine, `make test` runs every test.
BUILD      ?= build
SAN_BUILD  ?= build-asan
TSAN_BUILD ?= build-tsan
PORTABLE_BUILD ?= build-portable
JOBS       ?= $(shell nproc)
SAN_CONFIGURE = cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_SANITIZE=address,undefined
# Fuzzing (tests/fuzz/): `make fuzz` runs the command-sequence fuzzer for FUZZ_SECONDS with a
# random seed (or FUZZ_SEED), `make fuzz-targets` the libFuzzer targets for FUZZ_TARGET_SECONDS
# each, `make fuzz-ci` both on fixed seeds and counts (about two minutes).
FUZZ_SECONDS        ?= 600
FUZZ_SEED           ?=
FUZZ_JOBS           ?= $(JOBS)
FUZZ_TARGET_SECONDS ?= 60
FUZZ_CI_COUNT       ?= 250
FUZZ_CI_FEN_RUNS    ?= 60000
FUZZ_CI_MOVE_RUNS   ?= 400000
LIBFUZZER_BUILD     ?= build-libfuzzer
DATA_DIR            ?= ../shared/data
FUZZ = python3 tests/fuzz/fuzz.py --engine $(SAN_BUILD)/morvik --jobs $(FUZZ_JOBS) --findings $(SAN_BUILD)/fuzz-findings
FUZZ_TARGETS = bash tests/fuzz/targets/run.sh $(LIBFUZZER_BUILD) $(DATA_DIR)

.PHONY: all build run test bench bench-smp sanitize-test tsan-test portable-test fuzz-engine fuzz \
        fuzz-targets-build fuzz-targets fuzz-ci clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The engine alone: the tests are built by `make test`.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target morvik
	./$(BUILD)/morvik

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every benchmark of bench/ (the tablebase search needs the fixture tables that ctest makes).
bench: build
	./$(BUILD)/bench/perft_bench "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -" 6
	./$(BUILD)/bench/perft_bench "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -" 5
	./$(BUILD)/bench/eval_bench
	bench/compare_nps.sh
	./$(BUILD)/bench/epd_bench --quick
	./$(BUILD)/bench/pgn_bench ../shared/data/pgn
	./$(BUILD)/bench/book_build ../shared/data/pgn
	./$(BUILD)/bench/tb_index_bench
	./$(BUILD)/bench/tb_bench $(BUILD)/tb_fixtures
	./$(BUILD)/bench/smp_bench 1 2 4 8

# Time to the bench depths at 1, 2, 4 and 8 threads and the speed-ups.
bench-smp: build
	./$(BUILD)/bench/smp_bench 1 2 4 8

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test:
	$(SAN_CONFIGURE)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -LE e2e

# The search tests, the parallel search among them, the wake word its idle threads sleep on,
# and the tablebase cache read from many threads, under ThreadSanitizer: a race report fails.
tsan-test:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target search_tests tablebases_tests platform_tests
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L search
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./$(TSAN_BUILD)/tests/tablebases_tests --gtest_filter='CacheThreads.*'
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./$(TSAN_BUILD)/tests/platform_tests --gtest_filter='WakeWord.*'

# Random command sequences against the sanitizer build of the engine (see tests/fuzz/fuzz.py).
fuzz-engine:
	$(SAN_CONFIGURE)
	cmake --build $(SAN_BUILD) -j $(JOBS) --target morvik

fuzz: fuzz-engine
	$(FUZZ) --seconds $(FUZZ_SECONDS) $(if $(FUZZ_SEED),--seed $(FUZZ_SEED))

# libFuzzer targets of the FEN and move-text readers (clang from the distribution).
fuzz-targets-build:
	cmake -S . -B $(LIBFUZZER_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DMORVIK_SANITIZE=fuzzer-no-link,address,undefined -DMORVIK_TESTS=OFF -DMORVIK_LIBFUZZER=ON
	cmake --build $(LIBFUZZER_BUILD) -j $(JOBS) --target fen_fuzzer move_fuzzer

fuzz-targets: fuzz-targets-build
	$(FUZZ_TARGETS) $(FUZZ_TARGET_SECONDS)

# Both fuzzers run to their end; either failing fails the target.
fuzz-ci: fuzz-engine fuzz-targets-build
	$(FUZZ) --seed 1 --seed 2 --seed 3 --count $(FUZZ_CI_COUNT) --seconds 300 --shrink-seconds 120; \
	  sequences=$$?; $(FUZZ_TARGETS) 60 1 $(FUZZ_CI_FEN_RUNS) $(FUZZ_CI_MOVE_RUNS); \
	  targets=$$?; exit $$((sequences | targets))

# The build for any x86-64 processor that packagers make (the default build is for this
# machine's processor): its unit tests.
portable-test:
	cmake -S . -B $(PORTABLE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVIK_PORTABLE=ON
	cmake --build $(PORTABLE_BUILD) -j $(JOBS)
	ctest --test-dir $(PORTABLE_BUILD) --output-on-failure -j $(JOBS) -LE e2e

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(PORTABLE_BUILD) $(LIBFUZZER_BUILD)
