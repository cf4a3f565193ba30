# Shared by the scripts: where things are, and the cache that lets fresh clones reuse builds.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
jobs=$(nproc)

# configure <build dir> [cmake options...]: configures once, then only when asked again.
configure() {
  local dir=$1
  shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

# build_quietly <build dir> [targets...]: builds, showing only warnings and errors.
build_quietly() {
  local dir=$1
  shift
  local rc=0
  ninja -C "$root/$dir" -j "$jobs" "$@" >"$root/$dir/build.log" 2>&1 || rc=$?
  grep -v -E '^(\[[0-9]+/[0-9]+\]|ninja: )' "$root/$dir/build.log" || true
  return $rc
}
