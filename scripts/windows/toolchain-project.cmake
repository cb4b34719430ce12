# The project's Windows build (the `windows` preset): the MinGW-w64 toolchain,
# and the Qt, ICU and GoogleTest that scripts/windows/build-*.sh put into the
# cache folder of scripts/windows/cache-dir.sh.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw64.cmake)

if(DEFINED ENV{RAVENQUAY_WINDOWS_CACHE})
  set(_ravenquay_cache "$ENV{RAVENQUAY_WINDOWS_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_ravenquay_cache "$ENV{XDG_CACHE_HOME}/ravenquay-windows")
else()
  set(_ravenquay_cache "$ENV{HOME}/.cache/ravenquay-windows")
endif()
set(RAVENQUAY_WINDOWS_CACHE "${_ravenquay_cache}" CACHE PATH "Qt, ICU and GoogleTest for Windows")

# Searches stay inside these prefixes and the MinGW headers and libraries.
list(APPEND CMAKE_FIND_ROOT_PATH
  "${RAVENQUAY_WINDOWS_CACHE}/qt" "${RAVENQUAY_WINDOWS_CACHE}/icu" "${RAVENQUAY_WINDOWS_CACHE}/gtest")
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
# That Qt runs moc, rcc and uic from Debian's own Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(ICU_ROOT "${RAVENQUAY_WINDOWS_CACHE}/icu")
set(GTest_ROOT "${RAVENQUAY_WINDOWS_CACHE}/gtest")
