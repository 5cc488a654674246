"""The text of a .ts file's element as lupdate writes it: characters XML cannot carry (a carriage
return, other control characters) stand as <byte value="xd"/> elements between the text."""

import re
import xml.etree.ElementTree as ET

# What lupdate writes as a byte element: control characters but tab and line feed.
_BYTES = re.compile(r"[\x00-\x08\x0b-\x1f]")


def get_text(element):
    """The element's whole text, its byte elements as their characters."""
    if element is None:
        return ""
    out = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            value = child.get("value", "")
            out.append(chr(int(value[1:], 16) if value.startswith("x") else int(value)))
        out.append(child.tail or "")
    return "".join(out)


def set_text(element, text):
    """Puts text into the element (its children go), control characters as byte elements."""
    for child in list(element):
        element.remove(child)
    pieces = _BYTES.split(text)
    controls = _BYTES.findall(text)
    element.text = pieces[0]
    for control, piece in zip(controls, pieces[1:]):
        byte = ET.SubElement(element, "byte", value="x%x" % ord(control))
        byte.tail = piece
