#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need, and only those missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config clang-format
    qt6-base-dev libsqlite3-dev libcurl4-openssl-dev libsecret-1-dev libcpp-httplib-dev libssl-dev libpng-dev
    fonts-liberation2 poppler-utils xvfb x11-utils tzdata
    gnome-keyring dbus libsecret-tools xdg-utils
    chromium nodejs
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Some builds of nodejs bring npm with them; Debian's own comes as a package of its own.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests' npm packages, at the versions of their lockfile; again only when they changed.
browser_tests=$(cd "$(dirname "$0")/../tests/browser" && pwd)
installed_lock="$browser_tests/node_modules/.installed-from-lock.json"
if ! cmp -s "$browser_tests/package-lock.json" "$installed_lock"; then
    npm ci --prefix "$browser_tests" --ignore-scripts --no-audit --no-fund
    cp "$browser_tests/package-lock.json" "$installed_lock"
fi
