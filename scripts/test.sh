#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree build-test/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ -f build-test/CMakeCache.txt ] && ! grep -q "CMAKE_GENERATOR:INTERNAL=${generator[1]:-Unix Makefiles}" build-test/CMakeCache.txt; then
  rm -rf build-test
fi
cmake -S . -B build-test "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DGLIMMORA_SANITIZE=ON -DGLIMMORA_BENCH=OFF
cmake --build build-test -j "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export GLIMMORA_DISPLAY=null
cd build-test
# Every test runs once: a test that fails only sometimes has a fault to mend, not to repeat.
ctest --output-on-failure -j "$(nproc)" "$@"
