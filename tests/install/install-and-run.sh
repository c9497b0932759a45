#!/usr/bin/env bash
# Installs the build into a temporary root (DESTDIR, prefix /usr) and uses it
# from there as a user would: the desktop files are valid, the manual pages
# and the completion know every command of koructl, koructl lists simulated
# devices, and the installed program starts with its installed data, hands a
# second start over to itself, answers koructl, and ends cleanly.
#
#   tests/install/install-and-run.sh BUILD_DIR SOURCE_DIR
#
# The waits are bounded only so a hung program fails the test instead of
# holding it; none of them measures speed.
set -euo pipefail

build=${1:?build folder}
source=${2:?source folder}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" || fail "$what"
}

work=$(mktemp -d)
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill -TERM "$program_pid" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# waits up to 120 s for a command to succeed
wait_for() {
  local i
  for ((i = 0; i < 1200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# -- the files -----------------------------------------------------------
DESTDIR="$work/root" "${KORU_CMAKE:-cmake}" --install "$build" --prefix /usr >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
}
usr=$work/root/usr
app_id=io.github.koru7315

for file in bin/koru7315 bin/koructl bin/koru7315-audiorecord; do
  check "$file is installed and executable" test -x "$usr/$file"
done
for file in share/koru7315/skin/res.xml share/koru7315/skin/XML/MainWnd.xml share/koru7315/DefaultData/Language.config \
  lib/udev/rules.d/70-koru7315.rules share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app_id.svg share/man/man1/koru7315.1 share/man/man1/koructl.1 \
  share/bash-completion/completions/koructl; do
  check "$file is installed" test -s "$usr/$file"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  check "the ${size}x${size} icon is a PNG of that size" \
    python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
size = int(sys.argv[2])
sys.exit(0 if data[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", data[16:24]) == (size, size) else 1)' "$png" "$size"
done
# The font links point at fonts that exist.
if [ -d "$usr/share/koru7315/Font" ]; then
  for font in "$usr/share/koru7315/Font"/*; do check "$font resolves" test -r "$font"; done
fi

# -- the desktop's files ---------------------------------------------------
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate $desktop: $(desktop-file-validate "$desktop" 2>&1)" desktop-file-validate "$desktop"
fi
check "the desktop file starts the installed program" grep -qx 'Exec=koru7315' "$desktop"
check "the desktop file names the installed icon" grep -qx "Icon=$app_id" "$desktop"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
fi
check "the metainfo names the desktop file" grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
shots=$(grep -o 'screenshots/[^<]*\.png' "$metainfo" || true)
check "the metainfo has screenshots" test -n "$shots"
for shot in $shots; do
  check "the metainfo's $shot is one of docs/screenshots" test -f "$source/docs/$shot"
done

# -- manual pages and completion know every command and option -----------
if command -v groff >/dev/null; then
  for page in koru7315.1 koructl.1; do
    warnings=$(groff -man -ww -z "$usr/share/man/man1/$page" 2>&1)
    check "$page formats without warnings: $warnings" test -z "$warnings"
  done
fi
# The first word of each line of a section of koructl --help ("commands:", "options:").
help_words() {
  "$usr/bin/koructl" --help | awk -v section="$1:" '
    /^[a-z]/ { inside = ($0 == section) ; next }
    inside && /^  [-a-z]/ { print $1 }'
}
# What the completion offers for the words given (the last one is completed).
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _koructl; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$usr/share/bash-completion/completions/koructl" "$@"
}
commands=$(help_words commands | sort -u)
options=$(help_words options | sort -u)
check "koructl --help lists commands" test -n "$commands"
check "koructl --help lists options" test -n "$options"
offered_commands=$(complete_words koructl "")
offered_options=$(complete_words koructl -)
# The pages' source with roff's escaped hyphens plain: formatted text may break a word.
man_text() { sed 's/\\-/-/g' "$usr/share/man/man1/$1"; }
man_words=$(man_text koructl.1)
for word in $commands; do
  check "the completion offers the command $word" grep -qx -- "$word" <<<"$offered_commands"
  check "koructl.1 describes the command $word" grep -qFw -- "$word" <<<"$man_words"
done
for word in $options; do
  check "the completion offers the option $word" grep -qx -- "$word" <<<"$offered_options"
  check "koructl.1 describes the option $word" grep -qFw -- "$word" <<<"$man_words"
done
# Qt and the session bus keep caches to the end on purpose: no leak check for
# the program (its own tests check its code), as for the other process tests.
export KORU_ASAN_NO_LEAKS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
program_options=$(ASAN_OPTIONS=$KORU_ASAN_NO_LEAKS "$usr/bin/koru7315" --help | grep -o -- '--[a-z-]*' | sort -u)
program_man=$(man_text koru7315.1)
for word in $program_options; do
  check "koru7315.1 describes the option $word" grep -qFw -- "$word" <<<"$program_man"
done

# -- koructl from the install ---------------------------------------------
# Nothing may come from the source tree's data.
unset KORU_SOURCE_DIR
list=$(timeout 120 "$usr/bin/koructl" --simulate all list) || fail "koructl --simulate all list ended with $?"
for device in keyboard mouse mousepad headset; do
  check "koructl lists the simulated $device: $list" grep -q "^$device .*simulated" <<<"$list"
done

# -- the program from the install, on a private session bus ----------------
if ! command -v dbus-run-session >/dev/null; then
  echo "dbus-run-session is missing: the program's start is not tested" >&2
  [ "$failures" -eq 0 ] || exit 1
  exit 77
fi
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/home
mkdir -p "$HOME"
chmod 700 "$HOME"
export QT_QPA_PLATFORM=offscreen KORU_DEBUG=1
unset KORU_SIMULATE KORU_START_IN_TRAY
export KORU_INSTALL_TEST_USR=$usr KORU_INSTALL_TEST_WORK=$work
dbus-run-session -- bash -c '
  set -u
  usr=$KORU_INSTALL_TEST_USR work=$KORU_INSTALL_TEST_WORK
  status=0
  fail() { echo "FAIL: $*" >&2; status=1; }
  wait_for() { local i; for ((i = 0; i < 1200; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }
  trace=$work/first.trace
  # In the background, so that a second start and koructl can meet it.
  ASAN_OPTIONS=$KORU_ASAN_NO_LEAKS KORU_STARTUP_REPORT=$work/report \
    "$usr/bin/koru7315" --simulate all 2>"$trace" &
  first=$!
  if ! wait_for test -s "$work/report"; then
    fail "the installed program did not paint its window: $(tail -20 "$trace")"
    kill -TERM $first 2>/dev/null
    wait $first
    exit 1
  fi
  grep -q "^skin: $usr/share/koru7315/skin\$" "$trace" ||
    fail "the program did not take its skin from the install: $(grep "^skin" "$trace")"
  ASAN_OPTIONS=$KORU_ASAN_NO_LEAKS timeout 120 "$usr/bin/koru7315" 2>"$work/second.trace"
  second=$?
  [ $second -eq 0 ] || fail "the second start ended with $second: $(tail -5 "$work/second.trace")"
  wait_for grep -q "，0 1" "$trace" || fail "the running program was not asked to show itself"
  sim=$(ASAN_OPTIONS=$KORU_ASAN_NO_LEAKS timeout 120 "$usr/bin/koructl" sim list 2>&1) || fail "koructl sim list against the program: $sim"
  kill -TERM $first
  wait $first
  ended=$?
  [ $ended -eq 0 ] || fail "the program ended with $ended after SIGTERM: $(tail -20 "$trace")"
  exit $status
' || fail "the installed program's run"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "installed into $usr and ran from there"
