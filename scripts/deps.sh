#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Quiet when everything is present; uses apt-get as root, sudo otherwise.
set -euo pipefail

packages=(
    cmake ninja-build ccache pkg-config
    qt6-base-dev libgl-dev
    libqscintilla2-qt6-dev
    qtkeychain-qt6-dev gnome-keyring dbus-daemon dbus-bin
    libsqlite3-dev sqlite3
    unixodbc-dev odbcinst tdsodbc libsqliteodbc
    libgtest-dev
    python3
    fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
else
    apt_get=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq >/dev/null
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
