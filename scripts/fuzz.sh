#!/bin/sh
# Builds the fuzz targets (the "fuzz" preset: clang, libFuzzer, ASan, UBSan)
# and runs each for SECONDS (default 10), one after the other:
#   sh scripts/fuzz.sh            # about 10 s per target, as scripts/test.sh does
#   sh scripts/fuzz.sh 3600       # an hour each
#   FUZZ_TARGETS="bmp_read_fuzz" sh scripts/fuzz.sh 600   # only these
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what it
# learns in build/fuzz/corpus/<target>/; an input that breaks a target is saved
# as build/fuzz/artifacts/<target>-crash-... and the script fails. Prints the
# executions of every target.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-10}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

# The file targets write a small file per execution: memory is faster than disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=/dev/shm
    export TMPDIR
fi

targets="${FUZZ_TARGETS:-$(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|\.cpp$||')}"
mkdir -p build/fuzz/artifacts
failed=""
for t in $targets; do
    mkdir -p "build/fuzz/corpus/$t"
    log="build/fuzz/$t.log"
    # -timeout: an input that takes 25 s is a finding too.
    if "build/fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$PWD/build/fuzz/artifacts/$t-" "$PWD/build/fuzz/corpus/$t" "$PWD/fuzz/corpus/$t" \
        >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed="$failed $t"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    printf 'fuzz: %-26s %s, %s executions in %s s\n' "$t" "$status" "${runs:-?}" "$seconds"
done
if [ -n "$failed" ]; then
    echo "fuzz: failed:$failed (see build/fuzz/<target>.log and build/fuzz/artifacts/)" >&2
    exit 1
fi
