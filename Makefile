# The front door: `make run` and `make test` are all a newcomer needs on Debian 12.
BUILD ?= build
# `make backend`: the local stand-in backend on a fixed port, in development mode (mail printed
# on its console). Its data is thrown away on exit unless BACKEND_DATA names a folder to keep it in.
BACKEND_PORT ?= 54400
BACKEND_DATA ?=
# `make run-second-device`: the public key `make run-cloud` printed, and the second device's folders.
BACKEND_KEY ?=
SECOND_DEVICE ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/com.vellacor.desktop-second-device

.PHONY: all deps build run run-cloud run-second-device test lint bench format backend backend-build

all: build

deps:
	scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	ninja -C $(BUILD)

# Builds the program alone (no test or benchmark target) before opening its window.
run: deps
	cmake -S . -B $(BUILD) -G Ninja
	ninja -C $(BUILD) vellacor
	scripts/run.sh $(BUILD)/vellacor

# The program with the local backend (data kept between starts) as its cloud.
run-cloud: deps backend-build
	cmake -S . -B $(BUILD) -G Ninja
	ninja -C $(BUILD) vellacor
	BACKEND_PORT=$(BACKEND_PORT) scripts/run-cloud.sh $(BUILD)/vellacor

# A second device beside a running `make run-cloud`: its own folders, session bus and keyring.
run-second-device: deps
	cmake -S . -B $(BUILD) -G Ninja
	ninja -C $(BUILD) vellacor
	scripts/run-second-device.sh $(BUILD)/vellacor $(BACKEND_PORT) "$(BACKEND_KEY)" "$(SECOND_DEVICE)"

test: build
	npx depcruise web --config .dependency-cruiser.cjs
	ctest --test-dir $(BUILD) --output-on-failure -j 4
	npx vitest run
	node --test tests/e2e/browser/
	npx tsc -p backend/tsconfig.json
	node --test backend/build/tests/
	npx vitest run --config vitest.cloud.config.ts

lint: deps
	npx tsc --noEmit -p tsconfig.json
	npx depcruise web --config .dependency-cruiser.cjs
	npx prettier --check web scripts bench backend tests/cloud
	npx tsc --noEmit -p backend/tsconfig.json
	clang-format --dry-run --Werror $$(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp')

format: deps
	npx prettier --write web scripts bench backend tests/cloud
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp')

bench: build
	scripts/bench.sh $(BUILD)

backend-build: deps
	npx tsc -p backend/tsconfig.json

backend: backend-build
	node backend/build/src/main.js --port $(BACKEND_PORT) $(if $(BACKEND_DATA),--data $(BACKEND_DATA))
