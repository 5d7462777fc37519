# The two set-up commands of the README. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build bootstrap install package clean

run: build
	$(BUILD)/lumifa

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

build: bootstrap
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# Installs into PREFIX (default /usr/local): the executable, the desktop entry and the icon.
install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# Builds the Debian package lumifa_<version>_<arch>.deb in the build folder.
package: build
	cd $(BUILD) && cpack

bootstrap:
	scripts/bootstrap

clean:
	rm -rf $(BUILD) web/dist
