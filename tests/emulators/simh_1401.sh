#!/usr/bin/env bash
# A self-loading IBM 1401 program card, punched as a card picture, read back
# with --code 1401, boots in SIMH's i1401 and prints its line; the same
# picture read with --format cr11 is read column for column by SIMH's PDP-11
# CR11 card reader (a small PDP-11 program stores the reader's 12-bit column
# words, compared with the columns of the file).
#   simh_1401.sh BIN_DIR        (exit 77: SIMH not installed, skipped)
set -euo pipefail
bin=$1
for emulator in i1401 pdp11; do
  command -v "$emulator" > /dev/null || { echo "SKIP: $emulator (Debian package simh) not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 001 SWM 008,015   008 SWM 022,030   015 SWM 029,031 (word marks of the next
# instructions and of the message)   022 MCW 070,240 (the message to the print
# area)   029 W (print)   030 H   031-070 the message, with 12-0 ("?") and
# 11-0 ("!"), which the 029 code has not.
message='TESSARO READ THIS 1401 DECK?! 12-0 11-0 '
printf '%s\n' ",008015,022030,029031M0702402.${message}" > deck.txt

"$bin/tessaro-punch" card.bmp --dpi 100 --code 1401 --deck deck.txt > /dev/null
"$bin/tessaro-read" --columns 80 --code 1401 card.bmp > read.txt

cat > boot.sim <<'SIM'
attach cdr read.txt
attach lpt print.txt
boot cdr
quit
SIM
timeout 20 i1401 boot.sim > i1401.log 2>&1 < /dev/null || true
if ! grep -q 'HALT instruction' i1401.log; then
  echo "i1401 did not halt at the program's H:" >&2; cat i1401.log >&2; exit 1
fi
expected=${message% }
got=$(sed 's/ *$//' print.txt)
if [ "$got" != "$expected" ]; then
  echo "i1401 printed \"$got\", expected \"$expected\"" >&2; exit 1
fi
echo "i1401 printed: $got"

# The PDP-11 reads the card as column binary: 80 words of rows 12..9.
"$bin/tessaro-read" --format cr11 card.bmp > card.cbn
[ "$(stat -c %s card.cbn)" = 160 ] || { echo "card.cbn is not 160 bytes" >&2; exit 1; }
{
  echo 'set cr enabled'
  echo 'attach -b cr card.cbn'
  # MOV #2000,R1; MOV #80.,R2; MOV #1,@#CRS (GO); wait TSTB @#CRS / BPL;
  # MOV @#CRB1,(R1)+; SOB R2 back to the wait; HALT.
  address=1000
  for word in 012701 002000 012702 000120 012737 000001 177160 105737 177160 100375 \
              013721 177162 077206 000000; do
    echo "d $address $word"
    address=$(printf '%o' $((8#$address + 2)))
  done
  echo 'd pc 1000'
  echo 'go'
  echo 'ex 2000-2236'
  echo 'quit'
} > read.sim
timeout 20 pdp11 read.sim > pdp11.log 2>&1 < /dev/null || true
mapfile -t bytes < <(od -An -v -tu1 card.cbn | tr -s ' ' '\n' | grep -v '^$')
mapfile -t words < <(grep -E '^[0-7]+:' pdp11.log | awk '{print $2}')
[ "${#words[@]}" = 80 ] || { echo "the PDP-11 stored ${#words[@]} columns, not 80:" >&2; cat pdp11.log >&2; exit 1; }
for column in $(seq 0 79); do
  want=$(( bytes[2 * column] | (bytes[2 * column + 1] << 6) ))
  got=$(( 8#${words[column]} ))
  if [ "$want" != "$got" ]; then
    printf 'column %d: the CR11 read %04o, the card holds %04o\n' $((column + 1)) "$got" "$want" >&2
    exit 1
  fi
done
# Column 1 is "," (0-3-8) and column 31 "T" (0-3).
[ "${words[0]}" = 001102 ] && [ "${words[30]}" = 001100 ] || { echo "unexpected columns 1 and 31: ${words[0]} ${words[30]}" >&2; exit 1; }
echo "the PDP-11 CR11 read all 80 columns as punched"
