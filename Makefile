# The two set-up commands of the README. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test test-windows build bootstrap install package clean bench

run: build
	$(BUILD)/lumifa

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The whole performance report, each figure beside its target and the load average.
bench: build
	node tools/bench/report.mjs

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
