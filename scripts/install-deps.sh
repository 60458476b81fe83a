#!/usr/bin/env bash
# Installs the Debian packages Tolvane builds, runs and tests with. Safe to run again.
set -euo pipefail
# The Lohit fonts draw names in the Indian scripts (Devanagari, Gurmukhi, Gujarati, Bengali,
# Tamil, Telugu, Kannada, Malayalam, Odia); DejaVu stays the face of everything else.
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libsqlcipher-dev
  sqlcipher libxlsxwriter-dev libsodium-dev zlib1g-dev fonts-dejavu-core breeze-icon-theme
  qt6-svg-dev socat poppler-utils xvfb xauth libicu-dev libcups2-dev openbox
  fonts-lohit-deva fonts-lohit-guru fonts-lohit-gujr fonts-lohit-beng-bengali fonts-lohit-taml
  fonts-lohit-telu fonts-lohit-knda fonts-lohit-mlym fonts-lohit-orya)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
