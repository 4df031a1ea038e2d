# Two entry points: `make run` builds and starts the station program,
# `make test` installs what is missing, builds with sanitizers and runs every test.
# `make fuzz-check` (part of CI) runs every fuzz target 20 s from its seeds;
# `make fuzz` runs them longer for a person (FUZZ_SECONDS each, FUZZ_JOBS at once, niced).
# JOBS: compilations, tests and fuzz-check targets at once (default: every core).
JOBS ?= $(shell nproc)
# The folder of the programs' build, and the programs it builds (with what
# they need, and nothing of the tests or benchmarks).
BUILD ?= build
PROGRAMS := Qen Zelbo

.PHONY: run test build deps bench fuzz fuzz-check

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEN_TESTS=OFF -DQEN_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

run: build
	bash scripts/run-qen $(BUILD)

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEN_SANITIZE=ON -DQEN_WERROR=ON
	cmake --build build-test -j $(JOBS)
	JOBS=$(JOBS) bash scripts/run-tests build-test

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	bash scripts/run-benchmarks build-bench

fuzz-check: deps
	QEN_BUILD_JOBS=$(JOBS) bash scripts/run-fuzz 20 $(JOBS)

FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 2
fuzz: deps
	QEN_BUILD_JOBS=$(JOBS) nice -n 10 bash scripts/run-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)
