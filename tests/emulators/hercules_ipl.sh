#!/usr/bin/env bash
# A System/370 program of three binary cards, punched as card pictures and
# read back with --format ebcdic, IPLs in Hercules from its 3505 card reader
# and prints its line on the 1403.
#   card 1  IPL: PSW (BC mode, start at X'400'), two chained READ CCWs that
#           load cards 2 and 3 at X'400' and X'450'
#   card 2  MVC to the CAW, SIO to the 1403 at X'00E', LPSW of a disabled
#           wait; then the WRITE CCW (X'09', the line at X'450'), the CAW and
#           the wait PSW
#   card 3  the line, in EBCDIC
#   hercules_ipl.sh BIN_DIR     (exit 77: Hercules not installed, skipped)
set -euo pipefail
bin=$1
command -v hercules > /dev/null || { echo "SKIP: hercules (Debian package) not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Hex bytes, padded with EBCDIC blanks (X'40') to one card.
card() {
  local hex=$1
  while [ ${#hex} -lt 160 ]; do hex+=40; done
  printf '%s' "$hex" | sed 's/../\\x&/g' | xargs -0 printf '%b'
}
line='HELLO FROM THREE CARDS READ BY TESSARO'
{
  card 0000000000000400''0200040060000050''0200045020000050
  card D20300480418''9C00000E''82000420''0000''0900045020000050''00000410''00000000''0002000000000000
  printf '%-80s' "$line" | iconv -f ASCII -t IBM037
} > deck.ebc
[ "$(stat -c %s deck.ebc)" = 240 ] || { echo "deck.ebc is not 3 cards" >&2; exit 1; }

"$bin/tessaro-punch" cards.bmp --dpi 100 --deck deck.ebc --deck-format ebcdic > /dev/null
status=0
"$bin/tessaro-read" --format ebcdic cards.bmp > read.ebc 2> read.err || status=$?
[ "$status" = 0 ] || { echo "tessaro-read ended with $status:" >&2; cat read.err >&2; exit 1; }
cmp deck.ebc read.ebc || { echo "the deck read back differs from the deck punched" >&2; exit 1; }

cat > hercules.cnf <<'CNF'
CPUSERIAL 000001
CPUMODEL  3090
MAINSIZE  2
NUMCPU    1
ARCHMODE  S/370
000C 3505 read.ebc ebcdic
000E 1403 print.txt
CNF
printf 'ipl 00c\npause 2\nquit\n' > hercules.rc
HERCULES_RC=hercules.rc timeout 60 hercules -d -f hercules.cnf > hercules.log 2>&1 < /dev/null || true
if ! grep -q 'Disabled wait state' hercules.log; then
  echo "the program did not reach its wait state:" >&2; grep -v '^HHCHD' hercules.log >&2; exit 1
fi
got=$(tr -d '\r\f' < print.txt | sed 's/ *$//' | grep -v '^$' || true)
if [ "$got" != "$line" ]; then
  echo "the 1403 printed \"$got\", expected \"$line\"" >&2; exit 1
fi
echo "Hercules printed: $got"
