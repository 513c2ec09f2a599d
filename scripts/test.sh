#!/bin/sh
# Builds everything and runs every test, in levels:
#   native:  the portable code's unit tests under AddressSanitizer and UBSan,
#            and the image tools;
#   fuzz:    every fuzz target for 10 s from a fixed seed (scripts/fuzz.sh);
#   windows: the same unit tests cross-built with MinGW-w64, the Windows unit
#            tests and the end-to-end tests of tarven.exe, all under Wine on a
#            private Xvfb display.
# Every level runs even when an earlier one fails; the time of each and a
# one-line summary are printed at the end, and the exit code is 0 only when
# every level passed.
# Installs the Debian packages it needs first (as root) when they are missing.
set -u
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh || exit 1

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
summary=""
passed=0
failed=0
status=0

# level NAME PRESET: configure, build and test one preset, and record the result.
level() {
    name=$1
    preset=$2
    start=$(date +%s)
    echo "== $name: build"
    if cmake --preset "$preset" >"$logs/$name.configure" 2>&1 &&
        cmake --build --preset "$preset" -j2; then
        echo "== $name: test"
        ctest --preset "$preset" -j2 2>&1 | tee "$logs/$name.ctest"
        # ctest's own closing line: "N% tests passed, F tests failed out of T".
        line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.ctest" | tail -n 1)
        total=$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')
        bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed.*/\1/')
        if [ -z "$line" ]; then
            total=0
            bad=1
        fi
    else
        cat "$logs/$name.configure"
        echo "== $name: the build failed"
        total=0
        bad=1
    fi
    good=$((total - bad))
    [ $good -lt 0 ] && good=0
    passed=$((passed + good))
    failed=$((failed + bad))
    [ "$bad" -eq 0 ] || status=1
    secs=$(($(date +%s) - start))
    summary="$summary$(printf '%-8s %4d passed, %d failed, %dm%02ds' "$name" "$good" "$bad" $((secs / 60)) $((secs % 60)))
"
}

# fuzz: each target of scripts/fuzz.sh counts as one test.
fuzz_level() {
    start=$(date +%s)
    echo "== fuzz"
    # A fixed seed: a finding of the test command shows again on the next run.
    FUZZ_SEED=1 sh scripts/fuzz.sh 10 2>&1 | tee "$logs/fuzz"
    good=$(grep -c '^fuzz: .* ok,' "$logs/fuzz")
    bad=$(grep -c '^fuzz: .* FAILED,' "$logs/fuzz")
    [ "$good" -gt 0 ] || bad=$((bad + 1))  # nothing ran: the build failed
    passed=$((passed + good))
    failed=$((failed + bad))
    [ "$bad" -eq 0 ] || status=1
    secs=$(($(date +%s) - start))
    summary="$summary$(printf '%-8s %4d passed, %d failed, %dm%02ds' fuzz "$good" "$bad" $((secs / 60)) $((secs % 60)))
"
}

all_start=$(date +%s)
level native native
fuzz_level
level windows windows
all=$(($(date +%s) - all_start))

echo
echo "== levels"
printf '%s' "$summary"
printf 'total time %dm%02ds\n' $((all / 60)) $((all % 60))
echo "summary: $passed passed, $failed failed"
exit $status
