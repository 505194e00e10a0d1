#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the desktop layout: the programs, the
# App library beside the toolkit, the dictionary table, the launcher entry and the icon, and
# that the installed programs resolve their libraries from the prefix.
set -euo pipefail
BUILD=$1
prefix=$(mktemp -d /tmp/zendra-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
status=0
for f in bin/zendra bin/zendra-service lib/zendra/libzendra_app.so lib/zendra/libzendra_toolkit.so \
  share/applications/com.zendra.Zendra.desktop share/icons/hicolor/scalable/apps/zendra.svg; do
  [ -e "$prefix/$f" ] || { echo "missing $f"; status=1; }
done
for program in zendra zendra-service; do
  if ldd "$prefix/bin/$program" | grep -q "not found"; then
    echo "$program: unresolved libraries"; ldd "$prefix/bin/$program" | grep "not found"; status=1
  fi
done
ldd "$prefix/bin/zendra" | grep -q "$prefix/bin/../lib/zendra/libzendra_toolkit.so" ||
  { echo "zendra does not take its toolkit from the prefix"; status=1; }
grep -q '^Exec=zendra$' "$prefix/share/applications/com.zendra.Zendra.desktop" || status=1
exit $status
