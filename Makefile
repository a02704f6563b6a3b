# The two commands of the README: `make run` and `make test` (and `make build`).
# Each installs what is missing on a fresh Debian machine, then builds with CMake.

PACKAGES := cmake g++ make libncurses-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev tmux clang-format groff-base
# What `make deb` needs besides: dpkg-shlibdeps computes the package's dependencies, and CPack
# finds the binaries to give it with file.
DEB_PACKAGES := dpkg-dev file
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

SOURCES = $(shell git ls-files '*.cc' '*.h' 2>/dev/null || find . -name '*.cc' -o -name '*.h')

.PHONY: setup build run test format bench tidy deb clean

setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

run: build
	./build/kolvandra

test: build format
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLVANDRA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build && ctest -j $(JOBS) --output-on-failure
	cd build-asan && ctest -j $(JOBS) --output-on-failure

# Every source file as .clang-format lays it out.
format: setup
	@clang-format --dry-run -Werror $(SOURCES) && echo "clang-format: every file as .clang-format lays it out"

# The bugprone and performance checks of .clang-tidy over the program's own code.
tidy: build
	cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	clang-tidy -p build --quiet $(filter-out tests/% bench/%,$(filter %.cc,$(SOURCES)))

# What the benchmarks of bench/ need beyond the build: the terminal model of bench/keys.py and
# dialog to compare with.
BENCH_PACKAGES := python3-pyte dialog

bench: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(BENCH_PACKAGES)"
	cmake --build build --target kolvandra_bench -j $(JOBS)
	mkdir -p build/bench
	gcc -O2 -o build/bench/refscan bench/refscan.c
	gcc -O2 -o build/bench/curses_echo bench/curses_echo.c -lncursesw

# The Debian package, build/kolvandra_<version>_<arch>.deb, from the optimised build.
deb: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(DEB_PACKAGES)"
	cd build && cpack -G DEB

clean:
	rm -rf build build-asan
