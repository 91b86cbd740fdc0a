#!/usr/bin/env bash
# What tessaro-read makes of the pictures the import takes, to compare two
# builds byte for byte: for every picture its --json output, its standard
# error and its exit status, one file each under OUT/. The pictures are the
# real cards (tests/data/real-cards), the sample deck (data/samples), the
# scenes import_bench writes, and cards the punch renders in grey and colour
# as PNG and JPEG at 100 to 600 dpi. The pictures are made once into
# INPUTS (kept when it exists, so that two builds read the same files).
#   import_outputs.sh BIN_DIR INPUTS OUT
#   diff -r OUT_BEFORE OUT_AFTER   # nothing: the same results
set -euo pipefail
bin=$(cd "$1" && pwd)
inputs=$2
out=$3
source=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -d "$inputs" ]; then
  mkdir -p "$inputs/renders" "$inputs/scenes"
  cp "$source"/tests/data/real-cards/*.png "$source"/tests/data/real-cards/*.jpg "$inputs/"
  cp "$source"/data/samples/*.bmp "$inputs/"
  # The scenes import_bench writes (one run is enough: only the files are kept).
  "$bin/import_bench" 1 "$inputs/scenes" > "$inputs/import_bench.txt"
  text1="HELLO, WORLD 0123456789 +-*/=()"
  text2="THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1972"
  i=0
  for dpi in 100 150 200 300 400 600; do
    for look in "--grey" "--colour" "--grey --backlit" "--grey --white-ground" "--grey --white-lid"; do
      for format in png jpeg; do
        i=$((i + 1))
        name=$(printf '%03d-%s-%s-%s' "$i" "$dpi" "$(echo "$look" | tr -d ' -')" "$format")
        # shellcheck disable=SC2086
        "$bin/tessaro-punch" --text "$text1" --text "$text2" --dpi "$dpi" $look \
          --blur 0.8 --noise 6 --rotate 1.5 --rotate=-0.7 --seed "$i" --format "$format" \
          "$inputs/renders/$name.$format" > /dev/null
      done
    done
    # An A4 page of three cards, one of them its front, and a file without a resolution.
    i=$((i + 1))
    "$bin/tessaro-punch" --text "$text1" --text "$text2" --text "A4 PAGE $dpi" --dpi "$dpi" \
      --grey --blur 0.8 --noise 6 --page 210x297 --format jpeg \
      "$inputs/renders/$(printf '%03d' $i)-$dpi-a4.jpeg" > /dev/null
    i=$((i + 1))
    "$bin/tessaro-punch" --text "$text1" --dpi "$dpi" --grey --no-resolution --format png \
      "$inputs/renders/$(printf '%03d' $i)-$dpi-nores.png" > /dev/null
    i=$((i + 1))
    "$bin/tessaro-punch" --text "$text2" --dpi "$dpi" --colour --front --printed --format png \
      "$inputs/renders/$(printf '%03d' $i)-$dpi-front.png" > /dev/null
  done
fi

mkdir -p "$out"
cd "$inputs"
find . -type f ! -name import_bench.txt | sort | while read -r file; do
  key=$(echo "${file#./}" | tr '/' '_')
  status=0
  "$bin/tessaro-read" --json --no-progress --code-table "$source/data/ibmkaart.tex" "$file" > "$out/$key.json" 2> "$out/$key.err" ||
    status=$?
  echo "$status" > "$out/$key.status"
done
echo "$(find . -type f ! -name import_bench.txt | wc -l) pictures read into $out"
