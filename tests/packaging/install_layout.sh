#!/usr/bin/env bash
# Installs this build into a scratch prefix (cmake --install) and uses it as a user of the installed
# program would, with a scratch home: the command-line tool, the configurator started and ended by
# SIGTERM, an update through the installed updater stand-in. The installed folders must hold exactly
# what they held after the install: everything the programs write goes to the per-user folder.
#   install_layout.sh BUILD_DIR PACKAGING_DIR
set -euo pipefail
build=$1
packaging=$2
scratch=$(mktemp -d)
fabrion_pid=
cleanup() {
  [ -n "$fabrion_pid" ] && kill -KILL "$fabrion_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "install"; }

# CI runs as root, so permission bits prove nothing: the listing with each file's digest does.
listing() { (cd "$prefix" && find . | sort && find . -type f -print0 | sort -z | xargs -0 md5sum); }
listing >"$scratch/before"

for file in bin/fabrion bin/fabrion-cli lib/fabrion/Ethernet_Update \
            share/fabrion/LANGUAGE/English.lng share/fabrion/LANGUAGE/DefaultFlag.bmp \
            share/applications/example.zentiq.Fabrion.desktop share/metainfo/example.zentiq.Fabrion.metainfo.xml \
            share/icons/hicolor/scalable/apps/fabrion.svg share/icons/hicolor/48x48/apps/fabrion.png \
            share/icons/hicolor/256x256/apps/fabrion.png share/man/man1/fabrion.1.gz \
            share/man/man1/fabrion-cli.1.gz share/doc/fabrion/copyright; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ "$(ls "$prefix/bin")" = "$(printf 'fabrion\nfabrion-cli')" ] || fail "bin/ holds $(ls "$prefix/bin")"
cmp -s "$prefix/share/fabrion/LANGUAGE/English.lng" "$packaging/../src/texts/English.lng" ||
  fail "the shipped English.lng differs from the source"

home=$scratch/home
user=$home/.local/share/fabrion
mkdir -p "$home" "$scratch/cwd"
cd "$scratch/cwd"
export HOME=$home
unset XDG_DATA_HOME FABRION_APP_DIR

version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/fabrion" --version) ||
  fail "fabrion --version without a display"
[ "$version" = "fabrion 1.000" ] || fail "fabrion --version said '$version'"
[ "$("$prefix/bin/fabrion-cli" --version)" = "fabrion-cli 1.000" ] || fail "fabrion-cli --version"
status=0
"$prefix/bin/fabrion" --no-such-option 2>"$scratch/usage" || status=$?
[ "$status" = 2 ] && grep -q '^usage: fabrion' "$scratch/usage" || fail "a wrong argument gave $status"

status=0
"$prefix/bin/fabrion-cli" no-such-command >"$scratch/out" 2>"$scratch/usage" || status=$?
[ "$status" = 2 ] && [ ! -s "$scratch/out" ] && grep -q '^usage: fabrion-cli' "$scratch/usage" ||
  fail "a wrong command gave $status"
# Every command that --help lists has its exit statuses there and its place in the manual page.
"$prefix/bin/fabrion-cli" --help >"$scratch/help"
commands=$(sed -n '/^commands:/,/^$/p' "$scratch/help" | awk '/^  [a-z]/ {print $1}')
[ "$(echo "$commands" | wc -l)" -ge 6 ] || fail "--help lists: $commands"
zcat "$prefix/share/man/man1/fabrion-cli.1.gz" >"$scratch/manual"
for command in $commands; do
  grep -qx "  $command:" "$scratch/help" || fail "--help gives no exit status of $command"
  grep -q "^\.B[IR]* \"\?$command[\" ]" "$scratch/manual" || fail "the manual page lacks $command"
done

"$prefix/bin/fabrion-cli" texts >"$scratch/texts"
[ "$(wc -l <"$scratch/texts")" = 1600 ] && grep -qx 'STR0 = ¶Begin¶' "$scratch/texts" ||
  fail "fabrion-cli texts printed $(head -c 200 "$scratch/texts")"
mkdir -p "$scratch/Plant 7/bin"
"$prefix/bin/fabrion-cli" bank "$scratch/Plant 7" | grep -q '^checksum ' || fail "fabrion-cli bank"
[ "$(stat -c %s "$scratch/Plant 7/bin/bank.bin")" = 2048 ] || fail "bank.bin is not 2048 bytes"
[ ! -e "$user" ] || fail "the command-line tool made the per-user folder without a need"

# The configurator, headless: it makes the per-user folder on its first start and writes its settings
# there when it is asked to end.
"$prefix/bin/fabrion" >"$scratch/fabrion.log" 2>&1 &
fabrion_pid=$!
for _ in $(seq 1 300); do
  [ -d "$user/MASTER" ] && [ -d "$user/PROJECTS" ] && [ -d "$user/LANGUAGE" ] && break
  kill -0 "$fabrion_pid" 2>/dev/null || { cat "$scratch/fabrion.log"; fail "fabrion ended by itself"; }
  sleep 0.1
done
[ -d "$user/LANGUAGE" ] || fail "no per-user folder after 30 s"
[ ! -e "$user/Fabrion.xml" ] || fail "Fabrion.xml written before the end"
kill -TERM "$fabrion_pid"
for _ in $(seq 1 300); do kill -0 "$fabrion_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$fabrion_pid" 2>/dev/null && fail "fabrion still runs 30 s after SIGTERM"
status=0
wait "$fabrion_pid" || status=$?
fabrion_pid=
[ "$status" = 0 ] || { cat "$scratch/fabrion.log"; fail "fabrion ended with $status"; }
grep -q '<language>English</language>' "$user/Fabrion.xml" || fail "Fabrion.xml not written on SIGTERM"

# Update Device from a script: the job goes into the per-user folder, and the installed stand-in, told
# where that is, finds it and the firmware image of the per-user MASTER/.
head -c 300 /dev/zero >"$user/MASTER/Sim318-Q552.sim"
status=0
"$prefix/bin/fabrion-cli" update "$scratch/Plant 7" --ip 127.0.0.1 --skip-ping >"$scratch/update.log" 2>&1 ||
  status=$?
[ "$status" = 0 ] || { cat "$scratch/update.log"; fail "fabrion-cli update ended with $status"; }
grep -q "Running $prefix/lib/fabrion/Ethernet_Update" "$scratch/update.log" &&
  grep -q 'The job is sound.' "$scratch/update.log" || { cat "$scratch/update.log"; fail "update report"; }
[ -f "$user/Ethernet_Update.xml" ] || fail "no job file in the per-user folder"

[ -z "$(ls -A "$scratch/cwd")" ] || fail "files written into the current folder: $(ls -A "$scratch/cwd")"
listing >"$scratch/after"
diff "$scratch/before" "$scratch/after" >&2 || fail "the installed folders changed"
echo "install_layout: installed layout sound"
