#!/usr/bin/env bash
# Runs every libFuzzer target for the given number of seconds each (default 60):
#   fuzz/run.sh [seconds] [target...]
# Corpora grow in fuzz/corpus-work/<target>/ (not committed); crashes land in
# fuzz/artifacts/<target>/ and belong in fuzz/regressions/<target>/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzzer.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
  name=${t%_fuzzer}
  work=fuzz/corpus-work/$name
  mkdir -p "$work" "fuzz/artifacts/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ -d "fuzz/regressions/$name" ] && seeds+=("fuzz/regressions/$name")
  echo "== $t for ${seconds}s"
  build/fuzz/fuzz/"$t" "$work" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="fuzz/artifacts/$name/" -print_final_stats=1 2>&1 |
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==|INFO: Done)|ERROR|SUMMARY' || true
done
