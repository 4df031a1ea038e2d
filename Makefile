# Two entry points: `make run` builds and starts the station program,
# `make test` installs what is missing, builds with sanitizers and runs every test.
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	bash scripts/run-qen build

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEN_SANITIZE=ON -DQEN_WERROR=ON
	cmake --build build-test -j $(JOBS)
	bash scripts/run-tests build-test

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	bash scripts/run-benchmarks build-bench
