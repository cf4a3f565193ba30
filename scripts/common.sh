# Shared by the scripts: where things are, and the cache that lets fresh clones reuse builds.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# The cache keys on the compiler's own list of included files (-MD) instead of running the
# preprocessor first: a cold build then compiles each unit once rather than twice over its headers.
export CCACHE_DEPEND=${CCACHE_DEPEND:-true}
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

# The normal build. Line tables only (-g1): profiles and stack traces keep their files and lines,
# and a cold build takes markedly less time than with full debug information.
normal_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# The instrumented build: AddressSanitizer and UndefinedBehaviorSanitizer for the tests, with the
# fuzzing engine's coverage, so that the same objects also make the fuzz targets (scripts/fuzz):
# the library code is compiled once for both. -Og: under the sanitizers it compiles in two thirds
# of the time -O1 takes (the Beast-heavy sources of the local service in 60%), and -O0 is slower
# than either.
instrumented_dir=build-asan
instrumented_options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -Og"
  -DVANTORRA_WERROR=ON -DVANTORRA_SANITIZE=ON -DVANTORRA_FUZZ=ON -DVANTORRA_BENCH=OFF)
