#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its tests need: the
# MinGW-w64 cross compilers (posix threads), Wine, and the tools that unpack
# Debian's sources and pack the zip and the setup program (NSIS), and the
# country file they carry. Returns at
# once when all are present.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev
  wine wine64 fonts-wine fonts-liberation
  dpkg-dev zip unzip xclip nsis
  # the country file cty.dat the zip and the setup program carry
  hamradio-files
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -E)
apt=(apt-get -o DPkg::Lock::Timeout=600)
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq \
  --no-install-recommends "${missing[@]}"
