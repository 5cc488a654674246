#!/usr/bin/env python3
"""The pseudo language's texts (scripts/lib/pseudo_translate.py): in [ ], 40 % longer line by
line, and everything Qt reads in a text kept whole and in its order."""

import math
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "scripts", "lib"))
import pseudo_translate  # noqa: E402

KEPT = re.compile(r"%L?\d{1,2}|%n|&#?\w+;|&&|&.|<[^<>]*>")

CASES = [
    "OK",
    "Save to File",
    "&Save",
    "Rack %1 is held by %2",
    "%2 of %1 places",
    "%10 %1 %L3 100 %",
    "Line one\r\n\r\nLine %1 of %n",
    "<b>Bold</b> text &amp; more &lt;here&gt;",
    "<html><p>A &nbsp; paragraph</p></html>",
    "R&&D && more",
    "%1",
    "Position 17 already holds sample 00123456; choose another position.",
]


class PseudoText(unittest.TestCase):
    def test_markers_length_and_kept_pieces(self):
        for source in CASES:
            with self.subTest(source=source):
                text = pseudo_translate.pseudo(source)
                stripped = re.sub(r"^((?:<[^<>]*>)*)\[", r"\1", text)
                stripped = re.sub(r"\]((?:<[^<>]*>)*)$", r"\1", stripped)
                self.assertNotEqual(stripped, text, "no opening marker")
                self.assertEqual(text.count("["), source.count("[") + 1)
                self.assertEqual(text.count("]"), source.count("]") + 1)
                self.assertEqual(KEPT.findall(text.replace("[", "").replace("]", "")),
                                 KEPT.findall(source))
                self.assertEqual(text.count("\n"), source.count("\n"))
                self.assertEqual(text.count("\r"), source.count("\r"))
                for old, new in zip(source.split("\n"), stripped.split("\n")):
                    old, new = old.rstrip("\r"), new.rstrip("\r")
                    self.assertGreaterEqual(len(new), len(old) + math.ceil(0.4 * len(old)))

    def test_empty_stays_empty(self):
        self.assertEqual(pseudo_translate.pseudo(""), "")


class PseudoFile(unittest.TestCase):
    def test_every_message_filled_and_finished(self):
        ts = """<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Form_Rack</name>
    <message>
        <source>Save to &amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No room.<byte value="xd"/>
<byte value="xd"/>
Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n vial(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
"""
        with tempfile.TemporaryDirectory() as folder:
            src, dst = os.path.join(folder, "in.ts"), os.path.join(folder, "out.ts")
            with open(src, "w", encoding="utf-8") as f:
                f.write(ts)
            pseudo_translate.translate_file(src, dst)
            with open(dst, encoding="utf-8") as f:
                out = f.read()
        self.assertNotIn("unfinished", out)
        self.assertIn("<translation>[Sävë", out)
        self.assertIn("&amp;F", out)
        self.assertEqual(out.count("<numerusform>[%n"), 2)
        # A carriage return stays one, written as lupdate writes it.
        self.assertIn('<translation>[Ñö', out)
        self.assertEqual(out.count('<byte value="xd" />'), 4)


if __name__ == "__main__":
    unittest.main()
