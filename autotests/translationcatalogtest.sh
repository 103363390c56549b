#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the message catalogues and the text extraction.
#   translationcatalogtest.sh coverage SOURCE_DIR
#       every message of a template freshly extracted by Messages.sh has a finished
#       German translation, and the German catalogue's placeholders are sound
#   translationcatalogtest.sh template SOURCE_DIR
#       po/telvane.pot holds the same messages as a fresh template (line numbers and
#       dates may differ)
#   translationcatalogtest.sh extractor SOURCE_DIR BUILD_DIR
#       the texts that Messages.sh extracts from the forms and the settings schema
#       are exactly those that the compiled forms and settings code look up at run
#       time, with the same contexts
#   translationcatalogtest.sh fixture SOURCE_DIR FORM SCHEMA FORM_HEADER SCHEMA_CODE
#       the same for a form and a schema made to try the extractor's corners
set -eu
mode=$1 source=$2
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fresh_template() {
    podir="$scratch" sh "$source/Messages.sh"
    fresh="$scratch/telvane.pot"
}

# The texts of compiled forms (ui_*.h) and schema code, as a template. The form
# compiler writes tr2i18n("text", nullptr) for a text without context and
# tr2i18n("text", "context") for one with; they differ by argument count once the
# nullptr is gone.
generated_template() {
    mkdir "$scratch/generated"
    for file in "$@"; do
        sed 's/, nullptr)/)/g' "$file" >"$scratch/generated/$(basename "$file")"
    done
    (cd "$scratch/generated" && xgettext --from-code=UTF-8 -C --kde -ktr2i18n:1,1t -ktr2i18n:1,2c,2t \
        -ki18n:1 -ki18nc:1c,2 -o "$scratch/generated.pot" *)
}

same_messages() {
    status=0
    msgcmp --use-untranslated "$1" "$2" || status=1
    msgcmp --use-untranslated "$2" "$1" || status=1
    return $status
}

case $mode in
coverage)
    fresh_template
    msgfmt --check -o /dev/null "$source/po/de/telvane.po"
    # Untranslated and fuzzy entries count as missing.
    msgcmp "$source/po/de/telvane.po" "$fresh" || {
        echo "po/de/telvane.po lacks translations: after ./dev shell sh Messages.sh, run"
        echo "./dev shell msgmerge -U po/de/telvane.po po/telvane.pot and translate the new entries"
        exit 1
    }
    ;;
template)
    fresh_template
    same_messages "$source/po/telvane.pot" "$fresh" || {
        echo "po/telvane.pot is out of date: ./dev shell sh Messages.sh refreshes it"
        exit 1
    }
    ;;
extractor)
    fresh_template
    build=$3
    generated_template "$build"/ui_*.h "$build/core/options.cpp"
    msggrep --location=rc.cpp -o "$scratch/extracted.pot" "$fresh"
    same_messages "$scratch/extracted.pot" "$scratch/generated.pot"
    ;;
fixture)
    form=$3 schema=$4
    python3 "$source/tools/extractrc.py" "$form" "$schema" >"$scratch/rc.cpp"
    xgettext --from-code=UTF-8 -C --kde -ki18n:1 -ki18nc:1c,2 -o "$scratch/extracted.pot" "$scratch/rc.cpp"
    generated_template "$5" "$6"
    same_messages "$scratch/extracted.pot" "$scratch/generated.pot"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
echo "$mode: ok"
