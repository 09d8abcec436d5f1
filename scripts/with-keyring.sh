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
export XDG_CACHE_HOME="$keyring_home/cache"
mkdir -p "$XDG_CACHE_HOME"
eval "$(printf 'ci' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
# The daemon takes its bus name a moment after it returns. Anything that calls the Secret Service
# before then has D-Bus start a second, locked daemon without the login collection, so wait for the
# name (asking for it starts nothing), then for the collection.
name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
collection_ready() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets/collection/login \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Label >/dev/null 2>&1
}
for _ in $(seq 100); do name_owned && break; sleep 0.1; done
for _ in $(seq 100); do collection_ready && break; sleep 0.1; done
collection_ready || { echo "with-keyring.sh: the keyring's login collection never appeared" >&2; exit 1; }
# The daemon leaves with the session bus when dbus-run-session ends.
status=0
"$@" || status=$?
rm -rf "$keyring_home"
exit $status
