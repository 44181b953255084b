# shellcheck shell=bash
# Sourced by the test scripts, with name set to the script's own for its
# messages: makes $scratch, an absolute path to a directory of their own in
# TMPDIR (or /tmp), removed at exit, once it has taken a file of 64 KiB.
# Where it cannot, the script stops before any run, naming the directory,
# with 99, a harness error: a full or unwritable one would make every run
# blame the program.
where="${TMPDIR:-/tmp}${TMPDIR:+ (TMPDIR)}"
if ! scratch=$(mktemp -d 2>&1); then
    echo "${name:?}: cannot make a scratch directory in $where: ${scratch##*: }" >&2
    exit 99
fi
scratch=$(realpath "$scratch")
trap 'rm -rf "$scratch"' EXIT
if ! why=$(head -c 65536 /dev/zero 2>&1 >"$scratch/probe"); then
    echo "${name:?}: cannot write a scratch file in $where: ${why##*: }" >&2
    exit 99
fi
rm "$scratch/probe"
