#!/usr/bin/env bash
# An installed copy (cmake --install into a prefix of its own) reads the
# sample deck from another working directory, with the code table it finds in
# share/tessaro/ beside its bin/, and carries its README, copyright,
# changelog and compressed man pages.
#   installed_copy.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/tessaro-read bin/tessaro-import bin/tessaro-punch bin/tessaro-shard \
         share/tessaro/ibmkaart.tex share/tessaro/ibm026-commercial.tex \
         share/tessaro/ibm026-fortran.tex share/tessaro/ibm1401-simh.tex share/tessaro/samples/deck.bmp share/tessaro/tessaro-shards.sbatch \
         share/doc/tessaro/README.md share/doc/tessaro/copyright share/doc/tessaro/changelog.gz \
         share/man/man1/tessaro-read.1.gz share/man/man1/tessaro-import.1.gz \
         share/man/man1/tessaro-punch.1.gz share/man/man1/tessaro-shard.1.gz; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
gzip -t "$prefix/share/man/man1/tessaro-read.1.gz"
zcat "$prefix/share/man/man1/tessaro-read.1.gz" | grep -q -- 'files\\-from' ||
  { echo "tessaro-read.1 lacks --files-from" >&2; exit 1; }

# No code table in the working directory: the installed one must be found.
cd "$elsewhere"
"$prefix/bin/tessaro-read" "$prefix/share/tessaro/samples/deck.bmp" > got.txt
diff "$source/data/samples/deck.txt" got.txt

# The sample copied elsewhere is read too (the table is found by the program's
# place, not the scan's).
cp "$prefix/share/tessaro/samples/deck.bmp" .
"$prefix/bin/tessaro-read" --columns 80 deck.bmp > got80.txt
diff "$source/data/samples/deck.cards" got80.txt
echo "installed copy reads the sample deck"
