# The two entry points of a fresh machine: `make run` and `make test`.
.PHONY: setup run test screenshots build-dev build-release build-fuzz bench fuzz fuzz-ci package windows windows-seed test-windows clean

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

# The manual's pictures, docs/images/*.png, from the real window of the dev build.
screenshots: build-dev
	@bash scripts/screenshots.sh build/dev

# Benchmarks run on the release build: every bench_* executable, then a summary.
bench: build-release
	@bash scripts/bench.sh

# libFuzzer targets (clang, ASan + UBSan), FUZZ_SECONDS each (default 300).
build-fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

fuzz: build-fuzz
	@bash scripts/fuzz.sh

# CI's fuzzing: every target FUZZ_SECONDS (default 60), as many at a time as
# there are processors; a finding fails, its input shown in hex.
fuzz-ci: build-fuzz
	@bash scripts/fuzz-ci.sh

# The Debian package, ravenquay_<version>_<arch>.deb in build/release.
package: setup
	@bash scripts/package.sh

# The Windows program, cross-built with MinGW-w64: dist/Ravenquay-<version>-win64.zip
# and the setup program dist/Ravenquay-<version>-win64-setup.exe.
# Qt, ICU and GoogleTest for Windows are built once per machine into a cache.
windows: setup
	@bash scripts/windows/build.sh

# The current Windows cache as a seed for other machines: dist/ravenquay-windows-KEY.tar.xz.
windows-seed:
	@bash scripts/windows/make-seed.sh

# The Windows build's tests and the unpacked zip under Wine, on a private X server.
test-windows: windows
	@bash scripts/windows/test.sh

clean:
	rm -rf build dist
