#!/usr/bin/env bash
# Throughput of dispcode-cli on large inputs as a user runs it, beside `cat` of the same file
# (the I/O floor) and a plain Python script doing the same job, with the peak resident memory
# of each run. Prints one Markdown table. Not part of the tests.
#
#   bench/cli_speed.sh [--cli PATH] [--baseline PATH] [--size MB] [--runs N] [--no-python]
#
#   --cli PATH       the program to measure (default: a Release build in build-bench/)
#   --baseline PATH  another dispcode-cli (an earlier build) timed on the same jobs; the
#                    outputs of both must be byte for byte the same
#   --size MB        size of each generated input (default 100)
#   --runs N         runs of each program; the table shows the median (default 3)
#   --no-python      skip the Python script (it takes about a minute per job at 100 MB)
#
# The jobs: `reorder` of labelled pattern lines under an order line, and `lcd --max 16` of
# short Russian and Latin texts, each on a UTF-8 and a Windows-1251 input. Every output is
# compared with the Python script's (or, with --no-python, with the baseline's). Exits non-zero
# when an output differs or a run fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cli=
baseline=
size=100
runs=3
python=1
while (($#)); do
    case "$1" in
        --cli) cli=$2; shift ;;
        --baseline) baseline=$2; shift ;;
        --size) size=$2; shift ;;
        --runs) runs=$2; shift ;;
        --no-python) python=0 ;;
        -h | --help) sed -n '2,19p' "$0"; exit 0 ;;
        *) echo "cli_speed: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
[[ -x /usr/bin/time ]] || { echo "cli_speed: /usr/bin/time is missing (package time)" >&2; exit 1; }
if [[ -z "$cli" ]]; then
    build=${DISPCODE_BENCH_BUILD:-build-bench}
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target dispcode-cli >/dev/null
    cli=$build/cli/dispcode-cli
fi
cli=$(realpath "$cli")
[[ -z "$baseline" ]] || baseline=$(realpath "$baseline")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The generator and the plain-Python jobs. The Python side holds its own copy of the
# character table (from the controller's data sheet) and of the reordering rule.
cat >"$work/jobs.py" <<'PY'
import sys

LABEL = "Например, "
ORDER, NEW = LABEL + "abcdefgp", LABEL + "pgfedcba"
WORDS = ["Привет", "Temp:", "Ёлка", "Напряжение", "Ток", "Mode", "Частота", "Вкл", "Выкл"]
TABLE = bytes.fromhex(
    "000102030405060708090A0B0C0D0E0F" + "20" * 16 +
    "202122232425262728292A2B2C2D2E2F" "303132333435363738393A3B3C3D3E3F"
    "404142434445464748494A4B4C4D4E4F" "505152535455565758595A5B205D5E5F"
    "606162636465666768696A6B6C6D6E6F" "707172737475767778797A2020202020"
    "41A042A1E045A3A4A5A64BA74D484FA8" "504354A9AA58E1ABACE2ADAE62AFB0B1"
    "61B2B3B4E365B6B7B8B9BABBBCBD6FBE" + "20" * 48 +
    "7063BF79E478E5C0C1E6C2C3C4C5C6C7" "A2B520202020A979EFDFE820CC202020"
)


def dos(b):
    if 0xC0 <= b <= 0xEF:
        return b - 0x40
    if b >= 0xF0:
        return b - 0x10
    return {0xA8: 0xF0, 0xB8: 0xF1}.get(b, b)


