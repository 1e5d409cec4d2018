# Thin wrapper over CMake: `make run` and `make test` on a fresh Debian 12.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
PACKAGE_DIR ?= build-package
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test build configure clean

all: build

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run:
	@scripts/install-deps run
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Project1
	@scripts/require-display
	$(BUILD_DIR)/src/Project1

test:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf --one-file-system $(BUILD_DIR) $(PACKAGE_DIR)

.PHONY: install package package-check screenshots

install:
	@scripts/install-deps build
	@$(MAKE) --no-print-directory configure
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
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screenshots
	$(BUILD_DIR)/tools/screenshots docs
