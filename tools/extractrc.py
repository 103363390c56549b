#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the translatable texts of Qt Designer forms (.ui) and KConfigXT schemas
(.kcfg) as i18n() calls to standard output, for xgettext to pick up.

A stand-in for KDE's extractrc where that is not installed, with the same output:
each text is preceded by "// i18n: file: FILE:LINE" and "// i18n: ectx: ..." comments
(xgettext -ci18n turns them into comments for the translators), and a text with a
context becomes i18nc("context", "text"), as the form compiler and the schema
compiler look it up at run time.

    extractrc.py FILE...   >> rc.cpp

Forms: every <string> except those marked notr="true"; its "comment" attribute is the
context, its "extracomment" attribute a comment for the translators. Schemas: the
<label>, <tooltip> and <whatsthis> texts; their "context" attribute is the context.
Other XML files: the <text>, <title>, <string>, <label>, <tooltip> and <whatsthis>
texts, with "context" or "comment" as the context.
"""

import sys
import xml.parsers.expat

GENERIC_TAGS = {"text", "title", "string", "label", "tooltip", "whatsthis"}
SCHEMA_TAGS = {"label", "tooltip", "whatsthis"}
# Container elements of a form that name the thing a text belongs to.
FORM_OWNERS = {"widget", "action", "layout", "actiongroup", "spacer"}


def c_string(text):
    """The text as a C string literal's contents."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        else:
            out.append(ch)
    return "".join(out)


class Element:
    def __init__(self, tag, attrs, line):
        self.tag = tag
        self.attrs = attrs
        self.line = line
        self.text = []


def form_ectx(stack):
    """Where a form's text sits, in extractrc's words:
    "property (text), widget (QLabel, label_9)"."""
    parts = []
    for element in reversed(stack[:-1]):
        name = element.attrs.get("name", "")
        if element.tag in ("property", "attribute"):
            if not parts:
                parts.append("%s (%s)" % (element.tag, name))
        elif element.tag == "item":
            parts.append("item")
        elif element.tag == "stringlist":
            continue
        elif element.tag in FORM_OWNERS:
            cls = element.attrs.get("class")
            parts.append("%s (%s, %s)" % (element.tag, cls, name) if cls else "%s (%s)" % (element.tag, name))
            break
    return ", ".join(parts)


def schema_ectx(stack):
    """Where a schema's text sits: "label, entry (Key), group (Group)"."""
    parts = [stack[-1].tag]
    for element in reversed(stack[:-1]):
        if element.tag in ("entry", "choice"):
            parts.append("%s (%s)" % (element.tag, element.attrs.get("name") or element.attrs.get("key", "")))
        elif element.tag == "group":
            parts.append("group (%s)" % element.attrs.get("name", ""))
    return ", ".join(parts)


def generic_ectx(stack):
    return ", ".join(element.tag for element in reversed(stack))


def extract(path, out):
    if path.endswith(".ui"):
        kind = "form"
    elif path.endswith(".kcfg"):
        kind = "schema"
    else:
        kind = "generic"
    tags = {"form": {"string"}, "schema": SCHEMA_TAGS, "generic": GENERIC_TAGS}[kind]

    stack = []
    found = []
    parser = xml.parsers.expat.ParserCreate()

    def start(tag, attrs):
        stack.append(Element(tag, attrs, parser.CurrentLineNumber))

    def end(tag):
        element = stack[-1]
        if tag in tags and not skipped(element):
            text = "".join(element.text)
            if text:
                if kind == "form":
                    context = element.attrs.get("comment", "")
                    ectx = form_ectx(stack)
                elif kind == "schema":
                    context = element.attrs.get("context", "")
                    ectx = schema_ectx(stack)
                else:
                    context = element.attrs.get("context", element.attrs.get("comment", ""))
                    ectx = generic_ectx(stack)
                found.append((element.line, ectx, context, element.attrs.get("extracomment", ""), text))
        stack.pop()

    def characters(data):
        stack[-1].text.append(data)

    def skipped(element):
        if element.attrs.get("notr") == "true":
            return True
        if kind != "form":
            return False
        # A list of texts marked untranslated as a whole, and the object name, which
        # the form compiler never translates.
        parent = stack[-2] if len(stack) > 1 else None
        if parent is not None and parent.tag == "stringlist" and parent.attrs.get("notr") == "true":
            return True
        owner = next((e for e in reversed(stack[:-1]) if e.tag in ("property", "attribute")), None)
        return owner is not None and owner.tag == "property" and owner.attrs.get("name") == "objectName"

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = characters
    with open(path, "rb") as f:
        parser.ParseFile(f)

    for line, ectx, context, extracomment, text in found:
        out.write("// i18n: file: %s:%d\n" % (path, line))
        if ectx:
            out.write("// i18n: ectx: %s\n" % ectx)
        if extracomment:
            out.write("// i18n: %s\n" % extracomment.replace("\n", " "))
        if context:
            out.write('i18nc("%s", "%s")\n' % (c_string(context), c_string(text)))
        else:
            out.write('i18n("%s")\n' % c_string(text))


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        sys.stderr.write(__doc__)
        return 0 if len(argv) >= 2 else 2
    status = 0
    for path in argv[1:]:
        try:
            extract(path, sys.stdout)
        except (OSError, xml.parsers.expat.ExpatError) as error:
            sys.stderr.write("extractrc.py: %s: %s\n" % (path, error))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
