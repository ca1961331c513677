#!/usr/bin/env bash
# Runs a test program in a network of its own, so that what it multicasts
# (mDNS, WS-Discovery probes) never leaves the machine:
#   lan-namespace.sh PROGRAM [ARGS...]
# The namespace's only interface is the loopback, with multicast on and
# routed there; a private system D-Bus and an Avahi daemon run on it, and
# TARVEL_LAN=1 tells the program it is inside. Without the rights to make a
# namespace (not root) PROGRAM runs as it is, without TARVEL_LAN, and its
# tests that need the network skip. Everything started here ends with PROGRAM;
# the exit status is PROGRAM's.
set -u
if [ -z "${TARVEL_LAN_INNER:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare --net --mount true 2>/dev/null; then
    exec "$@"
  fi
  exec env TARVEL_LAN_INNER=1 unshare --net --mount --fork "$(readlink -f "$0")" "$@"
fi
unset TARVEL_LAN_INNER
work=$(mktemp -d)
ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo || exit 2
# The system bus and Avahi's run folder are this namespace's own.
mkdir -p /run/dbus /run/avahi-daemon &&
  mount -t tmpfs tmpfs /run/dbus && mount -t tmpfs tmpfs /run/avahi-daemon || exit 2
dbus_pid=$(dbus-daemon --system --fork --nopidfile --print-pid) || exit 2
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
printf '[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n[publish]\npublish-workstation=no\n[wide-area]\nenable-wide-area=no\n' >"$work/avahi.conf"
avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits >"$work/avahi.log" 2>&1 &
avahi_pid=$!
trap 'kill $avahi_pid $dbus_pid 2>/dev/null; wait $avahi_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do avahi-browse -at -p >/dev/null 2>&1 && break; sleep 0.1; done
TARVEL_LAN=1 "$@"
