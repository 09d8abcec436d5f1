#!/usr/bin/env bash
# Installs what is missing, builds, installs the desktop entry that opens morvantelo: links for this user,
# starts the reference web service when nothing answers on its port, then starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMVT_BUILD_TESTS=OFF

program="$root/build/release/src/app/morvantelo"
"$root/scripts/install-desktop-entry.sh" "$program" ||
    echo "run.sh: no desktop entry installed: morvantelo: links will not reach the program" >&2

service="$root/build/release/service/morvantelo-service"
if [ -x "$service" ] && ! (exec 3<>/dev/tcp/127.0.0.1/8733) 2>/dev/null; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/Morvantelo"
    mkdir -p "$data"
    nohup "$service" --db "$data/service.sqlite" >"$data/service.log" 2>&1 &
    echo "morvantelo-service started (pid $!); it keeps running after the program quits: kill $! stops it"
fi

exec "$program" "$@"
