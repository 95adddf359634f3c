# The two commands of the README, and the rest of the daily work.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run build test test-alsa bench clipping fuzz setup clean screenshots

run: setup build
	bash scripts/run $(BUILD)

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The ALSA sequencer end to end, in a QEMU virtual machine (scripts/test-alsa).
test-alsa: build
	bash scripts/test-alsa $(BUILD)

bench:
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash bench/run $(BUILD)-bench

# Renders every corpus song and reports how much of each clips (none should).
clipping: build
	bash bench/render_clipping $(BUILD)

fuzz:
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVANE_FUZZ=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	bash fuzz/run $(BUILD)-fuzz

# The long monkey: MONKEY_SECONDS (600) of random input under ASan and UBSan; SEED replays one.
MONKEY_SECONDS ?= 600
SEED ?=
monkey:
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build $(BUILD)-asan -j $(JOBS) --target morvane-monkey midimux
	MORVANE_PROGRAM_DIR=$(CURDIR)/$(BUILD)-asan/bin ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 $(BUILD)-asan/tests/morvane-monkey $(MONKEY_SECONDS) $(SEED)

# Installs into PREFIX (default /usr/local): the program's directory under lib/morvane.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

screenshots: build
	bash scripts/screenshots $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz $(BUILD)-asan
