#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a fresh prefix and checks what lands there, against our own
# list and against the FreeBSD port's packing list.
#   installtest.sh CMAKE BUILD_DIR PREFIX PKG_PLIST PLUGIN_DIR
# PLUGIN_DIR: the plugin folder, relative to the prefix; the port calls it %%QT_PLUGINDIR%%.
set -eu
cmake=$1 build=$2 prefix=$3 plist=$4 plugindir=$5
id=org.telvane.Telvane
sizes="16 22 32 48 64 128"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# No file name here has blanks, so plain word lists will do.
expected="bin/telvane bin/telvanectl share/applications/$id.desktop share/metainfo/$id.metainfo.xml
share/icons/hicolor/scalable/apps/$id.svg $plugindir/telvane_plugins/telvane_knotifications.so"
for size in $sizes; do
    expected="$expected share/icons/hicolor/${size}x${size}/apps/$id.png"
done
for file in $expected; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/telvane" ] || fail "bin/telvane is not executable"
[ -x "$prefix/bin/telvanectl" ] || fail "bin/telvanectl is not executable"

# Every PNG has the size its folder names (width and height from the IHDR chunk).
for size in $sizes; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || continue
    got=$(od -An -tu1 -j16 -N8 "$png" |
        awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }')
    [ "$got" = "${size}x${size}" ] || fail "$png is $got"
done

# The menu entry and the AppStream data point at what was installed.
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if [ -f "$desktop" ]; then
    grep -qx "Exec=telvane" "$desktop" || fail "the desktop file does not start bin/telvane"
    grep -qx "Icon=$id" "$desktop" || fail "the desktop file does not name the icon $id"
    grep -qx "Categories=Qt;KDE;Science;Astronomy;" "$desktop" || fail "the desktop file's categories are not Qt;KDE;Science;Astronomy;"
    for key in GenericName Comment; do
        grep -q "^$key\[de\]=." "$desktop" || fail "the desktop file has no German $key"
    done
fi
if [ -f "$metainfo" ]; then
    grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    for element in summary p li caption; do
        grep -q "<$element xml:lang=\"de\">" "$metainfo" || fail "the metainfo has no German $element"
    done
fi

# The port's packing list and the install agree both ways. Catalogues listed there are
# required once the build installs any.
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
listed=$(grep -v -e '^@' -e '^[[:space:]]*$' "$plist" | sed "s|%%QT_PLUGINDIR%%|$plugindir|" | sort)
for file in $installed; do
    echo "$listed" | grep -qxF "$file" || fail "installed but not in pkg-plist: $file"
done
for file in $listed; do
    case $file in
    share/locale/*) [ -d "$prefix/share/locale" ] || continue ;;
    esac
    echo "$installed" | grep -qxF "$file" || fail "in pkg-plist but not installed: $file"
done
for file in $expected; do
    echo "$listed" | grep -qxF "$file" || fail "not in pkg-plist: $file"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "$(echo "$installed" | wc -l) files installed into $prefix"
