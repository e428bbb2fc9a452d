#!/usr/bin/env bash
# Installs what is missing, builds the release tree build/ and starts KelvoViewer on PATH (a
# photo or a folder, taken from the folder you run this in), or on your Pictures folder.
# With --editor first, starts KelvoEditor on the photos that follow instead.
set -euo pipefail
caller="$PWD"
program=KelvoViewer
if [ "${1:-}" = "--editor" ]; then
  program=KelvoEditor
  shift
fi
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/install-deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ -f build/CMakeCache.txt ] && ! grep -q "CMAKE_GENERATOR:INTERNAL=${generator[1]:-Unix Makefiles}" build/CMakeCache.txt; then
  rm -rf build
fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_TESTS=OFF
cmake --build build -j "$(nproc)"

# What an installer writes on Windows: where the programs are, and their language.
key='HKLM\SOFTWARE\Tessaly Corporation\Glimmora'
build/bin/glimmora-reg set-sz "$key" InstallDir "$PWD/build/bin"
build/bin/glimmora-reg set-sz "$key" "Install Language" 1042

if [ "$program" = KelvoViewer ] && [ $# -eq 0 ]; then
  pictures="$(xdg-user-dir PICTURES 2>/dev/null || true)"
  if [ -z "$pictures" ] || [ "$pictures" = "$HOME" ] || [ ! -d "$pictures" ]; then
    pictures="$HOME/Pictures"
  fi
  if [ -d "$pictures" ]; then
    set -- "$pictures"
  fi
fi

if [ -x "build/bin/$program" ]; then
  # Started from the caller's folder, so that a relative PATH means what the caller meant.
  cd "$caller"
  exec "$root/build/bin/$program" "$@"
fi
echo "$program is not built yet. Programs in build/bin:"
ls -1 build/bin 2>/dev/null || true
