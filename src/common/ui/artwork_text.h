// The words drawn inside the artwork pictures (resources/*.svg), in the station's language.
//
// The English SVG is the source. Each <text> or <tspan> whose content is a word of the
// station is a translatable text of the "Artwork" context (the table in artwork_text.cpp lists
// them for lupdate, with the room each has in its picture). A picture is translated as it is
// read: the content of each such element is replaced by its translation, and a translation
// wider than the element's room gets a smaller font-size, so that it stays inside its button.
// An SVG none of whose words differs in the installed language comes back byte for byte.
//
// QtCore, QtGui and QtSvg only: the build-time drawing of the first picture uses it as the
// windows do.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace pcb::ui::artwork {

inline constexpr char kContext[] = "Artwork";

// A word of the artwork: the pictures it stands in (names without ".svg", separated by
// spaces), its English text and its room, the widest it may be drawn in the picture's own
// units, around its anchor as the element's text-anchor says.
struct Text {
    const char* pictures;
    const char* source;
    double room;
};
const QList<Text>& texts();

// The room of a word in a picture; 0 when the table does not list it there.
double roomOf(QStringView picture, const QString& source);

// Characters and names drawn as they stand in every language: single characters and symbols
// (the keys of the keypad, the alert's "!"), and the names the table keeps ("ISO", the control
// standard's sample id).
bool keptAsItStands(const QString& source);

// One text element of an SVG: where its content stands, its content as read (entities
// resolved, white space simplified) and what the drawing of it depends on.
struct Element {
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
    qsizetype tagStart = 0;  // the element's start tag, from '<' to after '>'
    qsizetype tagEnd = 0;
    QString text;
    QString fontFamily;
    double fontSize = 16;
    bool bold = false;
    double x = 0;    // the anchor
    QString anchor;  // text-anchor: start, middle or end
};
QList<Element> elements(const QByteArray& svg);

// The stretch of the picture's width a text may cover: its room around its anchor.
struct Span {
    double left;
    double right;
};
Span roomAround(const Element& e, double room);

// The width of the ink of a text drawn in the element's font at the element's size.
double textWidth(const Element& e, const QString& text);

// The SVG with its words in the installed language (QCoreApplication::translate), each
// narrowed to its room; `picture` names the picture for the rooms.
QByteArray translated(const QByteArray& svg, QStringView picture);

}  // namespace pcb::ui::artwork
