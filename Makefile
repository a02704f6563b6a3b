# The two commands of the README: `make run` and `make test` (and `make build`).
# Each installs what is missing on a fresh Debian machine, then builds with CMake.

# Everything the build and the test suite use: the end-to-end tests drive tmux and read cells with
# python3 and find the program with pgrep (procps); tools/check_man_page.sh runs groff; make
# tidy runs clang-tidy.
PACKAGES := cmake g++ make libncurses-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev tmux python3 procps clang-format clang-tidy groff-base
# The crash test on the real kernel kills the program with strace.
PACKAGES += strace
# The Bibles of --lookup and --add: the SWORD library and the King James module; the tests build
# Bibles of their own with the library's tools (osis2mod, imp2vs).
PACKAGES += pkg-config libsword-dev sword-text-kjv libsword-utils
# What `make deb` needs besides: dpkg-shlibdeps computes the package's dependencies, and CPack
# finds the binaries to give it with file.
DEB_PACKAGES := dpkg-dev file
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The end-to-end tests mostly wait for tmux: ctest runs three tests a CPU to keep the CPUs busy.
CTEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 )))

SOURCES = $(shell git ls-files '*.cc' '*.h' 2>/dev/null || find . -name '*.cc' -o -name '*.h')

.PHONY: setup build run test crash format bench tidy deb clean bible-check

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

# The program and its data files only; the test programs are built by `make test`.
build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

run: build
	./build/kolvandra

# The whole suite, once, in the sanitizer tree built with -Werror (CMakeLists.txt, Tests): the
# unit tests, fuzz replays and soak, and the end-to-end tests on the sanitized binary.
test: setup format
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLVANDRA_SANITIZE=ON -DKOLVANDRA_WERROR=ON \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	cmake --build build-asan -j $(JOBS) --target tests
	cd build-asan && ctest -j $(CTEST_JOBS) --output-on-failure

# The longer crash sweeps on the real kernel, over every operation that writes: killed by strace
# before each call of the whole run that can change a file, and every state a power loss may
# leave at each of those calls; each followed by a restart and the checks (make test runs the
# operations that change more than one file, killed at their own calls, and a sample of their
# power-loss states). Both sweeps run to their end, and each lists what failed.
crash: build
	status=0; \
	bash tests/e2e/crash_test.sh build/kolvandra --all || status=1; \
	bash tests/e2e/power_loss_test.sh build/kolvandra --all || status=1; \
	exit $$status

# Every source file as .clang-format lays it out.
format: setup
	@clang-format --dry-run -Werror $(SOURCES) && echo "clang-format: every file as .clang-format lays it out"

# The bugprone and performance checks of .clang-tidy over the program's own code, every folder
# of it and the headers it includes, a few files of a folder at a time (tools/tidy.py); make test
# runs it too, as a test of the sanitizer tree.
tidy: build
	cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	python3 tools/tidy.py build $(JOBS)

# What the benchmarks of bench/ need beyond the build: the terminal model of bench/keys.py and
# dialog to compare with, and diatheke for bench/lookup_bench.sh.
BENCH_PACKAGES := python3-pyte dialog diatheke

bench: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(BENCH_PACKAGES)"
	cmake --build build --target kolvandra_bench -j $(JOBS)
	mkdir -p build/bench
	gcc -O2 -o build/bench/refscan bench/refscan.c
	gcc -O2 -o build/bench/curses_echo bench/curses_echo.c -lncursesw

# Every verse of every Bible module installed (or of $$SWORD_PATH's) read as --lookup reads it and
# checked: per module the verses read, refused (the reasons counted) and faulty (bench/README.md
# has the figures of the Debian Bibles). Not part of make test, which reads Bibles of its own.
bible-check: build
	cmake --build build --target kolvandra_bible_check -j $(JOBS)
	./build/kolvandra_bible_check

# The Debian package, build/kolvandra_<version>_<arch>.deb, from the optimised build.
deb: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(DEB_PACKAGES)"
	cd build && cpack -G DEB

clean:
	rm -rf build build-asan

# Fuzz targets: `make fuzz` builds them for libFuzzer with clang in build-fuzz (the fuzzer's
# coverage with AddressSanitizer and UndefinedBehaviorSanitizer), runs each for FUZZ_TIME seconds
# (FUZZ_JOBS at a time) and merges what it found that is new into its corpus in
# tests/corpus/<target>. A finding stops the run with the input in build-fuzz/artifacts/<target>.
# `make test` replays each target's own corpus in the sanitizer tree.
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_TARGETS := prevdata current_file records history acknowledgement key_decoder utf8_typing \
                print_formatter numbers verse_lines fold_match references journal verse_words
FUZZ_TIME ?= 60
FUZZ_JOBS ?= 4

.PHONY: fuzz fuzz-setup fuzz-build fuzz-clean $(addprefix fuzz-,$(FUZZ_TARGETS))

fuzz-setup: setup
	@$(MAKE) --no-print-directory setup PACKAGES="$(FUZZ_PACKAGES)"

fuzz-build: fuzz-setup
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DKOLVANDRA_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz:
	$(MAKE) fuzz-build
	$(MAKE) -j $(FUZZ_JOBS) $(addprefix fuzz-,$(FUZZ_TARGETS))

# One target: new inputs go to a scratch directory first, and only those that add coverage are
# merged into the corpus, which stays small enough to replay in every test run.
$(addprefix fuzz-,$(FUZZ_TARGETS)): fuzz-%:
	@mkdir -p build-fuzz/found/$* build-fuzz/artifacts/$* tests/corpus/$*
	./build-fuzz/fuzz_$* -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=2048 \
	  -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$*/ \
	  build-fuzz/found/$* tests/corpus/$* 2>build-fuzz/fuzz_$*.log || \
	  { tail -n 40 build-fuzz/fuzz_$*.log; exit 1; }
	./build-fuzz/fuzz_$* -merge=1 tests/corpus/$* build-fuzz/found/$* 2>>build-fuzz/fuzz_$*.log
	@grep -h 'stat::number_of_executed_units' build-fuzz/fuzz_$*.log | tail -n 1 | \
	  sed 's/^stat::number_of_executed_units: */$*: executions /'

clean: fuzz-clean
fuzz-clean:
	rm -rf build-fuzz

# Soak: the whole program on SOAK_KEYS random keys from seed SOAK_SEED in the sanitizer tree,
# restarted whenever it ends, the data files checked after every menu function. `make test` runs
# a short soak in both trees.
SOAK_KEYS ?= 1000000
SOAK_SEED ?= 1

.PHONY: soak

soak: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLVANDRA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS) --target kolvandra_soak
	./build-asan/kolvandra_soak --keys $(SOAK_KEYS) --seed $(SOAK_SEED)
