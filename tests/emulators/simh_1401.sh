#!/usr/bin/env bash
# A twelve-card IBM 1401 program deck, punched as card pictures, read back
# with --columns 80 --code 1401, boots in SIMH's i1401 and prints its two
# lines; the same pictures read with --format cr11 are read column for column
# by SIMH's PDP-11 CR11 card reader (a small PDP-11 program stores the
# reader's 12-bit column words, compared with the columns of the file).
#   simh_1401.sh BIN_DIR        (exit 77: SIMH not installed, skipped)
set -euo pipefail
bin=$1
for emulator in i1401 pdp11; do
  command -v "$emulator" > /dev/null || { echo "SKIP: $emulator (Debian package simh) not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A twelve-card program deck in the 1401's one-field-a-card loader format.
# Card 1 (loaded by the boot, word mark at 001): 001 SW 008,012; 008 R 001.
# Cards 2-11: 001 LCA xxx,yyy (columns 12..xxx with the word mark at 012, to
# storage ending at yyy); 008 R 001. Card 12: CS 080 (the read area) and
# branch to 400. The program at 400 clears the print area, prints the two
# messages loaded at 601-636 and 651-686 and halts. Columns 73-80 hold the
# deck's name and sequence. The second message has 12-0 ("?") and 11-0
# ("!"), which the 029 code has not.
line1='TESSARO READ THIS TWELVE CARD DECK  '
line2='AND PRINTED TWO LINES: 12-0 ? 11-0 !'
card() { printf '%-72s%s\n' "$1" "$2"; }
{
  card ',0080121001' TSRDK001
  card "L0476361001$line1" TSRDK002
  card "L0476861001$line2" TSRDK003
  card 'L0154031001/332' TSRDK004      # 400 CS 332
  card 'L0154071001/299' TSRDK005      # 404 CS 299
  card 'L0184141001M636236' TSRDK006   # 408 MCW 636,236
  card 'L01241510012' TSRDK007         # 415 W
  card 'L0184221001M686236' TSRDK008   # 416 MCW 686,236
  card 'L01242310012' TSRDK009         # 423 W
  card 'L0124241001.' TSRDK010         # 424 H
  card 'L0124251001N' TSRDK011         # 425 NOP (ends the H)
  card '/400080' TSRDK012
} > deck.txt
cards=12

"$bin/tessaro-punch" deck.bmp --dpi 100 --code 1401 --deck deck.txt > /dev/null
status=0
"$bin/tessaro-read" --columns 80 --code 1401 deck.bmp > read.txt 2> read.err || status=$?
[ "$status" = 0 ] || { echo "tessaro-read ended with $status:" >&2; cat read.err >&2; exit 1; }
if ! cmp -s deck.txt read.txt; then
  echo "the deck read back differs from the deck punched:" >&2; diff deck.txt read.txt >&2 || true; exit 1
fi

cat > boot.sim <<'SIM'
attach cdr read.txt
attach lpt print.txt
boot cdr
quit
SIM
timeout 20 i1401 boot.sim > i1401.log 2>&1 < /dev/null || true
if ! grep -q 'HALT instruction, IS: 425' i1401.log; then
  echo "i1401 did not halt at the program's H:" >&2; cat i1401.log >&2; exit 1
fi
expected=$(printf '%s\n%s\n' "$line1" "$line2" | sed 's/ *$//')
got=$(sed 's/ *$//' print.txt)
if [ "$got" != "$expected" ]; then
  printf 'i1401 printed:\n%s\nexpected:\n%s\n' "$got" "$expected" >&2; exit 1
fi
printf 'i1401 printed:\n%s\n' "$got"

# The PDP-11 reads the deck as column binary: per card 80 words of rows 12..9.
"$bin/tessaro-read" --format cr11 deck.bmp > deck.cbn
[ "$(stat -c %s deck.cbn)" = $((cards * 160)) ] || { echo "deck.cbn is not $cards cards of 160 bytes" >&2; exit 1; }
{
  echo 'set cr enabled'
  echo 'attach -b cr deck.cbn'
  # 1000 MOV #2000,R1; MOV #12.,R3
  # 1010 MOV #80.,R2; MOV #1,@#CRS (READ)
  # 1022 TSTB @#CRS; BPL 1022 (column ready); MOV @#CRB1,(R1)+; SOB R2,1022
  # 1036 BIT #40000,@#CRS; BEQ 1036 (card done); SOB R3,1010; HALT
  address=1000
  for word in 012701 002000 012703 000014 \
              012702 000120 012737 000001 177160 \
              105737 177160 100375 013721 177162 077206 \
              032737 040000 177160 001774 077320 000000; do
    echo "d $address $word"
    address=$(printf '%o' $((8#$address + 2)))
  done
  echo 'd pc 1000'
  echo 'go'
  printf 'ex 2000-%o\n' $((8#2000 + cards * 160 - 2))
  echo 'quit'
} > read.sim
timeout 20 pdp11 read.sim > pdp11.log 2>&1 < /dev/null || true
mapfile -t bytes < <(od -An -v -tu1 deck.cbn | tr -s ' ' '\n' | grep -v '^$')
mapfile -t words < <(grep -E '^[0-7]+:' pdp11.log | awk '{print $2}')
[ "${#words[@]}" = $((cards * 80)) ] || { echo "the PDP-11 stored ${#words[@]} columns, not $((cards * 80)):" >&2; cat pdp11.log >&2; exit 1; }
for column in $(seq 0 $((cards * 80 - 1))); do
  want=$(( bytes[2 * column] | (bytes[2 * column + 1] << 6) ))
  got=$(( 8#${words[column]} ))
  if [ "$want" != "$got" ]; then
    printf 'card %d column %d: the CR11 read %04o, the file holds %04o\n' $((column / 80 + 1)) $((column % 80 + 1)) "$got" "$want" >&2
    exit 1
  fi
done
# Card 1 column 1 is "," (0-3-8); card 2 column 1 "L" (11-3), column 12 "T" (0-3).
[ "${words[0]}" = 001102 ] && [ "${words[80]}" = 002100 ] && [ "${words[91]}" = 001100 ] ||
  { echo "unexpected columns: ${words[0]} ${words[80]} ${words[91]}" >&2; exit 1; }
echo "the PDP-11 CR11 read all $cards cards' 80 columns as punched"
