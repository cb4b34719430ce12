# Sourced: the one way the window and Wine tests wait. A test waits for the
# state it checks, never for a fixed time:
#
#   within SECONDS COMMAND...   runs COMMAND every tenth of a second until it
#                               succeeds (status 0) or SECONDS have passed
#                               (status 1); the caller says what it saw.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
