#!/usr/bin/env python3
"""The pseudo language: every text of a .ts file "translated" into a longer look-alike.

    pseudo_translate.py IN.ts OUT.ts

Each line of a text is lengthened by 40 % of its length (its words grow in proportion, as
German words do, so wrapping behaves as it would for a long language) and its letters are
accented; the whole text is wrapped in [ and ]. What the program or Qt reads in a text stays
as it is and in its order: %1 .. %99 and %L1, %n, & mnemonics (&&, &x), HTML tags and entities,
line breaks. A text that shows both markers was shown whole; one that lost its ] was cut.

The build runs this on a .ts file lupdate made from the sources into the build folder, and
builds the result with lrelease; the pseudo language is never kept in translations/.
"""

import math
import re
import sys
import xml.etree.ElementTree as ET

from ts_text import get_text, set_text

OPEN, CLOSE = "[", "]"
GROWTH = 0.4

# What must come through untouched: place markers, numerus, mnemonics, entities, tags.
PROTECTED = re.compile(r"%L?\d{1,2}|%n|&#?\w+;|&&|&.|<[^<>]*>", re.S)
WORD = re.compile(r"[^\W\d_]+")
ACCENTS = str.maketrans("aeiouycnAEIOUYCN", "äëïöüÿçñÄËÏÖÜŸÇÑ")
FILLER = "ëïäöüåé"


def _grow_words(text, extra):
    """Accents text's letters and lengthens its words by `extra` characters in all; returns
    the new text and what could not be placed (no word to grow)."""
    words = list(WORD.finditer(text))
    letters = sum(len(m.group()) for m in words)
    if not letters:
        return text, extra
    out, at, placed, seen = [], 0, 0, 0
    for m in words:
        seen += len(m.group())
        # Cumulative rounding: the words share the extra length in proportion to theirs.
        due = round(extra * seen / letters) - placed
        placed += due
        out.append(text[at:m.start()].translate(ACCENTS))
        word = m.group().translate(ACCENTS)
        out.append(word + (FILLER * (due // len(FILLER) + 1))[:due])
        at = m.end()
    out.append(text[at:].translate(ACCENTS))
    return "".join(out), extra - placed


def _pseudo_line(line):
    ending = ""
    if line.endswith("\r"):
        line, ending = line[:-1], "\r"
    extra = math.ceil(GROWTH * len(line))
    # Plain stretches between protected pieces; the words of all of them share `extra`.
    pieces, at = [], 0
    for m in PROTECTED.finditer(line):
        pieces.append((False, line[at:m.start()]))
        pieces.append((True, m.group()))
        at = m.end()
    pieces.append((False, line[at:]))
    plain_letters = sum(len(w) for kept, p in pieces if not kept for w in WORD.findall(p))
    out = []
    left = extra
    for kept, piece in pieces:
        if kept or not piece:
            out.append(piece)
            continue
        share = round(extra * sum(map(len, WORD.findall(piece))) / plain_letters) \
            if plain_letters else 0
        share = min(share, left)
        grown, unplaced = _grow_words(piece, share)
        left -= share - unplaced
        out.append(grown)
    text = "".join(out)
    if left > 0:
        text += FILLER[0] * left
    return text, ending


def pseudo(source):
    """The pseudo text of a source text."""
    if not source:
        return source
    lines = [_pseudo_line(line) for line in source.split("\n")]
    first, first_end = lines[0]
    # The markers go inside leading and trailing tags, so rich text stays rich text.
    lead = re.match(r"(?:\s*<[^<>]*>)*", first).end()
    lines[0] = (first[:lead] + OPEN + first[lead:], first_end)
    last, last_end = lines[-1]
    trail = re.search(r"(?:<[^<>]*>\s*)*$", last).start()
    lines[-1] = (last[:trail] + CLOSE + last[trail:], last_end)
    return "\n".join(text + end for text, end in lines)


def translate_file(src, dst):
    tree = ET.parse(src)
    for message in tree.getroot().iter("message"):
        source = get_text(message.find("source"))
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        text = pseudo(source)
        forms = translation.findall("numerusform")
        if message.get("numerus") == "yes" and forms:
            for form in forms:
                set_text(form, text)
        else:
            set_text(translation, text)
    with open(dst, "wb") as out:
        out.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(out, encoding="utf-8", xml_declaration=False)
        out.write(b"\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pseudo_translate.py IN.ts OUT.ts")
    translate_file(sys.argv[1], sys.argv[2])
