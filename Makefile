# Thin wrapper over CMake: `make run` and `make test` on a fresh Debian 12,
# and the other goals the README lists.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
BENCH_DIR ?= build-bench
PACKAGE_DIR ?= build-package
WINDOWS_DIR ?= build-windows
BUILD_TYPE ?= RelWithDebInfo
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test test-sanitize bench build configure clean
.PHONY: install package package-check screenshots windows windows-check

all: build

# Goals other than the tests build without them: the tests need packages
# (X client headers, valgrind) that only the test goals install.
TESTING ?= ON

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=$(TESTING)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run:
	@scripts/install-deps run
	@$(MAKE) --no-print-directory configure TESTING=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Project1
	@scripts/require-display
	$(BUILD_DIR)/src/Project1

test:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory build TESTING=ON
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole suite again, built under AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build directory.
test-sanitize:
	@scripts/install-deps test
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLESSON_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

# Figures, not tests: a Release build in its own directory, measured on Xvfb.
bench:
	@scripts/install-deps bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DLESSON_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_DIR)/bench/bench

install:
	@scripts/install-deps build
	@$(MAKE) --no-print-directory configure TESTING=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Project1
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package:
	@scripts/install-deps package
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(PACKAGE_DIR) -j $(JOBS) --target Project1
	cd $(PACKAGE_DIR) && cpack -G DEB

package-check: package
	@scripts/install-deps package-check
	scripts/check-package $(PACKAGE_DIR)/loop-lesson_*.deb $(PACKAGE_DIR)/check

screenshots:
	@scripts/install-deps build
	@$(MAKE) --no-print-directory configure TESTING=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screenshots
	$(BUILD_DIR)/tools/screenshots docs

# The program for 64-bit Windows, cross-built with MinGW-w64 against a static
# Qt made from Debian's own qtbase source (built once, most of an hour, and
# kept in ~/.cache/loop-lesson): $(WINDOWS_DIR)/loop-lesson-<version>-win64.zip
# and its installer.
windows:
	@scripts/install-deps windows
	scripts/build-windows $(WINDOWS_DIR)

# That zip's program under Wine on Xvfb, used from outside for a whole run;
# leaves docs/window-windows.png.
windows-check: windows
	@scripts/install-deps windows-check
	@$(MAKE) --no-print-directory configure TESTING=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tst_session_wine
	scripts/check-windows $(WINDOWS_DIR)/loop-lesson-*-win64.zip \
		$(BUILD_DIR)/tests/tst_session_wine docs/window-windows.png

clean:
	rm -rf --one-file-system $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(PACKAGE_DIR) $(WINDOWS_DIR)
