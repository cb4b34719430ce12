# Sourced: a scratch Wine session for the Windows tests. wine_session_start
# starts a private X server (Xvfb, with openbox as window manager), creates a
# fresh Wine prefix in a scratch folder (HOME too, so nothing lands in the real
# home) and exports what every later wine call needs; wine_session_stop ends
# them again. DISPLAY is set before the first wine call: a wine server started
# without it never shows a window later.
#
#   $wine_work   the scratch folder (removed by wine_session_stop)
#   winpath DIR  prints the Windows path of a Unix one (drive Z: is /)

readonly wine_screen_w=1280 wine_screen_h=1024
wine_work=""
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/realwindow" && pwd)/x-session.sh"

winpath() { local p; p=$(cd "$1" 2>/dev/null && pwd || echo "$1"); echo "Z:${p//\//\\}"; }

wine_session_start() {
  wine_work="$(mktemp -d)"
  for tool in wine wineserver Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (make windows installs it)" >&2; return 1; }
  done

  x_session_start "$wine_work" "$wine_screen_w" "$wine_screen_h" || return 1

  export WINEPREFIX="$wine_work/prefix" HOME="$wine_work/home" WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko prompts, no menu entries or file associations.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=en_US.UTF-8 XDG_RUNTIME_DIR="$wine_work/runtime"
  unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  wine wineboot --init >"$wine_work/wineboot.log" 2>&1 ||
    { echo "Wine prefix not created: $(cat "$wine_work/wineboot.log")" >&2; return 1; }

  # Wine's own faces (MS Sans Serif, Tahoma among them) as installed fonts,
  # Courier New and friends as the metric-compatible Liberation faces.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  cat >"$wine_work/session.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Courier New"="Liberation Mono"
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
REG
  # A crash ends the program (status 5) instead of waiting in a dialog.
  wine regedit /S "$(winpath "$wine_work")\\session.reg" >/dev/null 2>&1
  wineserver -w
  # One wine server for the whole session: left to itself it ends a few
  # seconds after its last program, and a program starting in that moment
  # fails with "recvmsg: Connection reset by peer" and no output of its own.
  wineserver -p
}

wine_session_stop() {
  # The wine server may have ended by itself already, which wineserver -k
  # reports as a failure: only that it is gone matters here.
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  x_session_stop
  [ -n "$wine_work" ] && rm -rf "$wine_work"
  return 0
}
