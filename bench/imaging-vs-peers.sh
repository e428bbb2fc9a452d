#!/bin/sh
# Times the imaging kit against djpeg, vipsthumbnail and GraphicsMagick on generated 12 MP and
# 24 MP JPEGs and prints our time over theirs (below 1 means we are faster).
# Usage: bench/imaging-vs-peers.sh [build folder]   (a Release build with imaging_time)
set -eu
build=${1:-build-rel}
tool=$build/bin/imaging_time
[ -x "$tool" ] || { echo "no $tool: build the target imaging_time in a Release build first" >&2; exit 1; }
for t in djpeg vipsthumbnail gm; do
  command -v $t >/dev/null || { echo "missing $t (libjpeg-turbo-progs, libvips-tools, graphicsmagick)" >&2; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-5}

# Best wall time in seconds of a command over $runs runs.
best() {
  b=
  i=0
  while [ $i -lt $runs ]; do
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    i=$((i + 1))
  done
  echo "$b"
}

# Our side, timed inside the process (without start-up), against the peer's whole run.
row() { # name ours theirs goal
  printf '%-34s %9.1f ms %9.1f ms %7.2f   %s\n' "$1" "$(echo "$2 * 1000" | bc -l)" "$(echo "$3 * 1000" | bc -l)" \
    "$(echo "$2 / $3" | bc -l)" "$4"
}

"$tool" make "$dir/p12.jpg" 4000 3000
"$tool" make "$dir/p24.jpg" 6000 4000
# Our times exclude process start-up, the peers' include it (a few milliseconds).
printf '%-34s %12s %12s %7s   %s\n' "work" "ours" "theirs" "ratio" "goal"
for mp in 12 24; do
  f=$dir/p$mp.jpg
  ours=$("$tool" thumb-embedded "$f" $runs)
  theirs=$(best djpeg -scale 1/8 -outfile "$dir/o.ppm" "$f")
  row "${mp} MP embedded thumbnail / djpeg 1/8" "$ours" "$theirs" "<= 1.3"
  for box in 340 100; do
    ours=$("$tool" thumb$box "$f" $runs)
    theirs=$(best djpeg -scale 1/8 -outfile "$dir/o.ppm" "$f")
    row "${mp} MP thumbnail $box / djpeg 1/8" "$ours" "$theirs" "<= 1.3"
    theirs=$(best vipsthumbnail "$f" -s $box -o "$dir/v.ppm")
    row "${mp} MP thumbnail $box / vipsthumbnail" "$ours" "$theirs" "-"
  done
  ours=$("$tool" decode "$f" $runs)
  theirs=$(best djpeg -outfile "$dir/o.ppm" "$f")
  row "${mp} MP full decode / djpeg" "$ours" "$theirs" "<= 1.1"
done

f=$dir/p24.jpg
# GraphicsMagick reads its own input: take its decode-only time off so only the operation
# is compared.
gmread=$(best gm convert "$f" "$dir/g.mpc")
cmp() { # name our-op gm-args...
  name=$1; op=$2; shift 2
  ours=$("$tool" "$op" "$f" $runs)
  total=$(best gm convert "$f" "$@" "$dir/g.mpc")
  theirs=$(echo "$total - $gmread" | bc -l)
  # An operation lost in the noise of the decode cannot be compared this way.
  if [ "$(echo "$theirs <= $gmread / 10" | bc -l)" = 1 ]; then
    printf '%-34s %9.1f ms %12s %7s   %s\n' "$name" "$(echo "$ours * 1000" | bc -l)" "(noise)" "-" "< 1"
    return
  fi
  row "$name" "$ours" "$theirs" "< 1"
}
cmp "24 MP resample to 1000x729 / gm" resample -filter Box -resize '1000x729!'
cmp "24 MP blur / gm" blur -blur 0x5
cmp "24 MP sharpen / gm" sharpen -sharpen 0x1
cmp "24 MP saturation / gm" saturation -modulate 100,150
