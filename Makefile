# Entry points: `make run` and `make test` each do all set-up first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)

.PHONY: all setup configure build test run asan bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

test: build
	@bash scripts/test.sh $(BUILD_DIR)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

asan:
	@$(MAKE) test PRESET=asan

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf build out

fuzz: setup
	@bash scripts/fuzz.sh
