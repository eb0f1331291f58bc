# Shared by the scripts: paths and the build helper.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

# riv_build DIR [cmake args...]: configure (once) and build everything in DIR.
riv_build() {
  local dir="$1"; shift
  if [ ! -f "$ROOT/$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$ROOT/$dir" -j "$JOBS"
}

# The sanitizer and headless settings the test programs and fuzz targets run with.
riv_test_env() {
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
}

# What the test programs and fuzz targets need before they run: the system
# packages, the test-data cache (RIV_TESTDATA_DIR) and the settings above.
riv_test_setup() {
  "$ROOT/scripts/deps"
  RIV_TESTDATA_DIR="$("$ROOT/scripts/testdata" | tail -n 1)"
  export RIV_TESTDATA_DIR
  riv_test_env
}

# ---- fuzz targets (scripts/test and scripts/fuzz) ----
FUZZ_INPUT_TIMEOUT="${FUZZ_INPUT_TIMEOUT:-5}"
# The largest test module is 3.4 MB.
FUZZ_MAX_LEN=4194304

# The libFuzzer targets in build-fuzz/tests/.
riv_build_fuzz() {
  riv_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIV_SANITIZE=fuzz -DRIV_BUILD_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}

# riv_fuzz_targets [NAME...]: sets RIV_FUZZ_TARGETS to the fuzz targets built in
# build-fuzz/tests/, or to the named ones (with or without the fuzz_ prefix);
# fails for a name that is not built.
riv_fuzz_targets() {
  local f name
  RIV_FUZZ_TARGETS=()
  if [ $# -eq 0 ]; then
    for f in "$ROOT"/build-fuzz/tests/fuzz_*; do
      if [ -x "$f" ]; then RIV_FUZZ_TARGETS+=("$(basename "$f")"); fi
    done
    return 0
  fi
  for name in "$@"; do
    name="fuzz_${name#fuzz_}"
    [ -x "$ROOT/build-fuzz/tests/$name" ] || { echo "no fuzz target $name in build-fuzz/tests/" >&2; return 1; }
    RIV_FUZZ_TARGETS+=("$name")
  done
}

# riv_fuzz_kinds TARGET: the kinds of file the target's reader takes (seed folder
# names under tests/fuzz/seeds/). The player's chain and the VST edition's chunk
# restore take every kind the readers behind them take.
riv_fuzz_kinds() {
  case "$1" in
    fuzz_player) echo "song xm mod instrument xi sf2 akp wav" ;;
    fuzz_vsti_chunk) echo "vsti_chunk song xm mod" ;;
    *) echo "${1#fuzz_}" ;;
  esac
}

# riv_fuzz_real_files KIND: a folder of links to the files of that kind (by
# extension) in the test-data cache (RIV_TESTDATA_DIR); fails when there are none.
riv_fuzz_real_files() {
  local kind="$1" dir f link files
  [ -n "${RIV_TESTDATA_DIR:-}" ] && [ -d "$RIV_TESTDATA_DIR" ] || return 1
  mapfile -t files < <(find "$RIV_TESTDATA_DIR" -type f -iname "*.$kind")
  [ ${#files[@]} -gt 0 ] || return 1
  dir="$(dirname "$RIV_TESTDATA_DIR")/fuzz/real/$kind"
  mkdir -p "$dir"
  # Targets started together make the same links.
  for f in "${files[@]}"; do
    link="$dir/$(echo "${f#"$RIV_TESTDATA_DIR"/}" | tr / _)"
    [ -e "$link" ] || ln -s "$f" "$link" 2>/dev/null || true
  done
  echo "$dir"
}

# riv_fuzz_seed_dirs TARGET: the target's seed folders, one a line: our own seeds
# of each kind it takes and the real files of those kinds.
riv_fuzz_seed_dirs() {
  local kind
  for kind in $(riv_fuzz_kinds "$1"); do
    [ -d "$ROOT/tests/fuzz/seeds/$kind" ] && echo "$ROOT/tests/fuzz/seeds/$kind"
    riv_fuzz_real_files "$kind" || true
  done
}

# riv_fuzz_run TARGET SECONDS CORPUS OUT: one run of the fuzz target (a path)
# for SECONDS, growing the CORPUS folder from it and the target's seeds. The log
# is OUT.log; a finding is written as OUT-crash-..., OUT-leak-..., OUT-timeout-...
# The fuzzer's exit status.
riv_fuzz_run() {
  local target="$1" seconds="$2" corpus="$3" out="$4" seeds
  mkdir -p "$corpus"
  mapfile -t seeds < <(riv_fuzz_seed_dirs "$(basename "$target")")
  # A slow input fails within seconds.
  ( cd "$ROOT/build-fuzz" && "$target" -max_total_time="$seconds" -timeout="$FUZZ_INPUT_TIMEOUT" \
      -max_len="$FUZZ_MAX_LEN" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out-" "$corpus" "${seeds[@]}" >"$out.log" 2>&1 )
}

# riv_fuzz_summary LOG: the inputs run, the coverage (libFuzzer's cov and ft)
# and the finding, if any, of a run's log on one line.
riv_fuzz_summary() {
  local log="$1" runs status cov ft finding
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  status="$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)"
  cov="$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$status")"
  ft="$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$status")"
  [ -n "$runs" ] || runs="$(sed -E 's/^#([0-9]+).*/\1/' <<<"$status")"
  finding="$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)"
  echo "runs ${runs:-0}, cov ${cov:-?}, ft ${ft:-?}${finding:+, finding: $finding}"
}
