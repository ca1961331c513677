#!/usr/bin/env bash
# Runs a command inside a headless Wayland desktop with the screen-cast portal:
#   wayland-session.sh COMMAND [ARGS...]
# On a private D-Bus session bus that starts no service by itself (so a test
# can stop the portal and have none): sway with its headless backend (one
# 1280x1024 output, HEADLESS-1, plain blue #0000FF, every window floating at
# 1000,800), PipeWire and WirePlumber, and xdg-desktop-portal with the wlroots
# backend set to share that output without asking. COMMAND runs with
# WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and
# TARVEL_PORTAL_PID (the portal's process) set; everything stops when it ends.
# With TARVEL_WL_XWAYLAND=1 it also starts XWayland (rootless, the X server a
# Wayland desktop gives its X11 programs) and sets DISPLAY to it.
# Its exit status is the command's; 2 when the desktop did not start.
# sway refuses to run as root: as root, the session runs as the user
# TARVEL_WL_USER (default "tarveltest", made if missing), so COMMAND and the
# files it reads must be usable by that user.
set -u
self=$(readlink -f "$0")
if [ "$(id -u)" = 0 ]; then
  user=${TARVEL_WL_USER:-tarveltest}
  id "$user" >/dev/null 2>&1 || useradd -m "$user" || exit 2
  exec runuser -u "$user" -- env TARVEL_WL_USER="$user" "$self" "$@"
fi
if [ -z "${TARVEL_WL_INNER:-}" ]; then
  conf=$(mktemp)
  # A session bus without service activation: only what this script starts answers.
  cat > "$conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  env TARVEL_WL_INNER=1 dbus-run-session --config-file="$conf" -- "$self" "$@"
  status=$?
  rm -f "$conf"
  exit $status
fi
work=$(mktemp -d); trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run; mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data XDG_CURRENT_DESKTOP=sway
export HOME=$work/home; mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME/xdg-desktop-portal-wlr"
cat > "$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 bg #0000FF solid_color
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable, move position 1000 800
CONF
printf '[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n' > "$XDG_CONFIG_HOME/xdg-desktop-portal-wlr/config"
fail() { echo "wayland-session: $1" >&2; tail -5 "$2" >&2; exit 2; }
sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
for i in $(seq 1 50); do ls "$XDG_RUNTIME_DIR"/wayland-[0-9] >/dev/null 2>&1 && break; sleep 0.2; done
sock=$(ls "$XDG_RUNTIME_DIR"/wayland-[0-9] 2>/dev/null | head -1)
[ -n "$sock" ] || fail "sway did not start" "$work/sway.log"
export WAYLAND_DISPLAY=$(basename "$sock")
export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1)
if [ -n "${TARVEL_WL_XWAYLAND:-}" ]; then
  Xwayland -rootless -nolisten tcp -displayfd 3 3>"$work/display" > "$work/xwayland.log" 2>&1 &
  for i in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.2; done
  [ -s "$work/display" ] || fail "XWayland did not start" "$work/xwayland.log"
  export DISPLAY=:$(cat "$work/display")
fi
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR XDG_CONFIG_HOME 2>/dev/null
pipewire > "$work/pipewire.log" 2>&1 &
for i in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
wireplumber > "$work/wireplumber.log" 2>&1 &
/usr/libexec/xdg-desktop-portal-wlr > "$work/xdpw.log" 2>&1 &
/usr/libexec/xdg-desktop-portal > "$work/portal.log" 2>&1 &
export TARVEL_PORTAL_PID=$!
ready=
for i in $(seq 1 50); do
  if busctl --user get-property org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
      org.freedesktop.portal.ScreenCast AvailableSourceTypes >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.2
done
[ -n "$ready" ] || fail "the screen-cast portal did not answer" "$work/portal.log"
"$@"
