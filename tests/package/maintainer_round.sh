#!/usr/bin/env bash
# lims-sim's package installed, enabled, upgraded, removed and purged with dpkg and its real
# maintainer scripts, in a copy-on-write view of this system (an overlay over /, in a private
# mount namespace, left behind with it) whose /run is empty: PID 1 is not systemd there, as
# in a container. A second round lets systemd seem to run (/run/systemd/system and a
# systemctl that writes down what it is asked) to see the reload, the restart and the stop.
#   maintainer_round.sh LIMS_SIM_DEB WORK_DIR      (as root; run by install_test.sh)
# Prints "ok: ..." and "FAIL: ..." lines; exits non-zero when a check failed.
set -euo pipefail
deb=$1
work=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# The upgrade: the same package one version higher.
version=$(dpkg-deb -f "$deb" Version)
mkdir -p "$work/pkg" "$work/upper" "$work/scratch" "$work/root"
cp "$deb" "$work/lims-sim_1.deb"
dpkg-deb -R "$deb" "$work/pkg"
sed -i "s/^Version: .*/Version: $version+1/" "$work/pkg/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/pkg" "$work/lims-sim_2.deb" >/dev/null

root=$work/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/scratch" "$root"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/run"
mount -t tmpfs tmpfs "$root/tmp"
cp "$work"/lims-sim_[12].deb "$root/tmp/"
# A container's policy-rc.d may forbid every start and stop; this root has none. Nor does it
# rebuild the manual pages' index at every step (man-db's trigger, a minute each).
rm -f "$root/usr/sbin/policy-rc.d" "$root/var/lib/man-db/auto-update"
inside() {
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
dpkg_() { inside dpkg --force-confnew "$@" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; return 1; }; }
inside dpkg --purge lims-sim >/dev/null 2>&1 || true

wants=$root/etc/systemd/system/multi-user.target.wants/lims-sim.service
mask=$root/etc/systemd/system/lims-sim.service
state=$root/var/lib/systemd/deb-systemd-helper-enabled
linked() { [ -L "$1" ]; }
gone() { ! [ -e "$1" ] && ! [ -L "$1" ]; }

# ---- PID 1 is not systemd
check "install" dpkg_ -i /tmp/lims-sim_1.deb
check "install: the unit is installed, not enabled" \
  bash -c '[ -f "$1/lib/systemd/system/lims-sim.service" ] && ! [ -L "$2" ]' _ "$root" "$wants"
check "install: deb-systemd-helper knows the unit" test -e "$state/lims-sim.service.dsh-also"
check "enable (systemctl, offline)" inside systemctl enable lims-sim.service
check "enable: multi-user.target.wants/lims-sim.service" linked "$wants"
check "upgrade" dpkg_ -i /tmp/lims-sim_2.deb
check "upgrade: version $version+1" \
  test "$(inside dpkg-query -W -f '${Version}' lims-sim)" = "$version+1"
check "upgrade: still enabled" linked "$wants"
check "remove" dpkg_ -r lims-sim
check "remove: the program is gone" gone "$root/usr/bin/lims-sim"
check "remove: the unit is masked" test "$(readlink "$mask")" = /dev/null
check "purge" dpkg_ -P lims-sim
check "purge: no multi-user.target.wants/lims-sim.service left, dangling or not" gone "$wants"
check "purge: the mask is gone" gone "$mask"
check "purge: deb-systemd-helper's state is gone" \
  bash -c '! ls "$1" 2>/dev/null | grep -q lims-sim' _ "$state"
check "purge: the password file's mode is forgotten" \
  bash -c '[ -z "$(chroot "$1" dpkg-statoverride --list /etc/lims-sim/password)" ]' _ "$root"
check "purge: /etc/lims-sim is gone" gone "$root/etc/lims-sim/password"

# ---- systemd seems to run
mkdir -p "$root/run/systemd/system"
cat > "$root/usr/local/bin/systemctl" <<'FAKE'
#!/bin/sh
echo "$*" >> /tmp/systemctl.log
case "$*" in *is-enabled*) echo enabled ;; esac
exit 0
FAKE
chmod 755 "$root/usr/local/bin/systemctl"
calls() { cat "$root/tmp/systemctl.log" 2>/dev/null; : > "$root/tmp/systemctl.log"; }
dpkg_ -i /tmp/lims-sim_1.deb
log=$(calls)
check "install with systemd: daemon-reload, no start" \
  bash -c 'grep -q daemon-reload <<< "$1" && ! grep -Eq "(start|restart) .*lims-sim" <<< "$1"' _ "$log"
dpkg_ -i /tmp/lims-sim_2.deb
log=$(calls)
check "upgrade with systemd: daemon-reload and try-restart, no stop" \
  bash -c 'grep -q daemon-reload <<< "$1" && grep -q "try-restart lims-sim.service" <<< "$1" &&
           ! grep -q "stop lims-sim" <<< "$1"' _ "$log"
dpkg_ -r lims-sim
log=$(calls)
check "remove with systemd: stop, then daemon-reload" \
  bash -c 'grep -q "stop lims-sim.service" <<< "$1" && grep -q daemon-reload <<< "$1"' _ "$log"
dpkg_ -P lims-sim

[ "$failures" -eq 0 ]
