# Front door: everything goes through CMake and Ninja in build/.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build run test package check-sanitize check-stress clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orvindel $(ARGS)

# Each test runs once and its first result counts. Every test that opens a
# display starts an X server of its own (tests/support/with_x_server), so
# the suite needs none and uses none of the desktop's.
test: build
	cd $(BUILD) && env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j 2

# A .deb in build/: apt-get install ./build/orvindel_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

# Every test program (unit, platform, window and engine tests) built with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their
# own; the first report ends the test that made it.
ASAN_BUILD ?= build-asan
SANITIZE_TESTS = unit_tests platform_tests window_tests engine_tests
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

check-sanitize: deps
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(SANITIZE_TESTS)
	@tests/sanitize/run $(ASAN_BUILD)

# The program killed and signalled during start-up and close, hostile settings
# and list files, and a minute of each fuzz target.
check-stress: build
	@python3 tests/stress/stress.py --browser $(BUILD)/orvindel
	@scripts/fuzz 60

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
