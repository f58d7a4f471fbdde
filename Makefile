# Everything on a fresh Debian machine:  make run  |  make test
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer (in its own build folder).

SHELL := /bin/bash
JOBS ?= $(shell nproc)
SANITIZE ?= 0
BUILD_TYPE ?= RelWithDebInfo

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build/sanitize
CMAKE_FLAGS += -DKALVORY_SANITIZE=ON
BUILD_TYPE := Debug
else
BUILD_DIR ?= build/default
endif

# Debian packages that building, running and testing need.
DEB_PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-serialport-dev \
	libgtest-dev libgmock-dev libbenchmark-dev libgsf-1-dev libglib2.0-dev libical-dev \
	python3 python3-olefile python3-icalendar python3-dateutil tzdata locales xvfb xauth fonts-dejavu-core \
	desktop-file-utils appstream dpkg-dev file lintian \
	fonts-liberation2 poppler-utils qtkeychain-qt6-dev radicale dbus openssl

# Only the fuzz targets need clang and its fuzzer runtime.
FUZZ_PACKAGES := clang libclang-rt-dev

# The whole-process benchmark (bench/whole_process.sh) times with hyperfine and GNU time.
BENCH_PACKAGES := hyperfine time

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo -E)

.PHONY: all deps configure build run test bench fuzz reliability clean format package package-check

all: build

deps:
	@missing=$$(for p in $(DEB_PACKAGES) $(EXTRA_PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    export DEBIAN_FRONTEND=noninteractive; \
	    $(SUDO) apt-get -o DPkg::Lock::Timeout=600 update -q && $(SUDO) apt-get -o DPkg::Lock::Timeout=600 install -y -q $$missing; \
	else echo "All build packages are installed."; fi

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The build tree's share folder (the default sounds) joins the data path.
run: build
	XDG_DATA_DIRS="$(CURDIR)/$(BUILD_DIR)/share:$${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
	    $(BUILD_DIR)/src/app/kalvory $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: EXTRA_PACKAGES := $(BENCH_PACKAGES)
bench: CMAKE_FLAGS += -DKALVORY_BUILD_BENCH=ON
bench: BUILD_DIR := build/bench
bench: BUILD_TYPE := Release
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

fuzz: EXTRA_PACKAGES := $(FUZZ_PACKAGES)
fuzz: CMAKE_FLAGS += -DKALVORY_BUILD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKALVORY_BUILD_TESTS=OFF
fuzz: BUILD_DIR := build/fuzz
fuzz: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The reliability campaign, not part of `make test` (README, "Reliability"): kills of the save
# path, parallel writers, special and huge inputs, file-system faults and every fuzz target.
# RELIABILITY_ARGS passes options to reliability/run.py, e.g. --fuzz-seconds 3600.
reliability:
	$(MAKE) build JOBS=$(JOBS)
	$(MAKE) fuzz JOBS=$(JOBS)
	KALVORY_BUILD="$(CURDIR)/$(BUILD_DIR)" /usr/bin/python3 reliability/run.py $(RELIABILITY_ARGS)

# The Debian package kalvory_<version>_<arch>.deb in build/package/package, built with
# Debian's hardening flags; package-check also runs lintian over it (errors fail).
package: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORY_BUILD_TESTS=OFF
	cmake --build build/package -j $(JOBS)
	rm -f build/package/package/*.deb
	cd build/package && cpack -G DEB

package-check: package
	lintian --fail-on error build/package/package/kalvory_*.deb

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
