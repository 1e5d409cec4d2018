# Thin wrapper over CMake: `make run` and `make test` on a fresh Debian 13 or 12,
# and the other goals the README lists.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
BENCH_DIR ?= build-bench
PACKAGE_DIR ?= build-package
WINDOWS_DIR ?= build-windows
WEB_DIR ?= build-web
DEBIAN13_DIR ?= build-debian13
PACKAGE_CHECK_RELEASES ?= 12 13
BUILD_TYPE ?= RelWithDebInfo
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test test-screen-reader test-sanitize bench build configure clean
.PHONY: install package package-check screenshots windows windows-check web web-check test-debian13

all: build

# One build serves every goal: the program that runs, is installed and is
# packaged is the one the tests check. Tests whose packages are missing (X
# client headers, valgrind: only the test goals install them) are left out
# of the build until they are there, so switching goals rebuilds nothing.
# The sanitizer build and the benchmark's are configured the same way, each
# in its own directory with its one option more. All of them use the
# developers' preset (CMakePresets.json): warnings are errors on our code.
configure-in = cmake --preset dev -S . -B $(1) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(2)

# Configures the one build and builds only the given targets in it.
define build-targets
	$(call configure-in,$(BUILD_DIR))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(1)
endef

configure:
	$(call configure-in,$(BUILD_DIR))

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run:
	@scripts/install-deps run
	$(call build-targets,loop-lesson)
	@scripts/require-display
	$(BUILD_DIR)/src/loop-lesson

# The whole suite but the Windows build's check (make windows-check).
test:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE wine

# Only the check that follows a run with the Orca screen reader (part of `make test`).
test-screen-reader:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && ctest --output-on-failure -L screen-reader

# The whole suite again, built under AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build directory.
test-sanitize:
	@scripts/install-deps test
	$(call configure-in,$(SANITIZE_DIR),-DLESSON_SANITIZE=ON)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS) -LE wine

# The whole of `make test`, and `make package` with its lintian check, again
# on a fresh minimal Debian 13 that it bootstraps into $(DEBIAN13_DIR)/root
# (needs root).
test-debian13:
	@scripts/install-deps test-debian
	JOBS=$(JOBS) scripts/test-in-debian 13 $(DEBIAN13_DIR)

# Figures, not tests: the program as the one build makes it, beside the
# benchmark's own parts, measured on Xvfb.
bench:
	@scripts/install-deps bench
	$(call configure-in,$(BENCH_DIR),-DLESSON_BENCH=ON)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target bench
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_DIR)/bench/bench

install:
	@scripts/install-deps build
	$(call build-targets,loop-lesson gzipped_docs)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The package is made from the same build as make test checks.
package:
	@scripts/install-deps package
	$(call build-targets,loop-lesson gzipped_docs)
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -G DEB -B $(PACKAGE_DIR)
	lintian --fail-on error,warning $(PACKAGE_DIR)/loop-lesson_*.deb

# That package installed with apt on a fresh Debian 12 and on a fresh
# Debian 13, each bootstrapped into $(PACKAGE_DIR)/check-debian<release>.
package-check: package
	@scripts/install-deps package-check
	for release in $(PACKAGE_CHECK_RELEASES); do \
		scripts/check-package $(PACKAGE_DIR)/loop-lesson_*.deb $(PACKAGE_DIR)/check-debian$$release $$release || exit 1; \
	done

screenshots:
	@scripts/install-deps build
	$(call build-targets,screenshots)
	$(BUILD_DIR)/tools/screenshots docs

# The program for 64-bit Windows, cross-built with MinGW-w64 against a static
# Qt made from Debian's own qtbase source (built once, most of an hour, and
# kept in ~/.cache/loop-lesson): $(WINDOWS_DIR)/loop-lesson-<version>-win64.zip
# and its installer.
windows:
	@scripts/install-deps windows
	scripts/build-windows $(WINDOWS_DIR)

# That zip's program under Wine on Xvfb, used from outside for a whole run
# (the one build's tests labelled wine); leaves docs/window-windows.png.
windows-check: windows
	@scripts/install-deps windows-check
	$(call configure-in,$(BUILD_DIR),-DLESSON_WINDOWS_ZIP=$(abspath $(wildcard $(WINDOWS_DIR)/loop-lesson-*-win64.zip)))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tst_session_wine
	cd $(BUILD_DIR) && ctest --output-on-failure -L wine

# The program for the web, built with Debian 13's emscripten against a static
# Qt made from its own qtbase source (built once, kept in ~/.cache/loop-lesson;
# on Debian 12 both are built in a Debian 13 tree kept there too):
# $(WEB_DIR)/site (for any web server), its zip, and the lesson as one HTML file.
web:
	@scripts/install-deps web
	scripts/build-web $(WEB_DIR)

# That page in Chromium and Firefox ESR, headless, served on 127.0.0.1 and as
# one file from file://; leaves docs/window-web.png.
web-check: web
	@scripts/install-deps web-check
	$(call build-targets,screenshots)
	scripts/check-web $(WEB_DIR) $(BUILD_DIR)

clean:
	rm -rf --one-file-system $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(PACKAGE_DIR) $(WINDOWS_DIR) $(WEB_DIR) $(DEBIAN13_DIR)
