#!/usr/bin/env bash
# The Debian packages made from a build folder, unpacked into a throwaway root and run from
# there: the package contents and control data, lims-sim's maintainer scripts through a whole
# install, enable, upgrade, remove and purge (maintainer_round.sh), both programs' command
# lines, the service unit, and the installed station under Xvfb against the installed lims-sim
# up to its login window, with its status pictures in their installed folder.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pcbench-package.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...: the command must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# ---- the packages
cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; exit 1; }
station=$(ls "$work"/out/pcbench_*.deb)
sim=$(ls "$work"/out/lims-sim_*.deb)
version=$(dpkg-deb -f "$station" Version)
echo "packages: $(basename "$station") $(basename "$sim")"

# Dependencies computed from the binaries: the station's Qt libraries and unixODBC; the
# simulator's SQLite and no Qt.
station_deps=$(dpkg-deb -f "$station" Depends)
sim_deps=$(dpkg-deb -f "$sim" Depends)
check "station depends on Qt Widgets, unixODBC and the FreeTDS driver" \
  grep -q 'libqt6widgets6.*' <<< "$station_deps"
check "station depends on libodbc" grep -Eq 'libodbc[0-9]' <<< "$station_deps"
check "station depends on libcups (its print jobs)" grep -Eq 'libcups2' <<< "$station_deps"
check "station depends on tdsodbc and adduser" grep -q 'adduser.*tdsodbc' <<< "$station_deps"
check "lims-sim depends on SQLite" grep -q 'libsqlite3' <<< "$sim_deps"
check "lims-sim does not depend on Qt" bash -c '! grep -q libqt <<< "$1"' _ "$sim_deps"

# Control files: maintainer scripts and conffiles.
dpkg-deb -e "$station" "$work/ctl-station"
dpkg-deb -e "$sim" "$work/ctl-sim"
check "station conffiles" grep -qx /etc/pcbench/pcbench.ini "$work/ctl-station/conffiles"
check "lims-sim conffiles" \
  bash -c 'grep -qx /etc/default/lims-sim "$1" && grep -qx /etc/lims-sim/password "$1"' _ \
  "$work/ctl-sim/conffiles"
check "station postinst creates the group pcbench" \
  grep -q 'addgroup --system --quiet pcbench' "$work/ctl-station/postinst"
check "lims-sim postinst creates the system user lims-sim" \
  grep -q 'adduser --system --group' "$work/ctl-sim/postinst"
for script in "$work"/ctl-*/p*; do
  check "$(basename "$(dirname "$script")")/$(basename "$script") is valid sh" sh -n "$script"
done

# Modes of the secrets in the package (the group is set by postinst).
listing=$(dpkg-deb -c "$station"; dpkg-deb -c "$sim")
check "settings file 0640" grep -Eq '^-rw-r----- root/root .* \./etc/pcbench/pcbench\.ini$' <<< "$listing"
check "password file 0640" grep -Eq '^-rw-r----- root/root .* \./etc/lims-sim/password$' <<< "$listing"
check "nothing but root owns a file" bash -c '! grep -v " root/root " <<< "$1"' _ "$listing"

# lintian: no error, warning or pedantic tag beyond the overrides shipped with the packages.
if command -v lintian >/dev/null; then
  if lintian --pedantic --fail-on error,warning,pedantic "$station" "$sim" > "$work/lintian.log" 2>&1
  then
    echo "ok: lintian"
  else
    fail "lintian: $(grep -v '^running with root privileges' "$work/lintian.log")"
  fi
else
  fail "lintian is not installed (scripts/packages.txt)"
fi

