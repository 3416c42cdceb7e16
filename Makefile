# Wraps CMake's presets (CMakePresets.json): `make play` and `make test`
# install what is missing, build and run. Each build folder is one preset:
#   build/ dev, build-release/ release, build-asan/ asan, build-fuzz/ fuzz,
#   build-web/ web. `make help` lists the targets.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
SOAK_SECONDS ?= 120
ASAN_BUILD ?= build-asan
# make play and make install: a Release build of the game and its art alone.
PLAY_BUILD ?= build-release
# What make play-build builds when no other target asks for less or more.
PLAY_TARGETS ?= minefield_game minefield-replay
# Warnings are errors under CI.
WERROR ?= $(if $(CI),ON,OFF)
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# What every configuration takes from the command line, besides its preset.
PRESET_FLAGS = -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DMINEFIELD_WERROR=$(WERROR) $(CMAKE_FLAGS)

.PHONY: all help deps configure build check test play play-build release-build install uninstall deb bench fuzz soak screenshots clean web serve test-web bench-web

## all: the same as build
all: build

## help: this list
help:
	@echo "make TARGET, where TARGET is one of:"
	@sed -n 's/^## \([^:]*\): /  \1\t/p' $(MAKEFILE_LIST) | expand -t 18

## deps: install the Debian packages that the build and the tests need
deps:
	@scripts/install-deps test

## configure: configure the normal build (preset dev) in build/
configure: deps
	@cmake --preset dev -B $(BUILD) $(PRESET_FLAGS) -DMINEFIELD_WEB_SITE=$(abspath $(WEB_BUILD))/site >/dev/null

## build: the normal build: the game, the runner, the tools, the tests
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The fast loop: every GoogleTest case (label unit) on the normal build.
## check: build, then the unit tests alone (ctest -L unit)
check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# Every test on the normal build, with the static checks and the page's
# browser tests (label web, on the page's build); the Release build
# (warnings are errors under CI, as in every build); then the whole suite
# again with AddressSanitizer and UndefinedBehaviorSanitizer, where the
# short soak runs; then 30 seconds of the picture loader's fuzzer.
## test: every test: normal build, page, Release build, sanitizers, fuzzer
test: build web
	ctest --preset dev --test-dir $(BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory release-build
	@cmake --preset asan -B $(ASAN_BUILD) $(PRESET_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --preset asan --test-dir $(ASAN_BUILD) -j $(JOBS)
	FUZZ_SECONDS=30 scripts/fuzz
	@echo "make test: every test passed: the normal build, the page, the Release build, the sanitizers, the fuzzer"

## play-build: the Release build (preset release) of PLAY_TARGETS in build-release/
play-build:
	@scripts/install-deps play
	@cmake --preset release -B $(PLAY_BUILD) $(PRESET_FLAGS) >/dev/null
	@cmake --build $(PLAY_BUILD) -j $(JOBS) --target $(PLAY_TARGETS)

## release-build: the Release build of the game and the runner in build-release/
release-build: PLAY_TARGETS = minefield_game minefield-replay
release-build: play-build

# Quiet for the endings a player chooses (QUIT: 0; Ctrl+Break or the close
# button: 255); one plain line for any other.
## play: build the game (Release) and play it in a window
play: PLAY_TARGETS = minefield_game
play: play-build
	@cd $(PLAY_BUILD)/art && "$(CURDIR)/scripts/play" ../src/app/minefield

## install: install the game and the runner under PREFIX (/usr/local)
install: PLAY_TARGETS = minefield_game minefield-replay
install: play-build
	cmake --install $(PLAY_BUILD)

# Removes the files the last make install listed, then the folders that
# install made and left empty.
## uninstall: remove what the last make install installed
uninstall:
	@test -f $(PLAY_BUILD)/install_manifest.txt || { echo "uninstall: nothing installed from $(PLAY_BUILD)" >&2; exit 1; }
	@scripts/uninstall $(PLAY_BUILD)/install_manifest.txt

## deb: the Debian package and its source package, in build-deb/
deb:
	@scripts/install-deps play deb
	@scripts/deb build-deb

# Every benchmark on the Release build, as players get it (build-release/,
# with the benchmarks and their tools built beside the game and the runner:
# the same flags, so the game is the one make play builds): the native ones
# and the window's (scripts/bench), then the web page's in headless Chromium.
# The Release build's tests are configured too (the benchmarks share their
# helpers), but only what the benchmarks run is built.
BENCH_BUILD ?= $(PLAY_BUILD)
BENCH_TARGETS = minefield_game minefield-replay minefield-player artgen bare_window first_frame xwindow \
	bench_frame bench_game bench_history bench_picture bench_runner bench_screen_words bench_session bench_summary bench_terminal
## bench: every benchmark on the Release build, the native ones and the page's
bench: web
	@scripts/install-deps test
	@cmake --preset bench -B $(BENCH_BUILD) $(PRESET_FLAGS) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target $(BENCH_TARGETS)
	@scripts/bench $(BENCH_BUILD)
	@node bench/web_bench.js --site $(WEB_BUILD)/site

## fuzz: the picture loader's fuzzers (preset fuzz) for FUZZ_SECONDS
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

## soak: random whole games for SOAK_SECONDS
soak: build
	$(BUILD)/tools/soak/minefield-soak --seconds $(SOAK_SECONDS)

## screenshots: the README's screenshots, made again
screenshots: build
	@scripts/screenshots $(BUILD)

# The game in a web page: the one project's web configuration, whose host
# tools are built for this machine inside it.
## web: the web page (preset web) in build-web/site/
web: deps
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/build-web $(WEB_BUILD)

# Each file's .gz beside it goes to a browser that takes gzip; a port in
# use, or any other failure to listen, is one line.
## serve: the web page on http://127.0.0.1:WEB_PORT/ (8000)
serve: web
	@node scripts/serve-web.js --site $(WEB_BUILD)/site --port $(WEB_PORT)

# The page's browser tests alone (make test runs them too): headless
# Chromium against minefield-replay.
## test-web: the page's tests in headless Chromium
test-web: build web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L web

## bench-web: the page's benchmarks in headless Chromium
bench-web: web
	@node bench/web_bench.js --site $(WEB_BUILD)/site

## clean: remove every build folder
clean:
	rm -rf $(BUILD) build-fuzz $(ASAN_BUILD) $(PLAY_BUILD) build-deb $(WEB_BUILD)
