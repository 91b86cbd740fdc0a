# Sourced by the shell tests of the programs: `bin` is the programs' folder
# (the first argument, made absolute), the test runs in a scratch folder of
# its own that is removed at the end, and fail ends it with a message.
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
