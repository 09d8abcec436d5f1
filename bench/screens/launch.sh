#!/usr/bin/env bash
# launch.sh BUILD_DIR [RUNS]: times each program from its start until its main window is mapped on an
# Xvfb server of its own: the program (a fresh data folder, launched once before so the seed copy is not
# timed) against a bare Qt main window of the same size with a menu bar. Prints
# "name time_ms floor_ms ratio" with medians. Needs Xvfb (xvfb) and xwininfo (x11-utils).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-9}
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# Each run gets a copy of the prepared data folder and a runtime folder of its own, so no lock or
# socket of an earlier run is in its way.
fresh_folders() {
    rm -rf "$work/data" "$work/run"
    cp -a "$work/prepared" "$work/data"
    mkdir -m 700 "$work/run"
    export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
}

# Microseconds from the start of the command until a window of that title is viewable (30 s at most).
time_to_map() {
    local title=$1
    shift
    fresh_folders
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    local pid=$!
    until xwininfo -name "$title" 2>/dev/null | grep -q 'IsViewable'; do
        [ $(($(date +%s%N) - start)) -lt 30000000000 ] || { echo "no window $title" >&2; exit 1; }
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The first run makes the database; the timed runs start from it.
mkdir -p "$work/prepared" "$work/run"
chmod 700 "$work/run"
XDG_DATA_HOME=$work/prepared XDG_RUNTIME_DIR=$work/run "$build/src/app/morvantelo" >/dev/null 2>&1 &
first=$!
until [ -f "$work/prepared/Morvantelo/Morvantdb.sql" ] && xwininfo -name MVT 2>/dev/null | grep -q IsViewable; do sleep 0.05; done
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
rm -f "$work/prepared/Morvantelo/"*.lock
program=$(for _ in $(seq "$runs"); do time_to_map MVT "$build/src/app/morvantelo"; done | median)
bare=$(for _ in $(seq "$runs"); do time_to_map Bare "$build/bench/screens/morvantelo-bench-barewindow"; done | median)
awk -v p="$program" -v b="$bare" 'BEGIN { printf "name time_ms floor_ms ratio\nlaunch_to_main_window_mapped %.1f %.1f %.2f\n", p / 1000, b / 1000, p / b }'
