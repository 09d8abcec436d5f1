#!/usr/bin/env bash
# install-deps.sh [--tests]: installs the Debian packages that building and running the program and its
# service need, and only those missing; with --tests also what the tests need, the browser tests' npm
# packages among it.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-translations-l10n libsqlite3-dev libcurl4-openssl-dev libsecret-1-dev libcpp-httplib-dev libssl-dev libpng-dev
    fonts-liberation2 xdg-utils ca-certificates
)
# The format check, PDF text, the screens benchmark's display, the zones of the time-zone tests, the
# keyring session, the browser pages.
test_packages=(
    clang-format poppler-utils xvfb x11-utils tzdata
    gnome-keyring dbus libsecret-tools
    chromium nodejs
)

case "${1:-}" in
"") tests=false ;;
--tests) tests=true ;;
*)
    echo "usage: install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac
if $tests; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Some builds of nodejs bring npm with them; Debian's own comes as a package of its own.
if $tests && ! command -v npm >/dev/null 2>&1; then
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
if $tests; then
    browser_tests=$(cd "$(dirname "$0")/../tests/browser" && pwd)
    installed_lock="$browser_tests/node_modules/.installed-from-lock.json"
    if ! cmp -s "$browser_tests/package-lock.json" "$installed_lock"; then
        npm ci --prefix "$browser_tests" --ignore-scripts --no-audit --no-fund
        cp "$browser_tests/package-lock.json" "$installed_lock"
    fi
fi
