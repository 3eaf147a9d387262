#!/usr/bin/env bash
# The number benchmarks as ratios: runs numtext_bench once, every case
# repeated and interleaved with the others so that a busy machine slows both
# sides alike, and prints for each input how many times faster the program
# is than the C library (the fastest CPU time of each side), then the
# geometric mean and the worst input of parsing and of formatting.
#   bench/numtext_ratios.sh [BENCHMARK_BINARY] [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."

binary=${1:-build/release/bench/numtext_bench}
repetitions=${2:-15}

"$binary" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.02 --benchmark_format=csv 2>/dev/null |
  awk -F, '
    # name,iterations,real_time,cpu_time,time_unit,...,label: keep the "_min" rows
    $1 ~ /_min"?$/ {
      name = $1; gsub(/"/, "", name); sub(/_min$/, "", name)
      split(name, part, "/")
      if (part[2] == "-1") next
      time[part[1], part[2]] = $4
      label = $8; gsub(/"/, "", label); input[part[2]] = "\"" label "\""
      if (part[2] + 1 > count) count = part[2] + 1
    }
    function report(title, ours, theirs,   k, r, logSum, worst, worstInput) {
      printf "%s (%s / %s)\n", title, theirs, ours
      logSum = 0; worst = -1
      for (k = 0; k < count; ++k) {
        r = time[theirs, k] / time[ours, k]
        printf "  %-22s %8.2f ns %9.2f ns %7.2fx\n", input[k], time[ours, k], time[theirs, k], r
        logSum += log(r)
        if (worst < 0 || r < worst) { worst = r; worstInput = input[k] }
      }
      printf "  geometric mean %.2fx, worst %.2fx (%s)\n", exp(logSum / count), worst, worstInput
    }
    END {
      report("parse", "BM_ParseNumber", "BM_Strtold")
      report("format", "BM_FormatNumber", "BM_Snprintf")
    }'
