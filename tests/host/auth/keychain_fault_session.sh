#!/usr/bin/env bash
# Runs a test program inside a D-Bus session of its own whose Secret Service is faulty, with a
# throw-away HOME, naming the fault in ZENDRA_KEYCHAIN_FAULT:
#   no_provider  a session bus on which nothing provides the Secret Service or can start it
#   locked       gnome-keyring with an unlocked login keyring (password ZENDRA_KEYRING_PASSWORD)
#                that the test locks; unlocking then asks through a prompt on DISPLAY, which
#                should be a display of the test's own (tests/support/x11_fault_display.sh plain)
set -euo pipefail
fault=$1
shift
dir=$(mktemp -d /tmp/zendra-keychain-fault.XXXXXX)
trap 'rm -rf "$dir"' EXIT
export HOME=$dir/home XDG_RUNTIME_DIR=$dir/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ZENDRA_KEYCHAIN_FAULT=$fault ZENDRA_KEYRING_PASSWORD=zendra-fault-test

case $fault in
  no_provider)
    # The standard session configuration without its service folders: no activation at all.
    cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-run-session --config-file="$dir/bus.conf" -- "$@"
    ;;
  locked)
    dbus-run-session -- bash -c '
      eval "$(printf %s "$ZENDRA_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets)"
      export GNOME_KEYRING_CONTROL
      "$@"' bash "$@"
    ;;
  *)
    echo "unknown fault $fault" >&2
    exit 2
    ;;
esac
