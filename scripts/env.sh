# Sourced by the build scripts: one place for the build folder and the ccache
# settings that let a fresh clone in another folder hit the cache.
FOLIRA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$FOLIRA_ROOT"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,system_headers
export CCACHE_COMPILERCHECK=content
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
FOLIRA_BUILD_DIR=${FOLIRA_BUILD_DIR:-$FOLIRA_ROOT/build}
FOLIRA_JOBS=${FOLIRA_JOBS:-$(nproc)}

folira_configure() {
  local dir=$1; shift
  cmake -S "$FOLIRA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# Runs a command with a virtual display and a session bus when there are none.
folira_with_display() {
  local cmd=("$@")
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    cmd=(dbus-run-session -- "${cmd[@]}")
  fi
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    cmd=(xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}")
  fi
  WEBKIT_DISABLE_COMPOSITING_MODE=1 "${cmd[@]}"
}
