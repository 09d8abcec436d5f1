#!/usr/bin/env bash
# install-desktop-entry.sh PROGRAM: installs for this user the desktop entry and the icon of the built
# program PROGRAM and makes the entry the handler of morvantelo: links. Run again from a clone that
# has moved, it points them at the new place.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: install-desktop-entry.sh PROGRAM" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath --no-symlinks -- "$1")
data_home=${XDG_DATA_HOME:-$HOME/.local/share}

# The entry starts the program through a link in ~/.local/bin: xdg-open, when no desktop environment
# answers for it, splits the Exec line at every blank whatever its quotes, so a clone's own path,
# which may hold blanks, never goes into it.
launcher=$HOME/.local/bin/morvantelo
if [ -e "$launcher" ] && [ ! -L "$launcher" ]; then
    echo "install-desktop-entry.sh: $launcher is not a link to a clone's program; left as it is," \
        "and no desktop entry installed" >&2
    exit 1
fi

# One argument of an Exec line, by the Desktop Entry rules: % doubled; an argument with a reserved
# character quoted, with ", \`, $ and \ escaped inside; then every \ doubled as the file's string escape.
exec_argument() {
    local argument=${1//%/%%}
    case $argument in
    *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]*)
        argument=${argument//\\/\\\\}
        argument=${argument//\"/\\\"}
        argument=${argument//\`/\\\`}
        argument=${argument//\$/\\\$}
        argument="\"$argument\""
        ;;
    esac
    printf '%s' "${argument//\\/\\\\}"
}

mkdir -p "$(dirname "$launcher")" "$data_home/applications" "$data_home/icons/hicolor/256x256/apps"
ln -sfn -- "$program" "$launcher"

entry=$data_home/applications/morvantelo.desktop
exec_line="Exec=$(exec_argument "$launcher") %u"
while IFS= read -r line; do
    case $line in
    Exec=*) printf '%s\n' "$exec_line" ;;
    *) printf '%s\n' "$line" ;;
    esac
done <"$root/resources/morvantelo.desktop" >"$entry.new"
mv -f -- "$entry.new" "$entry"
cp -- "$root/resources/images/Icon.png" "$data_home/icons/hicolor/256x256/apps/morvantelo.png"

xdg-mime default morvantelo.desktop x-scheme-handler/morvantelo
# Desktops that list the applications of a type from the folder's cache see the entry at once.
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data_home/applications"
fi
