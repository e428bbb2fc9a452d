#!/usr/bin/env bash
# Links every program of the suite with link-time optimisation, where GCC compares the
# definitions of each type across all the code a program links: a name defined twice in
# different ways (a one-definition-rule violation) fails the check.
# Usage: scripts/check-odr.sh [build folder, default build-odr]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-odr}
flags="-O1 -g0 -flto=auto -Wodr -Wlto-type-mismatch -Werror=odr -Werror=lto-type-mismatch"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_SANITIZE=OFF -DGLIMMORA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="-O1 -g0 -flto=auto" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$(nproc)" --target KelvoViewer KelvoEditor KelvoUpgrader Huepicker OrbixShellExt \
  VeloraPhotoLauncher kelvoshow-player glimmora-reg glimmora-version glimmora_net glimmora_online glimmora_exif
echo "no type is defined twice in different ways in any program"
