#!/bin/sh
# Builds the fuzz targets (the "fuzz" preset: clang, libFuzzer, ASan, UBSan)
# and runs each for SECONDS (default 10), FUZZ_JOBS (default 2) at a time:
#   sh scripts/fuzz.sh            # about 10 s per target, as scripts/test.sh does
#   sh scripts/fuzz.sh 3600       # an hour each
#   FUZZ_TARGETS="bmp_read_fuzz" sh scripts/fuzz.sh 600   # only these
#   FUZZ_SEED=1 sh scripts/fuzz.sh   # the mutations in a fixed order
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
jobs="${FUZZ_JOBS:-2}"
mkdir -p build/fuzz/artifacts

# run_target T: fuzzes one target and prints its line; its status in build/fuzz/T.status.
run_target() {
    t=$1
    mkdir -p "build/fuzz/corpus/$t"
    log="build/fuzz/$t.log"
    # -timeout: an input that takes 25 s is a finding too. FUZZ_SEED fixes the
    # order of the mutations, so that the test command repeats its runs.
    if "build/fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        ${FUZZ_SEED:+-seed="$FUZZ_SEED"} \
        -artifact_prefix="$PWD/build/fuzz/artifacts/$t-" "$PWD/build/fuzz/corpus/$t" "$PWD/fuzz/corpus/$t" \
        >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
    fi
    echo "$status" >"build/fuzz/$t.status"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    printf 'fuzz: %-26s %s, %s executions in %s s\n' "$t" "$status" "${runs:-?}" "$seconds"
}

# FUZZ_JOBS targets at a time (default 2: one per core here).
running=0
for t in $targets; do
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

failed=""
for t in $targets; do
    [ "$(cat "build/fuzz/$t.status" 2>/dev/null)" = ok ] || failed="$failed $t"
done
if [ -n "$failed" ]; then
    echo "fuzz: failed:$failed (see build/fuzz/<target>.log and build/fuzz/artifacts/)" >&2
    exit 1
fi
