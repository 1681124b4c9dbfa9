#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one for a bounded time,
# all of them in parallel, starting from the small corpus kept in fuzz/corpus/.
#
#   scripts/fuzz.sh                 each target 5 minutes
#   scripts/fuzz.sh --time 600      each target 10 minutes
#   scripts/fuzz.sh --brief         each target 10 seconds (part of scripts/test.sh)
#   scripts/fuzz.sh reorder lcd     only the targets named
#
# New inputs found on the way go to build-fuzz/corpus/, never into the repository; a finding
# is written to build-fuzz/findings/ and the script fails, printing how to replay it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=300
targets=()
while (($#)); do
    case "$1" in
        --brief) seconds=10 ;;
        --time) seconds="$2"; shift ;;
        -h | --help) sed -n '2,11p' "$0"; exit 0 ;;
        -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1") ;;
    esac
    shift
done
((${#targets[@]})) || targets=(reorder segments lcd pattern_list remap text_io font glyphs)

bash scripts/setup.sh
build=${DISPCODE_FUZZ_BUILD:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDISPCODE_BUILD_FUZZ=ON -DDISPCODE_BUILD_APP=OFF -DBUILD_TESTING=OFF -DDISPCODE_WERROR=ON \
    >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    dict=()
    [[ "$t" == reorder || "$t" == pattern_list ]] && dict=(-dict=fuzz/patterns.dict)
    [[ "$t" == remap ]] && dict=(-dict=fuzz/remap.dict)
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$build/findings/$t-" \
        "$build/corpus/$t" "fuzz/corpus/$t" >"$build/fuzz_$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for k in "${!targets[@]}"; do
    t=${targets[$k]}
    if wait "${pids[$k]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$t.log")
        echo "fuzz: $t ok, ${runs:-?} inputs in ${seconds}s"
    else
        failed=1
        echo "fuzz: $t FAILED, log in $build/fuzz_$t.log:" >&2
        grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$build/fuzz_$t.log" >&2 || true
        echo "fuzz: replay with $build/fuzz/fuzz_$t <file from $build/findings/>" >&2
    fi
done
exit "$failed"