# ---- install -> enable -> upgrade -> remove -> purge with dpkg and the maintainer scripts,
# in a copy-on-write view of this system where PID 1 is not systemd (maintainer_round.sh).
# It needs root and a mount namespace; elsewhere it is said to be skipped.
if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  set +e
  unshare --mount --propagation private "$(dirname "$0")/maintainer_round.sh" "$sim" \
    "$work/round" > "$work/round.log" 2>&1
  set -e
  grep -E '^(ok|FAIL): ' "$work/round.log" || true
  n=$(grep -c '^FAIL: ' "$work/round.log" || true)
  failures=$((failures + n))
  if ! grep -q '^ok: ' "$work/round.log"; then
    fail "maintainer scripts round: $(cat "$work/round.log")"
  fi
else
  echo "skipped: the maintainer scripts round (install, enable, upgrade, remove, purge) needs root and a mount namespace"
fi

# ---- unpacked into a throwaway root
root="$work/root"
dpkg-deb -x "$station" "$root"
dpkg-deb -x "$sim" "$root"
images="$root/usr/share/pcbench/images"
for kind in s w p; do
  for state in ready done; do
    check "status picture cs_${kind}_${state}.jpg installed" test -s "$images/cs_${kind}_${state}.jpg"
  done
done
# The program's default images folder is the folder the package fills. strings may take a
# byte pair in front of the text for a character of it (how the program's data lies decides),
# so the folder is looked for at a line's end after anything that cannot belong to a path.
check "default images folder compiled in is /usr/share/pcbench/images" \
  bash -c 'strings -el "$1" | grep -Eq "(^|[^[:alnum:]_/-])/usr/share/pcbench/images\$"' _ "$root/usr/bin/pcbench"
check "installed settings name the installed images folder" \
  grep -Eq '^images_folder *= */usr/share/pcbench/images$' "$root/etc/pcbench/pcbench.ini"
for f in usr/share/applications/pcbench.desktop usr/share/icons/hicolor/scalable/apps/pcbench.svg \
         usr/share/man/man1/pcbench.1.gz usr/share/man/man1/lims-sim.1.gz \
         usr/share/doc/pcbench/copyright usr/share/doc/lims-sim/copyright \
         usr/share/doc/lims-sim/README.md lib/systemd/system/lims-sim.service \
         etc/default/lims-sim usr/share/pcbench/kiosk/pcbench-kiosk; do
  check "installed /$f" test -s "$root/$f"
done
check "kiosk session script is executable" test -x "$root/usr/share/pcbench/kiosk/pcbench-kiosk"

# ---- command lines (no display needed)
out=$(env -u DISPLAY "$root/usr/bin/lims-sim" --version)
check "lims-sim --version" test "$out" = "lims-sim $version"
out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/pcbench" --version)
check "pcbench --version" test "$out" = "pcbench $version"
out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/pcbench" --help)
check "pcbench --help names --config" grep -q -- '--config FILE' <<< "$out"
for bad in "--no-such-option" "stray-argument" "--config" "--config $work/missing.ini"; do
  set +e
  # shellcheck disable=SC2086
  err=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/pcbench" $bad 2>&1 >/dev/null)
  status=$?
  set -e
  check "pcbench $bad refused with status 2" test "$status" = 2
  check "pcbench $bad prints why" test -n "$err"
done

# ---- the service unit
if command -v systemd-analyze >/dev/null; then
  # The unit in the throwaway root beside the system's own targets; its manual page there too.
  cp -an /lib/systemd/system/. "$root/lib/systemd/system/"
  if verify=$(MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" \
                lims-sim.service 2>&1) && [ -z "$verify" ]; then
    echo "ok: systemd-analyze verify lims-sim.service"
  else
    fail "systemd-analyze verify lims-sim.service: $verify"
  fi
else
  fail "systemd-analyze is not installed (scripts/packages.txt: systemd)"
fi

# ---- the installed station against the installed training LIMS, up to its login window
run="$work/run"
mkdir -p "$run/runs" "$run/state"
"$root/usr/bin/lims-sim" --db "$run/lims.sqlite" --port 0 --print-port \
  --run-folder "$run/runs/" --log-statements "$run/statements.log" \
  --password-file "$root/etc/lims-sim/password" > "$run/port" 2> "$run/lims-sim.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$run/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$run/port")
