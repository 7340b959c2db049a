#!/bin/sh
# scripts/install-deps with one package missing, for root, for a user with
# sudo and for a user without it, and with the comma locale missing. The
# system's package query, id, sudo, apt-get, locale and localedef are
# stand-ins on a PATH of the test's own, so nothing is installed.
set -u
script="$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failures=0

fail() {
    echo "FAIL ($1): $2"
    failures=$((failures + 1))
}

# run <case> <uid> <with sudo: yes|no> [locales listed] [missing package]:
# runs the script, leaving its output in $folder/out and the commands the
# stand-ins were given in $folder/log.
run() {
    bin="$folder/bin-$1"
    mkdir -p "$bin"
    ln -s "$(command -v bash)" "$bin/bash"
    ln -s "$(command -v grep)" "$bin/grep"
    printf '#!/bin/sh\nfor last; do :; done\n[ "$last" = "%s" ] && exit 1\nprintf "install ok installed"\n' \
        "${5-xdotool}" >"$bin/dpkg-query"
    printf '#!/bin/sh\necho %s\n' "$2" >"$bin/id"
    printf '#!/bin/sh\nprintf "C\\n%s\\n"\n' "${4-de_DE.utf8}" >"$bin/locale"
    printf '#!/bin/sh\necho "localedef $*" >>"%s"\n' "$folder/log" >"$bin/localedef"
    printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$folder/log" >"$bin/apt-get"
    if [ "$3" = yes ]; then
        printf '#!/bin/sh\necho "sudo $*" >>"%s"\n' "$folder/log" >"$bin/sudo"
    fi
    chmod +x "$bin"/*
    : >"$folder/log"
    PATH="$bin" "$bin/bash" "$script" >"$folder/out" 2>&1
    echo $? >"$folder/rc"
}

run root 0 no
[ "$(cat "$folder/rc")" = 0 ] || fail root "exit code $(cat "$folder/rc")"
grep -qx "apt-get install -y --no-install-recommends xdotool" "$folder/log" ||
    fail root "no apt-get install: $(cat "$folder/log")"
grep -q "localedef" "$folder/log" && fail root "a locale there was generated again: $(cat "$folder/log")"

run sudo 1000 yes
[ "$(cat "$folder/rc")" = 0 ] || fail sudo "exit code $(cat "$folder/rc")"
grep -qx "sudo apt-get install -y --no-install-recommends xdotool" "$folder/log" ||
    fail sudo "no sudo apt-get install: $(cat "$folder/log")"

run "no sudo" 1000 no
[ "$(cat "$folder/rc")" != 0 ] || fail "no sudo" "it did not stop"
grep -q "not found" "$folder/out" && fail "no sudo" "a command was not found: $(cat "$folder/out")"
grep -q "Missing Debian packages: xdotool$" "$folder/out" ||
    fail "no sudo" "the missing package is not named: $(cat "$folder/out")"
grep -qF "su -c 'apt-get update && apt-get install -y --no-install-recommends xdotool'" "$folder/out" ||
    fail "no sudo" "no command to install it: $(cat "$folder/out")"
[ -s "$folder/log" ] && fail "no sudo" "it tried to install: $(cat "$folder/log")"

# A comma locale for the export tests is generated when there is none.
run "no locale" 0 no POSIX
[ "$(cat "$folder/rc")" = 0 ] || fail "no locale" "exit code $(cat "$folder/rc")"
grep -qx "localedef -i de_DE -f UTF-8 de_DE.UTF-8" "$folder/log" ||
    fail "no locale" "no localedef: $(cat "$folder/log")"

# Without sudo a missing locale alone is named, and the build goes on.
run "no sudo, no locale" 1000 no POSIX none
[ "$(cat "$folder/rc")" = 0 ] || fail "no sudo, no locale" "exit code $(cat "$folder/rc")"
grep -q "Missing locale: de_DE.UTF-8" "$folder/out" ||
    fail "no sudo, no locale" "the locale is not named: $(cat "$folder/out")"
grep -q "Missing Debian packages" "$folder/out" &&
    fail "no sudo, no locale" "packages named as missing: $(cat "$folder/out")"
[ -s "$folder/log" ] && fail "no sudo, no locale" "it tried to install: $(cat "$folder/log")"

exit $((failures != 0))
