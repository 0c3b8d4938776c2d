# Sourced by the scripts: starts a private Xvfb on a free display and stops it on exit.
start_private_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local num
  read -r num < "$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
}
