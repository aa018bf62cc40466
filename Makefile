# SPDX-License-Identifier: MIT
# Cogsong — the two everyday commands are `make play` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BENCH_ARGS ?=
PLAY_ARGS ?=
CMAKE ?= cmake
PREFIX ?= /usr/local
DESTDIR ?=

FUZZ_SECONDS ?= 60

.PHONY: deps build levels play test test-build bench tsan fuzz mutate clean install uninstall deb screenshot pot

# Installs whatever Debian package building needs and is missing (needs root or sudo on a fresh
# machine); the targets that need more ask scripts/deps.sh for their own set.
deps:
	@bash scripts/deps.sh build

# The game alone, optimised, no sanitizers: build/cogsong.
build: deps
	@$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DCOGSONG_TESTS=OFF >/dev/null
	@$(CMAKE) --build build -j $(JOBS) --target cogsong

# The level designers' tool, optimised: build/cogsong-levels (README, "The level tool").
levels: deps
	@$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DCOGSONG_TESTS=OFF >/dev/null
	@$(CMAKE) --build build -j $(JOBS) --target cogsong-levels

play: build
	@bash scripts/deps.sh play
	@bash scripts/play.sh $(PLAY_ARGS)

# Every test, under AddressSanitizer and UndefinedBehaviorSanitizer.
test-build:
	@bash scripts/deps.sh test
	@$(CMAKE) -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCOGSONG_SANITIZE=ON -DCOGSONG_WERROR=ON >/dev/null
	@$(CMAKE) --build build-test -j $(JOBS)

test: test-build
	@cd build-test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 300

# The thread-safety stress tests once more, under ThreadSanitizer.
tsan:
	@bash scripts/deps.sh tsan
	@$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCOGSONG_TSAN=ON >/dev/null
	@$(CMAKE) --build build-tsan -j $(JOBS) --target core_tests
	@TSAN_OPTIONS=halt_on_error=1 ./build-tsan/core_tests --gtest_filter='*ThreadStress*'

bench:
	@bash scripts/deps.sh bench
	@$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCOGSONG_TESTS=OFF -DCOGSONG_BENCH=ON >/dev/null
	@$(CMAKE) --build build-bench -j $(JOBS) --target cogsong_bench
	@./build-bench/cogsong_bench $(BENCH_ARGS)

# The game, its data, menu entry, icons, metadata and manual page under PREFIX (and DESTDIR),
# from the optimised build in build/: make install PREFIX=~/.local
install: deps
	@$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DCOGSONG_TESTS=OFF >/dev/null
	@$(CMAKE) --build build -j $(JOBS)
	@DESTDIR="$(DESTDIR)" $(CMAKE) --install build --prefix "$$(realpath -m $(PREFIX))"

# Removes what the last `make install` put in place (build/install_manifest.txt) and the
# folders it made, once empty.
uninstall:
	@$(CMAKE) -D BUILD_DIR="$(CURDIR)/build" -P cmake/uninstall.cmake

# The Debian packages, the Debian way (debian/rules through dpkg-buildpackage, the tests run
# unless DEB_BUILD_OPTIONS=nocheck), in build-deb/: the source package and
# cogsong_<version>-<revision>_<arch>.deb with its -dbgsym, checked with lintian.
deb:
	@bash scripts/deps.sh deb
	@bash scripts/deb.sh $(JOBS)

# The catalogues' template po/cogsong.pot from the words of the code, the database, the menu
# entry and the metadata, and each po/<language>.po brought up to date with it (HACKING.md, "Words").
pot:
	@bash scripts/deps.sh build
	@bash scripts/pot.sh

# The screenshot the AppStream metadata points at (packaging/screenshot.png): the first level as
# a new player sees it once its chapter's card is closed (the first hint showing), with saves in
# a scratch folder so that a player's progress does not show.
screenshot: build
	@bash scripts/deps.sh play
	@d=$$(mktemp -d) && printf 'wait 3\ntap playCardButton\nwait 40\n' > "$$d/s.txt" && \
		./build/cogsong --headless --size 540x960 --script "$$d/s.txt" --data-dir "$$d/data" --screenshot packaging/screenshot.png; \
		s=$$?; rm -rf "$$d"; exit $$s

# The libFuzzer harnesses (tests/fuzz, clang), each run for FUZZ_SECONDS seconds, all at once.
fuzz:
	@bash scripts/deps.sh fuzz
	@bash scripts/fuzz.sh $(FUZZ_SECONDS) $(JOBS) "$(FUZZ_ONLY)"

# Every whole-number field of the designers' data mutated in turn, the shipped levels played
# through the test build on each (scripts/mutate_designer_data.py; a few minutes).
mutate: test-build
	@bash scripts/deps.sh mutate
	@python3 scripts/mutate_designer_data.py --jobs $(JOBS)

clean:
	rm -rf build build-test build-bench build-tsan build-deb build-fuzz
