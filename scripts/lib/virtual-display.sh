# A virtual X display of the screenshot scripts' own, sourced by them:
#   start_virtual_display WIDTHxHEIGHTxDEPTH
# starts Xvfb on a display number that it picks itself among the free ones and returns once the server takes
# connections, with `display` set to its name (":N") and `xvfb` to its process number (the caller ends it).
# When no server starts, it says so and the script stops: no picture is ever taken of another server's screen.

start_virtual_display() {
  local size="$1" log number="" said
  log="$(mktemp)"
  # Xvfb writes the display number to the descriptor that -displayfd names once it takes connections, and
  # closes it; a server that ends before that closes it too, and the read ends with it.
  exec {virtual_display}< <(exec Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>&1 >/dev/null 2>"$log")
  xvfb=$!
  IFS= read -r -t 30 -u "$virtual_display" number || true
  exec {virtual_display}<&-
  if ! [[ $number =~ ^[0-9]+$ ]]; then
    kill "$xvfb" 2>/dev/null || true
    said="$(sed -e 's/^(EE) *//' -e 's/ *(EE) *$//' -e '/^[[:space:]]*$/d' "$log" | tail -n 1)"
    rm -f "$log"
    echo "$(basename "$0"): Xvfb did not start a display of its own, so no picture was taken${said:+ (Xvfb: $said)}." >&2
    exit 1
  fi
  rm -f "$log"
  display=":$number"
}
