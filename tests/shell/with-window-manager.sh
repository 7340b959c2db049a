#!/bin/sh
# Runs a command on a virtual X display of its own under the openbox window
# manager, with Qt on the X11 platform. The screen is K740_TEST_SCREEN, else
# 1280x1024x24. Exits 77 (skipped) when Xvfb or openbox is missing.
set -u
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "Xvfb or openbox is not installed: skipped"
    exit 77
fi

folder=$(mktemp -d)
xvfb=
wm=
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait
    rm -rf "$folder"
}
trap finish EXIT

# Waits up to ten seconds until file $1 has something in it, while process $2
# runs; else shows log $4 of program $3 and fails.
wait_for() {
    tries=0
    until [ -s "$1" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$2" 2>/dev/null; then
            echo "$3 did not start:"; cat "$4"
            exit 1
        fi
        sleep 0.1
    done
}

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 "${K740_TEST_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xvfb=$!
wait_for "$folder/display" "$xvfb" Xvfb "$folder/xvfb.log"
DISPLAY=:$(cat "$folder/display")
export DISPLAY

# Openbox with its default settings; it runs --startup once it manages the
# screen.
XDG_CONFIG_HOME="$folder" XDG_CACHE_HOME="$folder" \
    openbox --sm-disable --startup "sh -c 'echo ready > $folder/ready'" 2>"$folder/openbox.log" &
wm=$!
wait_for "$folder/ready" "$wm" openbox "$folder/openbox.log"

# Under AddressSanitizer: libxkbcommon-x11, which Qt's X11 platform loads,
# hands strndup a name that is not terminated within its buffer; the strict
# string check would read past it and report the library, not us.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
    export ASAN_OPTIONS
fi

QT_QPA_PLATFORM=xcb "$@"
