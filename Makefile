# Thin wrapper over CMake + Ninja.
#   make run    installs what is missing, builds and runs the game (ARGS="--headless --frames 3 ...")
#   make test   installs what is missing, builds everything with AddressSanitizer and UBSan, runs the tests
#   make fuzz   builds the libFuzzer targets with clang (FUZZ=name runs one for FUZZ_SECONDS)
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: run build test fuzz deps
deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TESTS=OFF -DVANTOR_BENCH=ON
	cmake --build build -j $(JOBS)

run: build
	./build/vantor $(ARGS)

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test -j $(JOBS) --output-on-failure --no-tests=error --timeout 600

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
ifdef FUZZ
	mkdir -p fuzz/corpus/$(FUZZ)
	./build-fuzz/fuzz/$(FUZZ) -max_total_time=$(FUZZ_SECONDS) fuzz/corpus/$(FUZZ)
endif
