# Wraps CMake: `make play` and `make test` install what is missing, build and run.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
SOAK_SECONDS ?= 120
ASAN_BUILD ?= build-asan
# Warnings are errors under CI.
WERROR ?= $(if $(CI),ON,OFF)
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build test play install bench fuzz soak screenshots clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DMINEFIELD_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test on the normal build, with the static checks; then the whole
# suite again with AddressSanitizer and UndefinedBehaviorSanitizer, where the
# short soak runs; then 30 seconds of the picture loader's fuzzer.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE soak
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DMINEFIELD_SANITIZE=ON -DMINEFIELD_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE lint
	FUZZ_SECONDS=30 scripts/fuzz

play: build
	@cd $(BUILD)/art && ../src/shell/minefield

install: build
	cmake --install $(BUILD)

bench: build
	@scripts/bench $(BUILD)

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

soak: build
	$(BUILD)/tools/soak/minefield-soak --seconds $(SOAK_SECONDS)

screenshots: build
	@scripts/screenshots $(BUILD)

clean:
	rm -rf $(BUILD) build-fuzz $(ASAN_BUILD)
