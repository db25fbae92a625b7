# Set-up and everyday commands; every target installs what a fresh Debian 12 machine lacks.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build build-asan build-release run test test-fast fuzz bench translation clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

# The build the user runs: fully optimised, without debug information.
build-release: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build-release -j $(JOBS)

# Opens the window in ./run, a working folder holding the shipped translation workbook.
run: build-release
	mkdir -p run
	cp -n data/traduction.xls run/ 2>/dev/null || true
	cd run && ../build-release/Orvanta

test-fast: build
	cd build && ctest -j $(JOBS) --output-on-failure

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer; the
# user's optimised build is compiled too, as its warnings differ.
test: build build-asan build-release
	cd build && ctest -j $(JOBS) --output-on-failure
	cd build-asan && ctest -j $(JOBS) --output-on-failure

FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVANTA_FUZZ=ON -DORVANTA_QT=OFF $(CMAKE_FLAGS)
	cmake --build fuzz-build -j $(JOBS)
	bash fuzz/run.sh fuzz-build $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench/*_bench; do $$b; done

translation:
	/usr/bin/python3 scripts/make_translation.py data/traduction.tsv data/traduction.xls

clean:
	rm -rf build build-asan build-release build-bench fuzz-build
