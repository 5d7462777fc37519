# The two set-up commands of the README. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run check test test-windows windows windows-build lint build bootstrap install package clean bench

run: build
	$(BUILD)/lumifa

# The fast tier, for iterating: the build, the host's unit suites and the front end's type check
# and unit tests (the ctest label "fast"). `make test` runs the whole suite.
check: build
	cd $(BUILD) && ctest -L fast --output-on-failure -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The whole performance report, each figure beside its target and the load average.
bench: build
	node tools/bench/report.mjs

# Layout, clang-tidy and ESLint on what changed since BASE (default: where this branch left main,
# or the previous commit on main); FIX=1 applies the layout and ESLint's fixes. See scripts/lint-changed.
lint: build
	JOBS=$(JOBS) BUILD=$(BUILD) scripts/lint-changed $(if $(FIX),--fix) $(BASE)

# The Windows edition cross-built and tested under wine (after the Linux build, whose content and
# packing tool it uses): the portable core's unit tests always; the WebView2 shell, lumifa.exe,
# their wiring tests and the missing-runtime check when the WebView2 SDK could be restored from
# NuGet (scripts/bootstrap-windows says so when it could not, and the shell is skipped).
WIN_BUILD ?= build-windows
WINE ?= /usr/lib/wine/wine64
WIN_SDK = $(abspath $(WIN_BUILD))/sources/webview2
WIN_VERSION = $(shell cat VERSION)
WIN_RUN = WINEPREFIX=$(abspath $(WIN_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" $(WINE)
windows-build: build
	scripts/bootstrap-windows $(WIN_BUILD)/sources
	if [ -f $(WIN_SDK)/WebView2.h ]; then sdk=-DWEBVIEW2_SDK=$(WIN_SDK); else sdk=-UWEBVIEW2_SDK; fi; \
	cmake -S windows -B $(WIN_BUILD) --toolchain $(CURDIR)/cmake/mingw-w64.cmake \
	  -DLINUX_BUILD=$(abspath $(BUILD)) -DZSTD_SOURCE=$(abspath $(WIN_BUILD))/sources/zstd $$sdk
	cmake --build $(WIN_BUILD) -j$(JOBS)

test-windows: windows-build
	$(WIN_RUN) $(WIN_BUILD)/lumifa_core_tests.exe --gtest_brief=1
	node --test windows/tests/bridge_host_test.mjs
	@if [ -f $(WIN_SDK)/WebView2.h ]; then \
	  $(WIN_RUN) $(WIN_BUILD)/lumifa_shell_tests.exe --gtest_brief=1 && \
	  windows/tests/missing_runtime.sh $(WIN_BUILD) $(WINE) && \
	  windows/tests/window.sh $(WIN_BUILD) $(WINE) && \
	  windows/tests/installer.sh $(WIN_BUILD) $(WINE) windows/installer/lumifa.nsi $(WIN_VERSION); \
	else \
	  echo "test-windows: SKIPPED the Windows shell (no WebView2 SDK: NuGet or the .NET SDK could not be used); only the core was built and tested"; \
	fi

# The Windows edition's files: build-windows/lumifa.exe, WebView2Loader.dll, the installer
# Lumifa-<version>-setup.exe and the portable zip Lumifa-<version>-portable.zip.
windows: windows-build
	@test -f $(WIN_SDK)/WebView2.h || { echo "windows: no WebView2 SDK (NuGet could not be reached): lumifa.exe cannot be built"; exit 1; }
	@ls -1 $(WIN_BUILD)/lumifa.exe $(WIN_BUILD)/WebView2Loader.dll $(WIN_BUILD)/Lumifa-$(WIN_VERSION)-setup.exe $(WIN_BUILD)/Lumifa-$(WIN_VERSION)-portable.zip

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
