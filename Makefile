# Thin wrapper over CMake + Ninja.
#   make run    installs what is missing, builds and runs the game beside the loopback stand-ins of the
#               game server and the developer's server (ARGS="--headless --frames 3 ...")
#   make run-publisher  the same with the publisher build of the sample and the loopback publisher gateway
#               (CHANNEL=appstore for the App Store channel)
#   make test   installs what is missing, builds everything with AddressSanitizer and UBSan, runs the tests,
#               then runs the suites whose code starts threads of its own under ThreadSanitizer (test-tsan);
#               the test trees use precompiled headers and unity builds of the libraries and tests (README, Tests)
#   make fuzz   builds the libFuzzer targets with clang (FUZZ=name runs one for FUZZ_SECONDS)
# A tree is configured only when it has no cache, its cache holds other options or its last configure did not
# finish (tools/configure-build.sh); WERROR=ON makes the test builds' warnings errors (CI), so a newer compiler's new warning fails CI only.
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 60
WERROR ?= OFF

.PHONY: run run-publisher build test test-asan test-tsan fuzz deps
deps:
	@bash tools/install-deps.sh

build: deps
	@bash tools/configure-build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TESTS=OFF -DVANTOR_BENCH=ON
	cmake --build build -j $(JOBS)

# The game beside the game-server and developer-server stand-ins on free loopback ports; they stop with
# the game.
run: build
	@bash tools/run-game.sh ./build $(ARGS)

# The publisher build: the sample with its publisher settings, the publisher's gateway stand-in beside the
# other two.
CHANNEL ?= own
run-publisher: build
	@bash tools/run-publisher.sh ./build $(if $(filter appstore,$(CHANNEL)),--app-store) $(ARGS)

test: test-asan test-tsan

test-asan: deps
	@bash tools/configure-build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF \
	  -DVANTOR_WERROR=$(WERROR)
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test -j $(JOBS) --output-on-failure --no-tests=error --timeout 600

# The armature loading thread shares the data store with the main thread: its suite runs under the race
# detector too. Only the extensions tests are built, in a tree of their own, and of them only the files of
# the suites named (TSAN_SUITES, GoogleTest suite names, each with or without a trailing .*; empty means the
# default) with their helpers: a name no file there defines stops the configure. A name selects its suite's
# tests whatever their kind, parameterised and typed ones too (tools/suite-filter.sh), and the run fails
# when one selects no test, which GoogleTest itself would pass. Mesa's software rasteriser runs on the
# calling thread (LP_NUM_THREADS=0): its own workers are not instrumented and would be reported as racing
# with the GL calls.
TSAN_DEFAULT_SUITES := ArmatureAsyncLoadingTest
TSAN_SUITES ?= $(TSAN_DEFAULT_SUITES)
empty :=
space := $(empty) $(empty)
tsan_suites = $(or $(patsubst %.*,%,$(strip $(TSAN_SUITES))),$(TSAN_DEFAULT_SUITES))
test-tsan: deps
	@bash tools/configure-build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DVANTOR_TSAN=ON -DVANTOR_BENCH=OFF \
	  -DVANTOR_WERROR=$(WERROR) '-DVANTOR_TSAN_SUITES=$(subst $(space),;,$(tsan_suites))'
	cmake --build build-tsan -j $(JOBS) --target extensions_tests
	cd build-tsan/tests && filter=$$(bash $(CURDIR)/tools/suite-filter.sh ./extensions_tests $(tsan_suites)) && \
	  LP_NUM_THREADS=0 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null VANTOR_TEST_OUTPUT=$(CURDIR)/build-tsan/tests/output \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ./extensions_tests "--gtest_filter=$$filter"

fuzz: deps
	@bash tools/configure-build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
ifdef FUZZ
	mkdir -p fuzz/corpus/$(FUZZ)
	./build-fuzz/fuzz/$(FUZZ) -max_total_time=$(FUZZ_SECONDS) fuzz/corpus/$(FUZZ)
endif
