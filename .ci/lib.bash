# shellcheck shell=bash
# Sourced by the CI scripts and tests/build-checks: how they report,
# install what they need, and the checks that more than one of them
# applies. Each check fails the run through fail, never by a status a
# caller could test and drop: under set -e, a function called in a
# condition (if f, f || g) runs with set -e off, which shellcheck's
# check-set-e-suppressed reports in these scripts.

# A command substitution fails as its command does.
shopt -s inherit_errexit

# The line the program prints, without its line feed: the tests' own
# definition.
line=$(<"$(dirname "${BASH_SOURCE[0]}")/../tests/expected-line")

# When CI started: the scripts it calls count from there too.
: "${CI_START:=$EPOCHSECONDS}"
export CI_START

# The step under way, which a failure's line names; the scripts a step
# calls start with it.
: "${CI_STEP:=}"
export CI_STEP

# Where the steps run, when not on this machine ("Debian 13: "), before
# each step's name.
: "${CI_PLACE:=}"

# step WHAT: starts a step, saying when; where a run is contained, its
# outer shell learns the step too, for the line of an interrupt.
step() {
    CI_STEP=$CI_PLACE$*
    echo
    echo "ci: $CI_STEP (at $((EPOCHSECONDS - CI_START)) s)"
    if [[ -n ${CI_STEP_FILE:-} ]]; then
        printf '%s\n' "$CI_STEP" >"$CI_STEP_FILE"
    fi
}

# fail WHY: ends the run.
fail() {
    echo "ci: FAILED: ${CI_STEP:+$CI_STEP: }$*" >&2
    exit 1
}

# Any other command that fails ends the run through set -e; this names it.
# Only the script's own shell says so, once, not each subshell the failure
# left on its way out; a script that fail ended has said why already, and
# the line that follows, its caller's, names the step and the command.
set -E
# ci_failed STATUS LINE COMMAND: the ERR trap's line.
ci_failed() {
    if ((BASHPID == $$)); then
        echo "ci: FAILED: ${CI_STEP:-before the first step}: $3 exited $1 (${BASH_SOURCE[1]:-$0}, line $2)" >&2
    fi
}
trap 'ci_failed $? $LINENO "$BASH_COMMAND"' ERR

