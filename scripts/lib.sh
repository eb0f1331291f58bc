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
