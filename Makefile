# make run  : install what is missing, build (release), start Sorvane on samples/
# make test : install what is missing, check the formatting, build everything (sanitizers, warnings as errors;
#             benchmarks built, not run), run every test;
#             then the threaded core tests under ThreadSanitizer, then the fuzz targets briefly (clang only)
# make fuzz : the fuzz targets for FUZZ_SECONDS in all, split evenly among them

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
# Short fuzz runs of make test: seconds and executions at most per target.
FUZZ_SHORT_SECONDS ?= 15
FUZZ_SHORT_RUNS ?= 2000000
# make fuzz: seconds of fuzzing in all, split among the targets.
FUZZ_SECONDS ?= 600
CLANGXX := $(shell command -v clang++ 2>/dev/null)
CLANG := $(shell command -v clang 2>/dev/null)
FUZZ_TARGET_COUNT := $(words $(wildcard tests/fuzz/*_fuzz.cpp))
SAMPLES := $(wildcard samples/*)
FORMAT_SOURCES = $(shell find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/data/*')

.PHONY: all deps release run test format-check test-main test-tsan test-fuzz fuzz-build fuzz bench clean

all: release

deps:
	@bash scripts/install-deps.sh

release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	./$(RELEASE_DIR)/sorvane $(SAMPLES)

test: deps
	@$(MAKE) --no-print-directory format-check
	@$(MAKE) --no-print-directory test-main
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory test-fuzz

test-main:
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVANE_SANITIZE=ON -DSORVANE_BUILD_BENCH=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# Sources as .clang-format lays them out (clang-format 14).
format-check:
	@clang-format --dry-run -Werror $(FORMAT_SOURCES)

# The core alone with ThreadSanitizer (gcc, no Qt): the tests that start threads.
test-tsan:
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DSORVANE_TSAN=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The core alone with libFuzzer, ASan and UBSan (clang): every target over its
# seeds, then briefly on mutated inputs.
fuzz-build:
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_C_COMPILER=$(CLANG) \
	  -DCMAKE_CXX_COMPILER=$(CLANGXX) -DSORVANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

test-fuzz:
ifeq ($(CLANGXX),)
	@echo "clang++ not found: the fuzz targets are not built or run"
else
	@$(MAKE) --no-print-directory fuzz-build
	@bash scripts/run_fuzz.sh $(FUZZ_DIR) $(FUZZ_SHORT_SECONDS) $(JOBS) $(FUZZ_SHORT_RUNS)
endif

fuzz: deps
ifeq ($(CLANGXX),)
	@echo "clang++ not found: the fuzz targets need clang" && false
else
	@$(MAKE) --no-print-directory fuzz-build
	@FUZZ_KEEP_CORPUS=1 bash scripts/run_fuzz.sh $(FUZZ_DIR) $$(( $(FUZZ_SECONDS) / $(FUZZ_TARGET_COUNT) )) $(JOBS)
endif

bench: release
	@for b in $(RELEASE_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
