# Sourced by the scripts: starts a private Xvfb on a free display and stops it on exit.
# -noreset: by default the server resets whenever its last client leaves, and a client that is
# connecting at that moment is dropped ("x11 not available"); test programs come and go all the
# time, so there is often no client left for an instant.
start_private_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local num
  read -r num < "$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
}
