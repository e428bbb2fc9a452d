#!/bin/bash
# Times the imaging paths against libjpeg-turbo's djpeg and tjbench and vipsthumbnail, like with
# like: whole process against whole process (our photo_tool doing the peer's job, start-up
# included, writing its output), or in process against in process (tjbench). Rows print our
# first call or run beside the median.
#
# Corpus, made here by photo_tool: COUNT camera-like 12 MP JPEGs (4:2:0, quality about 92, EXIF
# with orientation 1, 6 or 8 and a 160 x 120 preview), one such 24 MP JPEG, and a 24 MP 4:4:4
# one (the heavy case: three full-size planes). The folder rows use the 12 MP folder; the open
# rows the 24 MP files; the single-file rows one 12 MP and the 24 MP files.
#
# Algorithms: every decode is libjpeg-turbo's (ISLOW IDCT, fancy upsampling) on both sides; the
# thumbnails and the fitted open resample with a tent filter widened to the scale (triangle).
#
# Each row runs RUNS rounds of ours and then theirs, so that both meet the same load, and prints our
# first run, our median, their median and the median of the rounds' ratios; the machine's load
# (1-minute average) ends each row.
# LOAD=N runs N busy loops beside the bench (started and stopped by it), a fixed background load
# on top of whatever else the machine runs.
#
# Usage: bench/imaging-vs-peers.sh [build folder]   (RelWithDebInfo, -DGLIMMORA_BENCH=ON,
#        targets photo_tool); COUNT=500 RUNS=5 KEEP=dir (reuse a corpus) LOAD=8 to change.
set -eu
export LC_NUMERIC=C
[ -n "${EPOCHREALTIME:-}" ] || { echo "run it with bash (it times with the shell's own clock)" >&2; exit 1; }
build=${1:-build}
tool=$build/bin/photo_tool
[ -x "$tool" ] || { echo "no $tool: build the target photo_tool with -DGLIMMORA_BENCH=ON" >&2; exit 1; }
for t in djpeg tjbench vipsthumbnail bc; do
  command -v $t >/dev/null || { echo "missing $t (libjpeg-turbo-progs, libvips-tools, bc)" >&2; exit 1; }
