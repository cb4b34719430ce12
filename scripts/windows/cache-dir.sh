# Sourced: the folder, outside any clone, where the Windows build keeps what it
# builds once per machine (Qt, ICU, GoogleTest for MinGW).
RAVENQUAY_WINDOWS_CACHE=${RAVENQUAY_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ravenquay-windows}
export RAVENQUAY_WINDOWS_CACHE
