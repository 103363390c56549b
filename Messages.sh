#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Extracts the translatable texts of Telvane into the message template
# $podir/telvane.pot: the i18n() texts of the sources and the texts of the forms and
# of the settings schema.
#
# KDE's translation tooling sets EXTRACTRC, XGETTEXT and podir itself. Run by hand,
# "sh Messages.sh" uses the project's own form extractor and plain xgettext, and
# refreshes po/telvane.pot.
set -eu

top="$(cd "$(dirname "$0")" && pwd)"
podir="${podir:-$top/po}"
case "$podir" in
/*) ;;
*) podir="$PWD/$podir" ;;
esac

# The fallbacks are functions, so that paths and options with blanks survive.
extractrc_fallback() {
    python3 "$top/tools/extractrc.py" "$@"
}
xgettext_fallback() {
    xgettext --from-code=UTF-8 -C --kde -ci18n \
        -ki18n:1 -ki18nc:1c,2 -ki18np:1,2 -ki18ncp:1c,2,3 \
        -kki18n:1 -kki18nc:1c,2 -kki18np:1,2 -kki18ncp:1c,2,3 \
        -kI18N_NOOP:1 -kI18NC_NOOP:1c,2 -kxi18n:1 -kxi18nc:1c,2 \
        --package-name=telvane --copyright-holder="The Telvane developers" \
        --msgid-bugs-address=https://telvane.org/bugs "$@"
}
EXTRACTRC="${EXTRACTRC:-extractrc_fallback}"
XGETTEXT="${XGETTEXT:-xgettext_fallback}"

cd "$top"
# rc.cpp goes into a folder of its own, so that runs side by side never share it; the
# search path keeps its name in the template plain "rc.cpp".
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
sources="app core mainwindow preferences settings"
# shellcheck disable=SC2086 # the tools are commands with options
$EXTRACTRC $(find $sources \( -name '*.ui' -o -name '*.kcfg' \) | LC_ALL=C sort) >"$scratch/rc.cpp"
# shellcheck disable=SC2086
$XGETTEXT -D "$scratch" -D . rc.cpp $(find $sources \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort) \
    -o "$podir/telvane.pot"
# The desktop entry's and the AppStream data's texts join them; the build merges their
# translations back with msgfmt.
join_template() {
    xgettext --from-code=UTF-8 -j --package-name=telvane --copyright-holder="The Telvane developers" \
        --msgid-bugs-address=https://telvane.org/bugs -o "$podir/telvane.pot" "$@"
}
join_template -L Desktop -k -kName -kGenericName -kComment packaging/org.telvane.Telvane.desktop
join_template --its=packaging/its/telvane-metainfo.its packaging/org.telvane.Telvane.metainfo.xml
