#!/usr/bin/env bash
# Checks the resources linked into a Windows executable: the program icon, the
# version record (file 1.0.0.2, product 1.0.0.0) and one manifest asking for
# common controls 6.0.0.0 and the invoking user's privileges.
set -euo pipefail
exe=${1:?executable}
rc=$(x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc | tr -d '"' | tr -s ' \t' ' ' | sed 's/, /,/g')
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$1" <<<"$rc" || fail "$exe has no $2 ($1)"; }
expect "FILEVERSION 1,0,0,2" "file version"
expect "PRODUCTVERSION 1,0,0,0" "product version"
expect "VALUE FileVersion,1.0.0.2" "file version text"
expect "VALUE ProductVersion,1.0.0.0" "product version text"
expect "/* RT_GROUP_ICON */" "icon"
expect "name=Microsoft.Windows.Common-Controls version=6.0.0.0" "common controls 6"
expect "requestedExecutionLevel level=asInvoker" "asInvoker request"
[ "$(grep -c '/\* RT_MANIFEST \*/' <<<"$rc")" -eq 1 ] || fail "$exe has not exactly one manifest"
echo "$exe: icon, version record 1.0.0.2 / 1.0.0.0, manifest (common controls 6.0.0.0, asInvoker)"
