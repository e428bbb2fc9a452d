#!/usr/bin/env bash
# Compiler launcher of unity builds: unity-compile.sh <compiler command ...>.
# A merged source (Unity/unity_*.cxx) that does not compile as one translation unit - two of its
# files define the same file-local name - is compiled file by file instead, and the objects are
# joined into the one object the build expects, so a clash costs time and never breaks the build.
# Errors of a file of its own still fail the build, as without unity builds.
set -uo pipefail

source="" object="" depfile=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -c) source="${args[i + 1]}" ;;
    -o) object="${args[i + 1]}" ;;
    -MF) depfile="${args[i + 1]}" ;;
  esac
done
case "$source" in
  */Unity/unity_*.cxx | */Unity/unity_*.c) ;;
  *) exec "$@" ;;
esac

errors="$object.unity-errors"
if "$@" 2>"$errors"; then
  cat "$errors" >&2
  rm -f "$errors"
  exit 0
fi
first=$(grep -m1 'error:' "$errors")
rm -f "$errors"
echo "unity-compile: $(basename "$source") compiles file by file: ${first}" >&2

mapfile -t files < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$source")
parts=()
depfiles=()
for ((n = 0; n < ${#files[@]}; n++)); do
  part="$object.part$n.o"
  partdeps="$object.part$n.d"
  command=()
  for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
      -c) command+=(-c "${files[n]}"); i=$((i + 1)) ;;
      -o) command+=(-o "$part"); i=$((i + 1)) ;;
      -MF) command+=(-MF "$partdeps"); i=$((i + 1)) ;;
      *) command+=("${args[i]}") ;;
    esac
  done
  "${command[@]}" || exit 1
  parts+=("$part")
  depfiles+=("$partdeps")
done

ld -r -o "$object" "${parts[@]}" || exit 1
if [ -n "$depfile" ]; then
  # One rule for the object: every part's prerequisites.
  {
    printf '%s:' "$object"
    for d in "${depfiles[@]}"; do
      [ -f "$d" ] && sed -e '1s/^[^:]*://' -e 's/\\$//' "$d" | tr '\n' ' '
    done
    printf '\n'
  } >"$depfile"
fi
rm -f "${parts[@]}" "${depfiles[@]}"
