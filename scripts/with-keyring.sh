#!/usr/bin/env bash
# with-keyring.sh COMMAND...: runs COMMAND in a private D-Bus session with an unlocked gnome-keyring,
# so the credential store the tests use is the real Secret Service.
set -euo pipefail
if [ -z "${MVT_KEYRING_SESSION:-}" ]; then
    export MVT_KEYRING_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi
keyring_home=$(mktemp -d)
export XDG_DATA_HOME="$keyring_home/data" XDG_CONFIG_HOME="$keyring_home/config"
export XDG_RUNTIME_DIR="$keyring_home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf 'ci' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
# The daemon leaves with the session bus when dbus-run-session ends.
status=0
"$@" || status=$?
rm -rf "$keyring_home"
exit $status
