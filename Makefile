# The two set-up commands of the README. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build bootstrap clean

run: build
	$(BUILD)/lumifa

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

build: bootstrap
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

bootstrap:
	scripts/bootstrap

clean:
	rm -rf $(BUILD) web/dist
