#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all packages
# are present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth openbox xdotool x11-utils
  locales fonts-dejavu-core fonts-liberation
  libicu-dev
  xclip
  # the country file cty.dat (country-files.com), read where it installs it and shipped on Windows
  hamradio-files
  # installing and packaging: manual pages, menu entry, metainfo, file types, .deb checks
  help2man desktop-file-utils appstream shared-mime-info dpkg-dev fakeroot file lintian man-db
  # the manual's pages from Markdown to HTML
  cmark-gfm
)
# Node runs the strict ADIF reader of the tests; a node already on PATH is used as it is.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -E)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal separator is a comma, used by the locale-independence tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -E)
  if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${as_root[@]}" locale-gen >/dev/null
fi

# The strict ADIF reader of the tests (tcadif), at the version its lock file pins.
reader="$(cd "$(dirname "$0")/../tests/adif-reader" && pwd)"
if [ ! -f "$reader/node_modules/tcadif/package.json" ] ||
  [ "$reader/package-lock.json" -nt "$reader/node_modules/.package-lock.json" ]; then
  (cd "$reader" && npm ci --no-audit --no-fund --loglevel=error)
fi