# contain ARG...: called first by each CI script that may be run on its
# own. The script runs again, with ARG..., in a session of its own and,
# as root, in PID and mount namespaces of its own, with TMPDIR a fresh
# directory; this shell stays outside, waits for it, and exits as it
# did, saying `ci: passed` only then. Nothing the script starts can
# outlive it, nor can a mount it makes be seen outside: when the
# namespace's first process ends, the kernel ends every other process in
# it, and the mounts go with the last of them. It ends when this shell
# ends, SIGKILL included (setpriv's --pdeathsig, unshare's --kill-child).
# On SIGINT, SIGTERM or SIGHUP this shell says so, naming the step under
# way, ends the script, and exits 128 + the signal's number. TMPDIR goes
# on every way out but SIGKILL. Without root there are no namespaces: the
# script's session is ended, and what started a session of its own
# outlives it. Within a contained run, contain does nothing.
contain() {
    if [[ -n ${CI_CONTAINED:-} ]]; then
        return
    fi
    local runner=(setsid setpriv --pdeathsig KILL) status=0
    # The scripts that call it start at the top of the tree.
    local script=$PWD/.ci/${0##*/}
    [[ -f $script ]] || fail "$0 runs from the top of the tree"
    if (($(id -u) == 0)); then
        runner+=(unshare --pid --fork --kill-child --mount --propagation private --mount-proc)
    fi
    CI_TMP=$(mktemp -d)
    # As /tmp is: the checks run some tools as nobody.
    chmod 1777 "$CI_TMP"
    trap 'contained_end' EXIT
    CI_STEP_FILE=$CI_TMP/.ci-step
    : >"$CI_STEP_FILE"
    export CI_CONTAINED=1 CI_STEP_FILE TMPDIR=$CI_TMP
    jobs_limited
    "${runner[@]}" "$BASH" "$script" "$@" </dev/null &
    contained=$!
    trap 'contained_interrupted INT 2' INT
    trap 'contained_interrupted TERM 15' TERM
    trap 'contained_interrupted HUP 1' HUP
    wait "$contained" || status=$?
    contained=
    if ((status == 0)); then
        echo
        echo "ci: passed in $((EPOCHSECONDS - CI_START)) s"
    elif ((status > 128)) && kill -l "$status" >/dev/null 2>&1; then
        echo "ci: FAILED: $(contained_step)ended by SIG$(kill -l "$status")" >&2
    fi
    exit "$status"
}

# jobs_limited: no more compilers, analysers or tests at once than
# CI_JOBS, by default the processors this process may run on (nproc
# honours the affinity mask, as taskset sets it; Meson's test runner and
# dpkg count the machine's): meson test is told by MESON_TESTTHREADS,
# dpkg-buildpackage and sbuild by DEB_BUILD_OPTIONS, Ninja by
# ninja_limited.
jobs_limited() {
    : "${CI_JOBS:=$(nproc)}"
    [[ $CI_JOBS =~ ^[1-9][0-9]*$ ]] || fail "CI_JOBS=$CI_JOBS: give how many jobs may run at once, a number"
    DEB_BUILD_OPTIONS="parallel=$CI_JOBS${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
    export CI_JOBS DEB_BUILD_OPTIONS MESON_TESTTHREADS=$CI_JOBS
}

# ninja_limited DIR: Ninja, which runs one job more than the mask allows
# processors, and as many again on a machine of more, is given CI_JOBS
# by a ninja of DIR's, first on PATH, for meson's every call of it.
ninja_limited() {
    local ninja
    ninja=$(command -v ninja) || fail "no ninja on PATH"
    mkdir -p "$1"
    # shellcheck disable=SC2016 # for the wrapper's sh to expand
    printf '#!/bin/sh\nexec %q -j %d "$@"\n' "$ninja" "$CI_JOBS" >"$1/ninja"
    chmod 755 "$1/ninja"
    export PATH=$1:$PATH
    echo "ci: $CI_JOBS jobs at once"
}

# contained_step: the contained run's step, as a failure's line names it.
contained_step() {
    local step
    step=$(cat "$CI_STEP_FILE" 2>/dev/null || true)
    echo "${step:+$step: }"
}

# contained_interrupted NAME NUMBER: the contained run, interrupted by
# SIGNAME, is ended, and with it this shell.
contained_interrupted() {
    trap '' INT TERM HUP
    # First, so that the line is the run's last; on a line of its own,
    # whatever the run was writing.
    contained_kill 2>/dev/null
    printf '\nci: FAILED: %sinterrupted by SIG%s\n' "$(contained_step)" "$1" >&2
    exit $((128 + $2))
}

# contained_kill: the contained run ends, all of it, before this returns.
contained_kill() {
    local first tries=0
    # A bare return, in a trap, would return the status before the trap.
    if [[ -z ${contained:-} ]]; then
        return 0
    fi
    if (($(id -u) == 0)); then
        # The namespace's first process: once it is a zombie, or gone,
        # every other process in the namespace has ended.
        first=$(pgrep -P "$contained" || true)
        kill -KILL "$contained" 2>/dev/null || true
        while [[ -n $first ]] && ((tries++ < 100)) &&
            [[ $(sed 's/.*) \(.\).*/\1/' "/proc/$first/stat" 2>/dev/null || echo Z) != Z ]]; do
            sleep 0.1
        done
    else
        kill -KILL -- "-$contained" 2>/dev/null || true
    fi
    wait "$contained" 2>/dev/null || true
    contained=
}

# contained_end: on the way out, uninterrupted, TMPDIR goes. Its removal
# crosses no mount point, though none of the run's can be seen here.
contained_end() {
    trap '' INT TERM HUP
    contained_kill
    rm -rf --one-file-system "$CI_TMP"
}

# indented SECTION PATTERN: README.md's indented lines, in the section
# whose heading is SECTION, that match PATTERN, unindented.
indented() {
    awk -v section="## $1" -v pattern="$2" '
        /^## / { inside = $0 == section }
        inside && sub(/^    /, "") && $0 ~ pattern { print }' README.md
}

# readme_packages: the Debian packages of README.md's install line.
readme_packages() {
    local packages
    packages=$(indented "Quick start" '^apt-get update && apt-get install .*# Debian$' |
        sed -e 's/^apt-get update && apt-get install //' -e 's/ *#.*//')
    [[ -n $packages ]] || fail "README.md gives no Debian install line in its quick start"
    echo "$packages"
}

# readme_tool_packages: the checks' tools as README.md installs them;
# meson.build must find each.
readme_tool_packages() {
    local packages
    packages=$(indented "Quick start" '^apt-get install ' | sed 's/^apt-get install //')
    [[ -n $packages ]] || fail "README.md does not say how to install the checks' tools"
    echo "$packages"
}

# The tests of each suite, which a build with every check must run.
# shellcheck disable=SC2034 # for the scripts that source this
{
    unit=(list_tests)
    process=(process_tests "process_tests close failure" "process_tests terminal"
        "process_tests closed descriptor" "process_tests full device")
    memcheck=(memcheck)
    outofmemory=(outofmemory)
    # The suite build's, named so as build names a directory in the scripts.
    build_checks=(linked "pie g++" "pie clang++" static-pie-refused flags-reach "setup-refused g++"
        "setup-refused clang++" news-heading page-footer subproject installs gtest-missing
        seccomp-missing missing-tools-named bench-figures)
}

# quick_start TREE SCRATCH: in TREE, a fresh clone, README.md's quick
# start: its first command must end printing the line, from a static
# program; then its test command, on the same build with warnings as
# errors and every check required, and the analysers; each suite's tests
# required by name.
quick_start() {
    local tree=$1 out=$2/quick-start.out quick file files lint
    step "the README's quick start, in a fresh clone"
    readme_commands
    (cd "$tree" && eval "${quick[0]}") >"$out" 2>&1 || fail "${quick[0]}: $(cat "$out")"
    ended_printing_line "$out"
    linked "$tree/build/wordlist" static
    meson configure "$tree/build" -Dwerror=true -Dchecks=enabled
    (cd "$tree" && eval "${quick[1]} --print-errorlogs")
    lint=(cppcheck clang-format mandoc groff shellcheck examples "steps listed" "dependencies declared" "scripts listed")
    files=$(cd "$tree" && git ls-files '*.cpp' 2>&1) || fail "git cannot list the sources of $tree: $files"
    [[ -n $files ]] || fail "git lists no C++ source in $tree"
    while read -r file; do
        lint+=("clang-tidy $file")
    done <<<"$files"
    require_tests "$tree/build" "${unit[@]}" "${process[@]}" "${memcheck[@]}" "${outofmemory[@]}"
    valgrind_setup "$tree/build"
    # The analysers, which run only when asked.
    meson test -C "$tree/build" --print-errorlogs --suite lint
    require_tests "$tree/build" "${lint[@]}"
}

# readme_commands: README.md's quick start's two commands, in quick: the
# one that builds and runs the program, and the test command, which must
# be the one CI runs.
readme_commands() {
    mapfile -t quick < <(indented "Quick start" '^meson setup build && ')
    ((${#quick[@]} == 2)) || fail "README.md's quick start does not give its two commands: ${quick[*]}"
    [[ ${quick[1]} == 'meson setup build && meson test -C build' ]] ||
        fail "README.md's test command is not what CI runs: ${quick[1]}"
}

# ended_printing_line OUT: OUT, the output of the quick start's first
# command, ends with the program's line.
ended_printing_line() {
    [[ $(tail -n 1 "$1") == "$line" ]] ||
        fail "the quick start's command did not end printing the line: $(tail -n 3 "$1")"
}

# prints_line PROGRAM: the program prints the line and exits 0.
prints_line() {
    local out status=0
    out=$("$1") || status=$?
    [[ $out == "$line" && $status == 0 ]] ||
        fail "$1 does not print the line: it printed '$out' and exited $status"
}

# machine_is BINARY MACHINE: its ELF header names MACHINE, in readelf's
# words, as the executable's.
machine_is() {
    local machine
    machine=$(readelf -h "$1" | sed -n 's/^ *Machine: *//p')
    [[ $machine == "$2" ]] || fail "$1 is not for $2: its ELF header says '$machine'"
}

# packager_path DIR: DIR, made to be a PATH of the tools that the build and
# the tests without the checks need, and nothing else.
packager_path() {
    path_of "$1" meson ninja c++ ld as ar rm pkg-config sh python3
}

# installed PACKAGE: the Debian package is installed (for any
# architecture: dpkg gives one line each).
installed() {
    dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed
}

# dpkg_finished: dpkg has no run left unfinished, as an interrupted
# install leaves it, which every later apt-get would refuse; as root, it
# is finished, saying so.
dpkg_finished() {
    local audit out
    audit=$(dpkg --audit 2>&1) || fail "dpkg --audit: $audit"
    if [[ -z $audit ]]; then
        return 0
    fi
    (($(id -u) == 0)) || fail "dpkg was left unfinished, as an interrupted install leaves it; as root, run dpkg --configure -a: $audit"
    echo "ci: dpkg was left unfinished, as an interrupted install leaves it: dpkg --configure -a"
    mkdir -p /run/lock
    out=$( (flock -w "$CI_LOCK_WAIT" 9 && DEBIAN_FRONTEND=noninteractive dpkg --configure -a) 9>"$ci_apt_lock" \
        </dev/null 2>&1) || fail "dpkg --configure -a failed: $out"
    audit=$(dpkg --audit 2>&1) || fail "dpkg --audit: $audit"
    [[ -z $audit ]] || fail "dpkg --configure -a left dpkg unfinished: $audit"
}

# install PACKAGE...: installs those of the Debian packages not installed;
# each must then be installed, whatever apt-get's status said.
install() {
    local package missing=() left=()
    dpkg_finished
    for package; do
        # shellcheck disable=SC2310 # a predicate: its one pipeline is its answer
        installed "$package" || missing+=("$package")
    done
    if ((${#missing[@]} == 0)); then
        return
    fi
    echo "ci: installing ${missing[*]}"
    if [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null; then
        fail "cannot install ${missing[*]}: that needs root and apt-get; install them by hand"
    fi
    # Another CI run on this machine may be installing too: one at a time,
    # waiting for the other, and for any other user of dpkg's lock.
    local status=0
    mkdir -p /run/lock
    (
        flock -w "$CI_LOCK_WAIT" 9 || exit 3
        apt-get update -q -o DPkg::Lock::Timeout="$CI_LOCK_WAIT" &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout="$CI_LOCK_WAIT" \
                "${missing[@]}"
    ) 9>"$ci_apt_lock" </dev/null || status=$?
    if ((status == 3)); then
        fail "could not install ${missing[*]}: another CI run held $ci_apt_lock for more than $CI_LOCK_WAIT s"
    elif ((status != 0)); then
        fail "could not install ${missing[*]}: apt-get exited $status"
    fi
    for package in "${missing[@]}"; do
        # shellcheck disable=SC2310 # a predicate: its one pipeline is its answer
        installed "$package" || left+=("$package")
    done
    ((${#left[@]} == 0)) || fail "apt-get exited 0, but ${left[*]} not installed: dpkg says $(dpkg --audit 2>&1 | head -n 5)"
}

# add_architecture ARCH: dpkg takes packages of ARCH too, under the lock
# install takes.
add_architecture() {
    if dpkg --print-foreign-architectures | grep -qx "$1"; then
        return
    fi
    mkdir -p /run/lock
    (flock -w "$CI_LOCK_WAIT" 9 && dpkg --add-architecture "$1") 9>"$ci_apt_lock" ||
        fail "could not add the architecture $1 to dpkg's"
}

# CI's runs take apt and dpkg one at a time, by this lock, which stays, as
# lock files in /run/lock do.
ci_apt_lock=/run/lock/wordlist-ci-apt
# How long CI waits for apt's and dpkg's locks, in seconds.
: "${CI_LOCK_WAIT:=900}"
[[ $CI_LOCK_WAIT =~ ^[0-9]+$ ]] || fail "CI_LOCK_WAIT=$CI_LOCK_WAIT: give the seconds to wait for apt's lock, a number"

# debian_mirror: the first Debian mirror in the machine's apt sources,
# deb822 or one-line.
debian_mirror() {
    local mirror
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    if [[ -z $mirror ]]; then
        mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' \
            /etc/apt/sources.list 2>/dev/null || true)
    fi
    [[ -n $mirror ]] || fail "no mirror in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list"
    echo "$mirror"
}

# debian_root RELEASE TARGET MIRROR LOG OPTION...: mmdebstrap makes a
# root (a directory, or a tarball for a TARGET named .tar) of RELEASE
# from MIRROR, with those options, logging to LOG. A snapshot mirror's
# testing and unstable have Release files past their Valid-Until date,
# which apt refuses: only then, saying so, it is made again with that
# date not checked.
debian_root() {
    local release=$1 target=$2 mirror=$3 log=$4 status=0 expired
    shift 4
    mmdebstrap "$@" "$release" "$target" "$mirror" >"$log" 2>&1 || status=$?
    expired=$(grep -m 1 -o 'Release file for .* is expired ([^)]*)' "$log" || true)
    if ((status != 0)) && [[ -n $expired ]]; then
        echo "ci: $release: the mirror's $expired, as a snapshot's is: made again with Acquire::Check-Valid-Until false"
        rm -rf --one-file-system "$target"
        status=0
        mmdebstrap --aptopt='Acquire::Check-Valid-Until "false"' "$@" "$release" "$target" "$mirror" >"$log" 2>&1 ||
            status=$?
    fi
    ((status == 0)) || mmdebstrap_failed "$status" "$log"
}

# mmdebstrap_failed STATUS LOG: fails with the first error mmdebstrap
# logged, the cause of those after it (an unreachable mirror's, say),
# else its log's last line.
mmdebstrap_failed() {
    local why
    why=$(grep -m 1 -E '^E: ' "$2" || true)
    [[ -n $why ]] || why=$(grep -v '^[[:space:]]*$' "$2" | tail -n 1 || true)
    fail "mmdebstrap exited $1: ${why:-it wrote nothing}"
}

# quiet COMMAND...: COMMAND, its output kept back unless it fails: then
# its last lines, where Meson, Ninja and the compilers say why, come
# before the line that ends the run.
quiet() {
    local out status=0
    out=$(mktemp)
    "$@" >"$out" 2>&1 || status=$?
    if ((status != 0)); then
        tail -n 40 "$out" >&2
        rm -f "$out"
        fail "$* exited $status"
    fi
    rm -f "$out"
}

# quoted WORD: WORD in single quotes, as sh reads it and as Meson splits a
# command line given as one string (--wrapper, CXX: by Python's shlex).
quoted() {
    local q="'"
    printf "'%s'" "${1//$q/$q\\$q$q}"
}

# path_of DIR COMMAND...: DIR, made to be a PATH that holds those commands
# and nothing else.
path_of() {
    local dir=$1 command
    shift
    mkdir -p "$dir"
    for command; do
        ln -s "$(command -v "$command")" "$dir/$command"
    done
}

# copy_tracked TREE DEST: the files git tracks in TREE, as they are in its
# work tree, edits included, copied into DEST, which is made. Where git
# will not read TREE (another user's, say), its own reason ends the run:
# in a pipeline, its status would be the last tar's.
copy_tracked() {
    local list out status=0
    list=$(mktemp)
    if ! out=$(git -C "$1" ls-files -z 2>&1 >"$list"); then
        rm -f "$list"
        fail "git cannot list the files tracked in $1: ${out#fatal: }"
    fi
    mkdir -p "$2"
    tar -C "$1" --null -T "$list" -cf - | tar -xf - -C "$2" || status=$?
    rm -f "$list"
    ((status == 0)) || fail "tar could not copy the files tracked in $1 into $2"
}

# results DIR [SETUP]: each test of the last meson test in DIR, or of the
# last under the test setup SETUP (meson test --setup SETUP, whose log is
# its own), as "RESULT NAME", its name without the project and suite Meson
# puts before it: "PROJECT:SUITE / NAME" up to Meson 1.7, "SUITE -
# PROJECT:NAME" in 1.12.
# With --suites, "RESULT NAME<tab>SUITE+SUITE...", the suites it is in.
results() {
    local suites=no
    if [[ $1 == --suites ]]; then
        suites=yes
        shift
    fi
    local log=$1/meson-logs/testlog${2:+-${2//:/_}}.json
    [[ -f $log ]] || fail "$1 holds no log of a meson test${2:+ --setup $2}"
    python3 -c '
import json, re, sys
for line in open(sys.argv[1]):
    test = json.loads(line)
    name = test["name"]
    later = re.fullmatch(r"(\S+) - [^: ]+:(.*)", name)
    if later and " / " not in name:
        suites, name = later.group(1), later.group(2)
    else:
        suites, _, name = name.rpartition(" / ")
        suites = suites.split(":", 1)[-1]
    print(test["result"], name + ("\t" + suites if sys.argv[2] == "yes" else ""))' \
        "$log" "$suites"
}

# require_tests [--setup SETUP] DIR NAME...: the last meson test in DIR
# (under SETUP) ran a test, strictly (WORDLIST_TESTS_STRICT=1 in each
# test's environment, as its log records it), skipped nothing, and ran
# each test named, one or more, with success: a suite cannot lose a
# test, nor a test or a case turn into a skip, unseen.
require_tests() {
    local setup="" under="" got name loose log line suite
    if [[ $1 == --setup ]]; then
        setup=$2 under=" under --setup $2"
        shift 2
    fi
    local dir=$1
    shift
    (($# > 0)) || fail "require_tests $dir: name the tests it requires"
    log=$dir/meson-logs/testlog${setup:+-${setup//:/_}}.json
    # meson test, finding no test to run, writes no log at all.
    [[ -f $log ]] || fail "the last meson test${setup:+ --setup $setup} in $dir ran no test: it left no log"
    got=$(results --suites "$dir" "$setup")
    [[ -n $got ]] || fail "the last meson test${setup:+ --setup $setup} in $dir ran no test"
    # Loose, a binary some of whose cases were skipped passes.
    loose=$(python3 -c '
import json, sys
for line in open(sys.argv[1]):
    test = json.loads(line)
    if test.get("env", {}).get("WORDLIST_TESTS_STRICT") != "1":
        print(test["name"])' "$log")
    [[ -z $loose ]] || fail "tests in $dir ran without WORDLIST_TESTS_STRICT=1, where a case skipped passes:" "${loose//$'\n'/, }"
    if grep -v '^OK ' <<<"$got"; then
        fail "tests did not pass$under in $dir, or were skipped"
    fi
    for name; do
        # Its name whole, and its suites as +SUITE+SUITE+.
        line=$(awk -F '\t' -v want="OK $name" '$1 == want { print "+" $2 "+"; exit }' <<<"$got")
        [[ -n $line ]] || fail "the test '$name' did not run$under in $dir"
        # A test of a suite listed above is in that suite, where a run of
        # the suite finds it.
        for suite in unit process memcheck outofmemory build_checks; do
            local -n listed=$suite
            if printf '%s\n' "${listed[@]}" | grep -qxF -- "$name"; then
                [[ $suite != build_checks ]] || suite=build
                [[ $line == *+"$suite"+* ]] ||
                    fail "the test '$name' ran$under in $dir, but not in the suite $suite: in $(tr -s + ' ' <<<"$line" | xargs)"
            fi
            unset -n listed
        done
    done
}

# valgrind_setup DIR: meson test --setup valgrind in DIR, a build with
# every check: the test binaries under valgrind, each test of unit and
# process run, with success, and nothing else (the setup leaves out the
# suites that are not the test binaries). Where the setup is left out, in
# a sanitized build or clang++'s with a valgrind before 3.20, which cannot
# read its DWARF 5, it must fail by its one test, 'valgrind left out',
# saying why.
valgrind_setup() {
    local dir=$1 sanitized cxx defines version why="" got said
    # b_sanitize is a string up to Meson 1.7 ("none", "address,undefined"),
    # a list from 1.8.
    sanitized=$(meson introspect --buildoptions "$dir" | python3 -c '
import json, sys
value = next(o["value"] for o in json.load(sys.stdin) if o["name"] == "b_sanitize")
names = value if isinstance(value, list) else value.split(",")
print("yes" if any(name not in ("none", "") for name in names) else "no")')
    mapfile -d '' -t cxx < <(meson introspect --targets "$dir" | python3 -c '
import json, sys
targets = json.load(sys.stdin)
sys.stdout.write("\0".join(next(s["compiler"] for t in targets for s in t["target_sources"] if s["language"] == "cpp")))')
    defines=$("${cxx[@]}" -dM -E -x c++ /dev/null)
    version=$(valgrind --version)
    version=${version#valgrind-}
    if [[ $sanitized == yes ]]; then
        why="a sanitized program cannot run under valgrind"
    elif [[ $defines == *'#define __clang__ '* &&
        $(printf '%s\n' "$version" 3.20 | sort -V | head -n 1) != 3.20 ]]; then
        why="valgrind $version cannot read the DWARF 5 that clang++ writes for the test binaries"
    fi
    # A run that stops before its first test writes no log.
    rm -f "$dir/meson-logs/testlog-valgrind.json" "$dir/meson-logs/testlog-valgrind.txt"
    if [[ -n $why ]]; then
        if meson test -C "$dir" --setup valgrind >/dev/null 2>&1; then
            fail "meson test --setup valgrind passed, where it is left out ($why), in $dir"
        fi
        got=$(results "$dir" valgrind)
        [[ $got == "FAIL valgrind left out" ]] ||
            fail "meson test --setup valgrind ran other than 'valgrind left out', failing, in $dir: ${got//$'\n'/, }"
        said=$(grep -F -m 1 'meson test --setup valgrind runs no test under valgrind in this build: ' \
            "$dir/meson-logs/testlog-valgrind.txt" || true)
        [[ $said == *"$why"* ]] || fail "meson test --setup valgrind failed without saying why ($why) in $dir"
        echo "ci: left out, as it should be: meson test --setup valgrind: $why"
        return
    fi
    meson test -C "$dir" --print-errorlogs --setup valgrind
    require_tests --setup valgrind "$dir" "${unit[@]}" "${process[@]}"
    got=$(results "$dir" valgrind | sort)
    [[ $got == "$(printf 'OK %s\n' "${unit[@]}" "${process[@]}" | sort)" ]] ||
        fail "meson test --setup valgrind ran other tests than the test binaries' in $dir: ${got//$'\n'/, }"
}

# left_out DIR SUITE...: those suites, run only when asked, are left out
# of the build in DIR, as its setup says: asked for, each fails by its one
# test, 'SUITE left out', rather than passing having run nothing.
left_out() {
    local dir=$1 suite asked=() names=() got
    shift
    for suite; do
        asked+=(--suite "$suite")
        names+=("$suite left out")
    done
    if meson test -C "$dir" --no-rebuild "${asked[@]}" >/dev/null 2>&1; then
        fail "meson test ${asked[*]} passed in $dir, where those suites are left out"
    fi
    got=$(results "$dir" | sort)
    [[ $got == "$(printf 'FAIL %s\n' "${names[@]}" | sort)" ]] ||
        fail "in $dir, ${asked[*]} ran other than ${names[*]}, each failing: $got"
    echo "ci: left out, as they should be: $*"
}

# linked BINARY static|dynamic: the executable is linked so.
linked() {
    local interp
    interp=$(readelf -l "$1" | grep -c 'Requesting program interpreter' || true)
    case $2 in
    static) ((interp == 0)) || fail "$1 is dynamically linked, not static: $(file -b "$1")" ;;
    dynamic) ((interp == 1)) || fail "$1 is statically linked, not dynamic: $(file -b "$1")" ;;
    *) fail "linked: static or dynamic, not '$2'" ;;
    esac
}
