#!/usr/bin/env bash
# Installs the packages of the given sections of scripts/packages.txt (all
# sections when none is given) that are not installed yet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The names under the headings "[section]" asked for; comments and blank lines skipped.
mapfile -t wanted < <(awk -v wanted=" $* " '
  /^\s*(#|$)/ { next }
  /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
  wanted == "  " || index(wanted, " " section " ") { print $1 }
' "$here/packages.txt")
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
