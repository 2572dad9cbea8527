# The front door: `make run` and `make test` are all a newcomer needs on Debian 12.
BUILD ?= build

.PHONY: all deps build run test lint bench format

all: build

deps:
	scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	ninja -C $(BUILD)

run: build
	scripts/run.sh $(BUILD)/vellacor

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j 4
	npx vitest run
	node --test tests/e2e/browser/

lint: deps
	npx tsc --noEmit -p tsconfig.json
	npx prettier --check web scripts bench
	clang-format --dry-run --Werror $$(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp')

format: deps
	npx prettier --write web scripts bench
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp')

bench: build
	scripts/bench.sh $(BUILD)
