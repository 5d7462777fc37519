# The two set-up commands of the README. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run check test test-windows lint build bootstrap install package clean

run: build
	$(BUILD)/lumifa

# The fast tier, for iterating: the build, the host's unit suites and the front end's type check
# and unit tests (the ctest label "fast"). `make test` runs the whole suite.
check: build
	cd $(BUILD) && ctest -L fast --output-on-failure -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Layout, clang-tidy and ESLint on what changed since BASE (default: where this branch left main,
# or the previous commit on main); FIX=1 applies the layout and ESLint's fixes. See scripts/lint-changed.
lint: build
	JOBS=$(JOBS) BUILD=$(BUILD) scripts/lint-changed $(if $(FIX),--fix) $(BASE)

# The portable core cross-built for Windows and its unit tests run under wine (after the Linux
# build, whose content and packing tool it uses).
WIN_BUILD ?= build-windows
WINE ?= /usr/lib/wine/wine64
test-windows: build
	scripts/bootstrap-windows $(WIN_BUILD)/sources
	cmake -S windows -B $(WIN_BUILD) --toolchain $(CURDIR)/cmake/mingw-w64.cmake \
	  -DLINUX_BUILD=$(abspath $(BUILD)) -DZSTD_SOURCE=$(abspath $(WIN_BUILD))/sources/zstd
	cmake --build $(WIN_BUILD) -j$(JOBS)
	WINEPREFIX=$(abspath $(WIN_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
	  $(WINE) $(WIN_BUILD)/lumifa_core_tests.exe --gtest_brief=1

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