def generate(job, encoding, megabytes, path):
    lines = []
    if job == "reorder":
        lines.append(ORDER)
        for k in range(256):
            lines.append(LABEL + format(k, "08b"))
    else:
        for k in range(1000):
            lines.append(f"{WORDS[k % len(WORDS)]} {k}")
    block = ("\n".join(lines[1:] if job == "reorder" else lines) + "\n").encode(encoding)
    with open(path, "wb") as f:
        if job == "reorder":
            f.write((lines[0] + "\n").encode(encoding))
        for _ in range(megabytes * 1024 * 1024 // len(block)):
            f.write(block)


def reorder(src, dst, encoding):
    order, new = ORDER.encode("cp1251"), NEW.encode("cp1251")
    plan = []
    for j in range(min(len(order), len(new))):
        c = new[j]
        plan.append(order.find(c) if 0x61 <= c <= 0x7A else j)
    with open(src, "rb") as fin, open(dst, "wb") as fout:
        first = True
        for raw in fin:
            line = raw.rstrip(b"\n").decode(encoding).encode("cp1251")
            if first:
                first = False
                if all(chr(c).encode() in line for c in b"abcdefg"):
                    order = line
                    continue
            n = min(len(line), len(plan))
            out = bytes(line[p] for p in plan[:n])
            fout.write(out.decode("cp1251").encode(encoding) + b"\n")


def lcd(src, dst, encoding):
    codes = [TABLE[dos(b)] for b in range(256)]
    with open(src, "rb") as fin, open(dst, "wb") as fout:
        for raw in fin:
            text = raw.rstrip(b"\n")
            items = ", ".join("0x%02X" % codes[b] for b in text.decode(encoding).encode("cp1251"))
            fout.write(b"dt " + items.encode() + b"; " + text + b"\n")


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "generate":
        generate(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif what == "reorder":
        reorder(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        lcd(sys.argv[2], sys.argv[3], sys.argv[4])
PY

# Median of the numbers on standard input.
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# timed NAME COMMAND...: runs COMMAND `runs` times with stdin/stdout already redirected by the
# caller's wrapper, and leaves "seconds maxrss_kb" of the median run in $work/NAME.time.
timed() {
    local name=$1 input=$2 output=$3
    shift 3
    : >"$work/$name.runs"
    local start end
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/$name.one" "$@" <"$input" >"$output" ||
            { echo "cli_speed: $name failed" >&2; return 1; }
        end=$(date +%s%N)
        echo "$(awk -v ns=$((end - start)) 'BEGIN {printf "%.3f", ns / 1e9}') $(cat "$work/$name.one")" \
            >>"$work/$name.runs"
    done
    local secs rss
    secs=$(cut -d' ' -f1 "$work/$name.runs" | median)
    rss=$(cut -d' ' -f2 "$work/$name.runs" | sort -g | tail -1)
    echo "$secs $rss" >"$work/$name.time"
}

rate() { awk -v mb="$1" -v s="$2" 'BEGIN {printf (s > 0 ? "%.0f MB/s" : "-"), mb / s}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.1f" : "-"), a / b}'; }

# An earlier build may read UTF-8 only; its Windows-1251 jobs are then left out.
reads_cp1251() { "$1" lcd --help 2>/dev/null | grep -q -- --input-encoding; }
encodings=(utf-8)
reads_cp1251 "$cli" && encodings+=(cp1251)
baseline_has_encodings=0
if [[ -n "$baseline" ]] && reads_cp1251 "$baseline"; then baseline_has_encodings=1; fi

failed=0
rows=()
for job in reorder lcd; do
    for enc in "${encodings[@]}"; do
        name=$job-$enc
        input=$work/$name.txt
        python3 "$work/jobs.py" generate "$job" "$enc" "$size" "$input"
        mb=$(awk -v b="$(stat -c %s "$input")" 'BEGIN {printf "%.1f", b / 1048576}')
        args=(reorder --to "Например, pgfedcba")
        [[ $job == lcd ]] && args=(lcd --max 16)
        encoding_args=()
        [[ $enc == cp1251 ]] && encoding_args=(--input-encoding cp1251)

        echo "cli_speed: $name, $mb MB" >&2
        timed "$name.cat" "$input" /dev/null cat
        timed "$name.cli" "$input" /dev/null "$cli" "${args[@]}" "${encoding_args[@]}"
        "$cli" "${args[@]}" "${encoding_args[@]}" <"$input" >"$work/$name.out"
        sum=$(sha256sum <"$work/$name.out")
        same=
        if [[ -n "$baseline" && ($enc == utf-8 || $baseline_has_encodings == 1) ]]; then
            baseline_args=("${args[@]}" "${encoding_args[@]}")
            timed "$name.base" "$input" /dev/null "$baseline" "${baseline_args[@]}"
            "$baseline" "${baseline_args[@]}" <"$input" >"$work/$name.base.out"
            if [[ "$(sha256sum <"$work/$name.base.out")" == "$sum" ]]; then same="baseline"; else
                same="DIFFERS from baseline"; failed=1
            fi
            rm -f "$work/$name.base.out"
        fi
        if ((python)); then
            start=$(date +%s%N)
            python3 "$work/jobs.py" "$job" "$input" "$work/$name.py.out" "$enc"
            end=$(date +%s%N)
            awk -v ns=$((end - start)) 'BEGIN {printf "%.2f\n", ns / 1e9}' >"$work/$name.py.time"
            if [[ "$(sha256sum <"$work/$name.py.out")" == "$sum" ]]; then
                same="${same:+$same, }Python"
            else
                same="${same:+$same, }DIFFERS from Python"; failed=1
            fi
            rm -f "$work/$name.py.out"
        fi
        rm -f "$work/$name.out" "$input"

        read -r cat_s _ <"$work/$name.cat.time"
        read -r cli_s cli_rss <"$work/$name.cli.time"
        row="| \`$job\` $enc | $cat_s s | $cli_s s, $(rate "$mb" "$cli_s") | $(ratio "$cli_s" "$cat_s")"
        if ((python)); then
            read -r py_s _ <"$work/$name.py.time"
            row+=" | $py_s s | $(ratio "$py_s" "$cli_s")"
        else
            row+=" | - | -"
        fi
        if [[ -f "$work/$name.base.time" ]]; then
            read -r base_s base_rss <"$work/$name.base.time"
            row+=" | $base_s s, $(rate "$mb" "$base_s") | $(ratio "$base_s" "$cli_s") | $((cli_rss / 1024)) MB (baseline $((base_rss / 1024)) MB)"
        else
            row+=" | - | - | $((cli_rss / 1024)) MB"
        fi
        row+=" | ${same:-not compared} |"
        rows+=("$row")
    done
done

echo "Inputs of $size MB each; median of $runs runs; output to /dev/null while timed."
echo
echo "| Job | \`cat\` | dispcode-cli | × \`cat\` | Python | Python / cli | baseline | baseline / cli | max RSS | same output as |"
echo "|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
exit "$failed"
