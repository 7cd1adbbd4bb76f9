#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
# Fuzzes tarvik with AFL++ for SECONDS (default 60) on JOBS cores (default
# 1), its command line and its input at once, through fuzz/cmdline.cpp,
# then replays every input the campaign kept, its crashes and hangs
# included, through fuzz/check.py, which runs tarvik itself and holds each
# run to the model of tests/model.py. Exits non-zero on any crash, breach of what a run must
# do, or difference from the model. A hang that AFL++ saves counts only
# if its replay, with the tests' time limit of 120 s instead of AFL++'s
# 1 s, hangs too: on a slow or busy machine a sound run can pass 1 s.
#
# Usage: fuzz/run.sh [SECONDS] [JOBS]; the campaign goes to build/fuzz/campaign
# or to $TARVIK_FUZZ_WORK.
set -euo pipefail

seconds=${1:-60}
jobs=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
tarvik=$root/build/fuzz/tarvik
harness=$root/build/fuzz/fuzz/tarvik-fuzz
work=${TARVIK_FUZZ_WORK:-$root/build/fuzz/campaign}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
rm -rf "$work"
mkdir -p "$work"
python3 "$root/fuzz/seeds.py" "$work/seeds"

# No terminal in CI; the machine's CPU governor and core pattern are not
# ours to change.
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# The program allocates nothing, and the leak scan at exit would cost more
# than the run itself; the test suite keeps it on.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0

# The harness writes each input as tarvik.in into its working folder, a
# folder of its own for each fuzzer. A run may take 1 s at most: inputs
# are at most 1 MB and the program is linear.
pids=()
for ((j = 0; j < jobs; j++)); do
  role=(-S "s$j")
  ((j == 0)) && role=(-M main)
  mkdir -p "$work/run$j"
  (cd "$work/run$j" &&
    exec afl-fuzz "${role[@]}" -i "$work/seeds" -o "$work/out" -x "$root/fuzz/tarvik.dict" \
      -m none -t 1000 -V "$seconds" -- "$harness" @@ \
      >"$work/afl$j.log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
if ((status != 0)); then
  tail -n 20 "$work"/afl*.log
  echo "fuzz: afl-fuzz failed" >&2
  exit 1
fi

total() { awk -v k="$1" '$1 == k { s += $3 } END { print s + 0 }' "$work"/out/*/fuzzer_stats; }
execs=$(total execs_done)
crashes=$(total saved_crashes)
hangs=$(total saved_hangs)
echo "fuzz: $seconds s on $jobs cores: $execs executions, $crashes crashes, $hangs hangs"

mapfile -t kept < <(find "$work"/out/*/{queue,crashes,hangs} -type f -name 'id:*' | sort)
echo "fuzz: replaying ${#kept[@]} kept inputs against the model"
replay=0
python3 "$root/fuzz/check.py" "$tarvik" "$(cmake -P "$root/cmake/version.cmake")" "${kept[@]}" \
  >"$work/replay.log" || replay=1
tail -5 "$work/replay.log"
if ((hangs > 0 && replay == 0)); then
  echo "fuzz: the $hangs saved hangs ended in time on replay, and are not counted"
fi
if ((crashes > 0 || replay != 0)); then
  echo "fuzz: failed; the inputs are in $work/out" >&2
  exit 1
fi