driver=$(find /usr/lib -name libtdsodbc.so 2>/dev/null | head -n 1)
printf '[FreeTDS]\nDriver = %s\n' "$driver" > "$run/odbcinst.ini"
printf '[LIMSLINK_ODBC]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = %s\nTDS_Version = 7.4\nClientCharset = UTF-8\n' \
  "$port" > "$run/odbc.ini"
printf '[global]\ntds version = 7.4\n' > "$run/freetds.conf"
# The installed settings file as it is (its connection string must log in to the installed
# training LIMS with its installed password), with the images folder inside this root.
# Private, as installed: the station warns at start about a password file every user can read.
(umask 077; sed "s|^images_folder *=.*|images_folder = $images|" "$root/etc/pcbench/pcbench.ini" > "$run/pcbench.ini")

shot="$work/login.png"
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" env -u QT_QPA_PLATFORM \
  ODBCSYSINI="$run" ODBCINI="$run/odbc.ini" FREETDSCONF="$run/freetds.conf" \
  XDG_STATE_HOME="$run/state" HOME="$run" \
  bash -c '
    "$1" --config "$2" > "$3/pcbench.out" 2>&1 & app=$!
    # The login window: black over the whole screen, the splash picture in its middle.
    for _ in $(seq 60); do
      sleep 0.5
      kill -0 $app 2>/dev/null || break
      import -window root "$4" 2>/dev/null || continue
      corner=$(convert "$4" -format "%[fx:int(255*max(p{5,5}.r,p{5,5}.g,p{5,5}.b))]" info:)
      middle=$(convert "$4" -format "%[fx:int(255*max(p{960,500}.r,p{960,500}.g,p{960,500}.b))]" info:)
      # The first picture looks alike: the station log says when the login window is shown.
      grep -q "app: login window shown" "$3/state/pcbench/station.log" 2>/dev/null || continue
      if [ "$corner" = 0 ] && [ "$middle" -gt 10 ]; then echo shown > "$3/login"; break; fi
    done
    # SIGTERM ends the station in order at any moment; one that does not stop is killed so
    # that the test ends (and fails on its exit line below).
    kill $app 2>/dev/null
    for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
    kill -9 $app 2>/dev/null
    wait $app 2>/dev/null || true' _ \
  "$root/usr/bin/pcbench" "$run/pcbench.ini" "$run" "$shot"
if [ -f "$run/login" ]; then
  echo "ok: the installed station shows its login window"
  [ -z "${PCBENCH_PACKAGE_SHOT:-}" ] || cp "$shot" "$PCBENCH_PACKAGE_SHOT"
else
  fail "the installed station did not reach its login window"
  cat "$run/pcbench.out" "$run/lims-sim.err" >&2 || true
fi
# Start-up went through the installed LIMS: the first rack was loaded.
check "start-up loaded a rack from the installed LIMS" grep -q outstanding_rackTests "$run/statements.log"
# The station log in the user's state folder: the start-up line names the settings file, the
# data source and the installed pictures; the stop by SIGTERM is an orderly exit.
log="$run/state/pcbench/station.log"
check "station log written under \$XDG_STATE_HOME/pcbench" test -s "$log"
check "station log: start-up line with the installed pictures" grep -Eq \
  "app: started pcbench $version, pid [0-9]+; settings $run/pcbench.ini; data source LIMSLINK_ODBC; images folder $images \(6 of 6 status pictures\)" \
  "$log"
check "station log: login window shown" grep -q 'app: login window shown' "$log"
check "station log: the start-up statements" grep -q 'lims: exec labrack.dbo.outstanding_rackTests .* | [0-9]* ms, [0-9]* rows' "$log"
check "station log: stopped by SIGTERM" grep -q 'app: exit, status 143' "$log"
check "station log: mode 0600" test "$(stat -c %a "$log")" = 600

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all package checks passed"
