# Shared by scripts/screenshot and scripts/measure: the real client under a private X server with
# software GL, a fresh HOME and an unlocked keyring on a private session bus, signed in to the local
# service with the demo account and its one-time code, driven through the X server.
# Source after common.sh; call `desktop_session "$@"` first (it re-runs the script inside the bus).

desktop_port=${VANTORRA_DESKTOP_PORT:-}
# tesseract's worker threads only slow it down on a busy machine.
export OMP_THREAD_LIMIT=1
desktop_pids=()

desktop_session() {
  if [ -z "${VANTORRA_DESKTOP_BUS:-}" ]; then
    export VANTORRA_DESKTOP_BUS=1
    HOME=$(mktemp -d)
    export HOME
    exec dbus-run-session -- "$0" "$@"
  fi
  desktop_dir=$HOME
  # The program runs once per runtime folder (a lock file there): this one is private.
  export XDG_RUNTIME_DIR=$desktop_dir/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  printf %s "desktop-session" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  trap desktop_stop EXIT
  trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
}

desktop_stop() {
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "${desktop_dir:?}"
}

# desktop_build: the client, the service and the settings writer, in the normal build.
desktop_build() {
  configure build "${normal_options[@]}"
  build_quietly build vantorra vantorra-sim thirty_pane_settings || {
    echo "build failed"
    exit 1
  }
  desktop_port=$(grep -Po '^VANTORRA_SIM_PORT:STRING=\K.*' "$root/build/CMakeCache.txt")
}

# desktop_x WIDTH HEIGHT: a private X server; exports DISPLAY.
desktop_x() {
  desktop_width=$1 desktop_height=$2
  local fifo=$desktop_dir/display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$fifo" 2>/dev/null &
  desktop_pids+=($!)
  read -r -t 20 display <"$fifo" || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
}

# desktop_service [ARGS...]: the local service on the port the client was built for.
desktop_service() {
  "$root/build/sim/vantorra-sim" --port "$desktop_port" --quiet "$@" &
  desktop_pids+=($!)
  local i
  for i in $(seq 100); do
    curl -sf "http://127.0.0.1:$desktop_port/_sim/totp?username=demo" >/dev/null && return 0
    sleep 0.1
  done
  echo "the service did not start on port $desktop_port (is another one running there?)"
  exit 1
}

# desktop_client: the program, as a returning user (the sign-in form first) with a window of the
# screen's size; its pid in client_pid, its output in $desktop_dir/client.log.
desktop_client() {
  local config=$HOME/.config/vantorra
  mkdir -p "$config"
  [ -f "$config/settings.json" ] ||
    printf '{"window_size":[%s,%s],"fullscreen":false,"logged_in_at":1}' \
      "$desktop_width" "$desktop_height" \
      >"$config/settings.json"
  "$root/build/src/vantorra" >>"$desktop_dir/client.log" 2>&1 &
  client_pid=$!
  desktop_pids+=($client_pid)
}

# desktop_text NAME [REGION]: the texts of a region of the screen (WxH+X+Y; the middle quarter by
# default) as OCR reads them (light on dark: negated and enlarged first).
desktop_text() {
  local region=${2:-$((desktop_width / 2))x$((desktop_height / 2))+$((desktop_width / 4))+$((desktop_height / 4))}
  import -window root -crop "$region" +repage "$desktop_dir/$1.png"
  convert "$desktop_dir/$1.png" -resize 200% -colorspace Gray -negate "$desktop_dir/$1-ocr.png"
  tesseract "$desktop_dir/$1-ocr.png" - 2>/dev/null
}

# desktop_wait_for SECONDS NAME PATTERN [REGION]: waits until the screen (or its REGION) shows
# PATTERN, an extended regular expression over the OCR text.
desktop_wait_for() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do
    # Read whole first: grep -q stopping early would fail the pipeline under pipefail.
    grep -Eq "$3" <<<"$(desktop_text "$2" "${4:-}")" && return 0
    sleep 0.5
  done
  echo "the screen never showed /$3/; the client said:"
  tail -20 "$desktop_dir/client.log"
  exit 1
}

# desktop_wait_for_board SECONDS: waits for the dashboard (the board bar's "Save as..." button in
# the top right; pane titles name markets, which differ from board to board).
desktop_wait_for_board() {
  desktop_wait_for "$1" dashboard "Save ?as" "$((desktop_width / 2))x48+$((desktop_width / 2))+0"
}

# desktop_sign_in: the demo account's password, then the code the service gives at that moment.
desktop_sign_in() {
  desktop_wait_for 60 sign-in "Sign in with your Vantorra"
  # The user name field, just above the middle of the window, takes the keyboard.
  xdotool mousemove $((desktop_width / 2)) $((desktop_height / 2 - 20)) click 1
  xdotool type --delay 100 demo
  xdotool key Tab
  xdotool type --delay 100 vantorra-demo
  xdotool key Return
  desktop_wait_for 60 code "[Cc]ode"
  local code
  code=$(curl -s "http://127.0.0.1:$desktop_port/_sim/totp?username=demo" | grep -Po '"code":"\K[0-9]+')
  xdotool type --delay 100 "$code"
  xdotool key Return
}
