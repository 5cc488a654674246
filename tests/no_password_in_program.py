#!/usr/bin/env python3
"""Fails when a built program carries a LIMS password: the text PWD= (any case) or the
password of the installed settings file, as 8-bit text or as UTF-16 (Qt's string literals).

usage: no_password_in_program.py PROGRAM SETTINGS_FILE
"""
import re
import sys


def encodings(text):
    return {"8-bit": text.encode("utf-8"), "UTF-16": text.encode("utf-16-le")}


def main():
    program, settings = sys.argv[1], sys.argv[2]
    data = open(program, "rb").read()
    with open(settings, encoding="utf-8") as f:
        password = re.search(r"PWD=([^;\s]+)", f.read(), re.IGNORECASE).group(1)
    found = []
    for what, needle in (("PWD=", "PWD="), ("the installed password", password)):
        for name, raw in encodings(needle).items():
            if re.search(re.escape(raw), data, re.IGNORECASE):
                found.append(f"{what} as {name} text")
    if found:
        print(f"{program} holds " + ", ".join(found))
        return 1
    print(f"{program}: no password ({len(data)} bytes searched)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
