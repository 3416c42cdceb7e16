# Wraps CMake: `make play` and `make test` install what is missing, build and run.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
SOAK_SECONDS ?= 120
ASAN_BUILD ?= build-asan
# make play and make install: a Release build of the game and its art alone.
PLAY_BUILD ?= build-release
# Warnings are errors under CI.
WERROR ?= $(if $(CI),ON,OFF)
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
WEB_PORT ?= 8000

.PHONY: all deps configure build test play play-build install uninstall deb bench fuzz soak screenshots clean web serve test-web bench-web

all: build

deps:
	@scripts/install-deps test

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DMINEFIELD_WERROR=$(WERROR) \
		-DMINEFIELD_WEB_SITE=$(abspath $(WEB_BUILD))/site $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test on the normal build, with the static checks and the page's
# browser tests (on the web build); then the whole suite again with
# AddressSanitizer and UndefinedBehaviorSanitizer, where the short soak
# runs; then 30 seconds of the picture loader's fuzzer.
test: build web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE soak
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DMINEFIELD_SANITIZE=ON -DMINEFIELD_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE 'lint|packaging|web'
	FUZZ_SECONDS=30 scripts/fuzz

play-build:
	@scripts/install-deps play
	@cmake -S . -B $(PLAY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMINEFIELD_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=$(PREFIX) -DMINEFIELD_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PLAY_BUILD) -j $(JOBS) --target $(PLAY_TARGETS)

# Quiet for the endings a player chooses (QUIT: 0; Ctrl+Break or the close
# button: 255); one plain line for any other.
play: PLAY_TARGETS = minefield_game
play: play-build
	@cd $(PLAY_BUILD)/art && "$(CURDIR)/scripts/play" ../src/app/minefield

install: PLAY_TARGETS = minefield_game minefield-replay
install: play-build
	cmake --install $(PLAY_BUILD)

# Removes the files the last make install listed, then the folders that
# install made and left empty.
uninstall:
	@test -f $(PLAY_BUILD)/install_manifest.txt || { echo "uninstall: nothing installed from $(PLAY_BUILD)" >&2; exit 1; }
	@scripts/uninstall $(PLAY_BUILD)/install_manifest.txt

# minefield_VERSION_ARCH.deb and the source package, in build-deb/.
deb:
	@scripts/install-deps play deb
	@scripts/deb build-deb

# Every benchmark: the native ones and the window's (scripts/bench), then
# the web page's in headless Chromium.
bench: build web
	@scripts/bench $(BUILD)
	@node bench/web_bench.js --site $(WEB_BUILD)/site

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

soak: build
	$(BUILD)/tools/soak/minefield-soak --seconds $(SOAK_SECONDS)

screenshots: build
	@scripts/screenshots $(BUILD)

# The game in a web page: the host tools' outputs from the normal build,
# then the page with emscripten in its own build folder.
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target artgen pc web_icons
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/build-web $(BUILD) $(WEB_BUILD)

# Each file's .gz beside it goes to a browser that takes gzip; a port in
# use ends in one line.
serve: web
	@node scripts/serve-web.js --site $(WEB_BUILD)/site --port $(WEB_PORT)

# The page's browser tests alone (make test runs them too): headless
# Chromium against minefield-replay.
test-web: build web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L web

bench-web: web
	@node bench/web_bench.js --site $(WEB_BUILD)/site

clean:
	rm -rf $(BUILD) build-fuzz $(ASAN_BUILD) $(PLAY_BUILD) build-deb $(WEB_BUILD)
