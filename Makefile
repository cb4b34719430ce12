# The two entry points of a fresh machine: `make run` and `make test`.
.PHONY: setup run test build-dev build-release build-fuzz bench fuzz package clean

setup:
	@bash scripts/setup.sh

build-release: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release

build-dev: setup
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

run: build-release
	@bash scripts/run.sh

test: build-dev
	@ctest --preset dev

# Benchmarks run on the release build: every bench_* executable, then a summary.
bench: build-release
	@bash scripts/bench.sh

# libFuzzer targets (clang, ASan + UBSan), FUZZ_SECONDS each (default 300).
build-fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

fuzz: build-fuzz
	@bash scripts/fuzz.sh

# The Debian package, ravenquay_<version>_<arch>.deb in build/release.
package: setup
	@bash scripts/package.sh

clean:
	rm -rf build