done
count=${COUNT:-500}
runs=${RUNS:-5}
cores=$(nproc)
dir=${KEEP:-$(mktemp -d)}
busy=
cleanup() {
  for p in $busy; do kill "$p" 2>/dev/null || :; done
  [ -n "${KEEP:-}" ] || rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
mkdir -p "$dir"

if [ ! -f "$dir/w24.jpg" ]; then
  "$tool" corpus "$dir/folder" "$count" 4000 3000 420
  "$tool" make "$dir/p24.jpg" 6000 4000 420 1 7
  "$tool" make "$dir/w24.jpg" 6000 4000 444 1 9
fi
p12=$(ls "$dir"/folder/*.jpg | head -1)
echo "corpus: $count x $(du -sh "$dir/folder" | cut -f1) in the folder, 12 MP $(du -h "$p12" | cut -f1)," \
     "24 MP 4:2:0 $(du -h "$dir/p24.jpg" | cut -f1), 24 MP 4:4:4 $(du -h "$dir/w24.jpg" | cut -f1); $cores cores"
i=0
while [ $i -lt "${LOAD:-0}" ]; do
  sh -c 'while :; do :; done' &
  busy="$busy $!"
  i=$((i + 1))
done
[ -z "$busy" ] || { echo "background load: ${LOAD} busy loops"; sleep 2; }
echo "load before: $(uptime | sed 's/.*load/load/')"

# Whole-process wall time of a command, seconds. The clock is the shell's own: a `date` process
# on each side would land its start-up inside the measured time (several ms on a loaded machine).
wall() { s=$EPOCHREALTIME; "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; e=$EPOCHREALTIME; echo "$e - $s" | bc -l; }
# The median of numbers, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# First and median wall time over $runs runs of a command, after running $prep before each.
walls() { # prep command...
  prep=$1; shift; first=; all=; i=0
  while [ $i -lt $runs ]; do
    eval "$prep"
    t=$(wall "$@")
    [ -n "$first" ] || first=$t
    all="$all $t"
    i=$((i + 1))
  done
  echo "$first $(printf '%s\n' $all | median)"
}
# tjbench's decode time (seconds per picture) at a scale, in process: its quiet line gives the
# picture's width and height and the decode speed in megapixels (of the whole picture) a second.
tj() { # file scale
  tjbench "$1" -scale "$2" -benchtime 1 -warmup 0.5 -quiet -nowrite 2>/dev/null \
    | awk '$NF ~ /^[0-9.]+$/ && $5 ~ /^[0-9]+$/ { t = $5 * $6 / ($NF * 1000000) } END { print t }'
}
# $runs rounds of ours, then theirs, so that both meet the same load: prints our first, our
# median, their median and the median of the rounds' ratios. Ours prints "first seconds", theirs
# seconds.
pair() { # ours-command theirs-command (evaluated)
  i=0; first=; os=; ts=; rs=
  while [ $i -lt $runs ]; do
    o=$(eval "$1"); t=$(eval "$2")
    [ -n "$o" ] && [ -n "$t" ] || { echo "failed: $1 / $2" >&2; exit 1; }
    [ -n "$first" ] || first=${o% *}
    os="$os ${o#* }"; ts="$ts $t"; rs="$rs $(echo "${o#* } / $t" | bc -l)"
    i=$((i + 1))
  done
  echo "$first $(printf '%s\n' $os | median) $(printf '%s\n' $ts | median) $(printf '%s\n' $rs | median)"
}
# A whole process's wall time as ours prints it (first and the same).
twice() { t=$(wall "$@") && echo "$t $t"; }
ms() { echo "$1 * 1000" | bc -l; }
load() { cut -d' ' -f1 /proc/loadavg; }
row() { # name ours-first ours-median theirs-median ratio goal
  printf '%-46s %9.1f %9.1f %9.1f %6.2f   %-7s %s\n' "$1" "$(ms "$2")" "$(ms "$3")" "$(ms "$4")" "$5" "$6" "$(load)"
}
printf '%-46s %9s %9s %9s %6s   %-7s %s\n' "row (ms)" "1st" "ours" "theirs" "ratio" "goal" "load"

# Folder of 12 MP photos into the thumbnail cache, all cores, whole processes.
ls "$dir"/folder/*.jpg > "$dir/list"
per=$(( (count + cores - 1) / cores ))
mkdir -p "$dir/vips"
cold() { rm -rf "$dir/cache"; twice "$tool" thumbs "$dir/folder" "$dir/cache" "$cores" "$@"; }
floor() { wall sh -c "xargs -P $cores -n 1 djpeg -scale 1/8 -outfile /dev/null < '$dir/list'"; }
vips() { wall sh -c "VIPS_CONCURRENCY=1 xargs -P $cores -n $per vipsthumbnail -s 340 -o '$dir/vips/%s.jpg' < '$dir/list'"; }
set -- $(pair cold floor)
cold=$2
row "folder cold, 340+100 into cache / djpeg 1/8" "$@" "<= 1.1"
set -- $(pair cold vips)
row "folder cold / vipsthumbnail -s 340" "$@" "<= 0.6"
set -- $(pair "cold 1" floor)
row "folder cold, embedded previews / djpeg 1/8" "$@" "-"
# Warm after cold, each round: the cold run leaves the cache the next round's warm one reads.
cold >/dev/null
warm() { twice "$tool" thumbs "$dir/folder" "$dir/cache" "$cores"; }
coldOnly() { o=$(cold) && echo "${o#* }"; }
set -- $(pair warm coldOnly)
warm=$2
row "folder warm reopen / folder cold" "$@" "<= 0.05"
# What the warm reopen cannot go below: starting a process that links the bitmap objects.
set -- $(walls ":" "$tool" noop)
start=$2
row "  process start-up alone / folder cold" "$1" "$2" "$cold" "$(echo "$2 / $cold" | bc -l)" "-"
row "  warm reopen less start-up / cold less it" "0" "$(echo "$warm - $start" | bc -l)" "$(echo "$cold - $start" | bc -l)" \
  "$(echo "($warm - $start) / ($cold - $start)" | bc -l)" "-"

# Open for display fitted to 1000 x 729, in process (the median of 3 opens a round), against
# tjbench at the scale chosen.
for f in p24 w24; do
  set -- $(pair "'$tool' open '$dir/$f.jpg' 1000 729 3" "tj '$dir/$f.jpg' 1/4")
  row "open $f fitted 1000x729 / tjbench 1/4" "$@" "<= 1.1"
  for mode in warm cold; do
    set -- $("$tool" open-peak "$dir/$f.jpg" 1000 729 $mode)
    [ $mode = warm ] && name="peak MB of that open / fitted + scaled $4" goal="<= 1.2" \
      || name="  the same, first open in the process" goal="-"
    printf '%-46s %9s %9.1f %9.1f %6.2f   %-7s %s\n' "$name" "" \
      "$(echo "$1 / 1048576" | bc -l)" "$(echo "($2 + $3) / 1048576" | bc -l)" "$(echo "$1 / ($2 + $3)" | bc -l)" "$goal" "$(load)"
  done
done

# Single files.
for f in "$p12" "$dir/p24.jpg" "$dir/w24.jpg"; do
  name=$(basename "$f" .jpg)
  set -- $(pair "'$tool' decode '$f' 3" "tj '$f' 1/1")
  row "$name full decode / tjbench 1/1" "$@" "-"
  set -- $(pair "'$tool' thumb340 '$f' 3" "tj '$f' 1/8")
  row "$name thumbnail 340 / tjbench 1/8" "$@" "-"
  set -- $("$tool" thumb-embedded "$f" "$runs")
  printf '%-46s %9.1f %9.1f %9s %6s   %-7s %s\n' "$name embedded preview (no peer)" "$(ms "$1")" "$(ms "$2")" "-" "-" "-" "$(load)"
  set -- $(pair "twice '$tool' scaled-ppm '$f' 8 '$dir/o.ppm'" "wall djpeg -scale 1/8 -outfile '$dir/o.ppm' '$f'")
  row "$name 1/8 to PPM, process / djpeg process" "$@" "-"
done
echo "load after: $(uptime | sed 's/.*load/load/')"
