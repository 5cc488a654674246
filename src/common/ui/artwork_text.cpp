#include "common/ui/artwork_text.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cmath>

namespace pcb::ui::artwork {

namespace {
// The rooms are the button's inside, less a margin, left and right of the anchor up to the
// nearest edge or drawing beside it.
const QList<Text> kTexts = {
    // The test panel's picture buttons: the words right of their icons.
    {"batch_idle batch_open", QT_TRANSLATE_NOOP("Artwork", "BATCH"), 152},
    {"batch_idle", QT_TRANSLATE_NOOP("Artwork", "no open batch"), 152},
    {"batch_open", QT_TRANSLATE_NOOP("Artwork", "open batch"), 152},
    {"results_idle results_on", QT_TRANSLATE_NOOP("Artwork", "RESULTS"), 148},
    {"results_idle", QT_TRANSLATE_NOOP("Artwork", "after login"), 148},
    {"results_on", QT_TRANSLATE_NOOP("Artwork", "review and send"), 148},
    //: The control standard's button (STD as on the particle counter).
    {"std_off std_on", QT_TRANSLATE_NOOP("Artwork", "STD"), 68},
    // The rack window's buttons.
    {"exit_button", QT_TRANSLATE_NOOP("Artwork", "EXIT"), 46},
    {"save_idle save_on", QT_TRANSLATE_NOOP("Artwork", "SAVE"), 46},
    //: Under SAVE on the save button: save the results.
    {"save_idle save_on", QT_TRANSLATE_NOOP("Artwork", "RESULTS"), 82},
    {"priority_all", QT_TRANSLATE_NOOP("Artwork", "ALL RACKS"), 98},
    //: Sample priorities, as the LIMS orders them.
    {"priority_critical_idle priority_critical_on", QT_TRANSLATE_NOOP("Artwork", "CRITICAL"), 98},
    {"priority_retest_idle priority_retest_on", QT_TRANSLATE_NOOP("Artwork", "RETEST"), 98},
    {"priority_rush_idle priority_rush_on", QT_TRANSLATE_NOOP("Artwork", "RUSH"), 98},
    {"priority_urgent_idle priority_urgent_on", QT_TRANSLATE_NOOP("Artwork", "URGENT"), 98},
    // The alerts' buttons.
    {"dialog_alert", QT_TRANSLATE_NOOP("Artwork", "OK"), 137},
    {"dialog_yesno", QT_TRANSLATE_NOOP("Artwork", "YES"), 131},
    {"dialog_yesno", QT_TRANSLATE_NOOP("Artwork", "NO"), 131},
    // The keypad's command keys (the keys' width less 5 pixels each side).
    //: Keypad key: delete the last character.
    {"keypad", QT_TRANSLATE_NOOP("Artwork", "DEL"), 81},
    //: Keypad key: capital letters on or off.
    {"keypad", QT_TRANSLATE_NOOP("Artwork", "CAPS"), 79},
    {"keypad", QT_TRANSLATE_NOOP("Artwork", "CANCEL"), 119},
    {"keypad", QT_TRANSLATE_NOOP("Artwork", "ALT"), 47},
    {"keypad", QT_TRANSLATE_NOOP("Artwork", "SPACE"), 259},
    {"keypad", QT_TRANSLATE_NOOP("Artwork", "ENTER"), 119},
    // The splash picture, right of the bottle and the counting beam.
    {"splash", QT_TRANSLATE_NOOP("Artwork", "PARTICLE COUNT"), 420},
    {"splash", QT_TRANSLATE_NOOP("Artwork", "BATCH STATION"), 420},
    {"splash", QT_TRANSLATE_NOOP("Artwork", "Oil analysis laboratory"), 330},
    {"splash", QT_TRANSLATE_NOOP("Artwork", "Touch Login and enter your password"), 440},
    // The first picture's line under the splash picture (drawn with it at build time).
    {"startup", QT_TRANSLATE_NOOP("Artwork", "Connecting to the LIMS …"), 620},
};

// Names drawn as they stand: the standard's name and the control standard's sample id (LIMS
// data).
const QStringList kKept = {QStringLiteral("ISO"), QStringLiteral("PRCCTRL")};

bool listsPicture(const Text& t, QStringView picture) {
    return QString::fromLatin1(t.pictures).split(QLatin1Char(' ')).contains(picture);
}

// The value of an attribute of a start tag; empty when the tag has none.
QString attribute(const QByteArray& tag, QByteArrayView name) {
    for (qsizetype at = tag.indexOf(name); at > 0; at = tag.indexOf(name, at + 1)) {
        if (!QChar::isSpace(uchar(tag[at - 1]))) continue;
        qsizetype i = at + name.size();
        while (i < tag.size() && QChar::isSpace(uchar(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && QChar::isSpace(uchar(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const qsizetype end = tag.indexOf(tag[i], i + 1);
        if (end < 0) return {};
        return QString::fromUtf8(tag.mid(i + 1, end - i - 1));
    }
    return {};
}

// The content of a text element as the reader sees it: entities resolved, white space
// collapsed.
QString unescaped(const QByteArray& raw) {
    const QString s = QString::fromUtf8(raw);
    if (!s.contains(QLatin1Char('&'))) return s.simplified();
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);"));
    QString out;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(s).mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        if (name.startsWith(QLatin1String("#x")))
            out += QChar(char16_t(name.mid(2).toUInt(nullptr, 16)));
        else if (name.startsWith(QLatin1Char('#')))
            out += QChar(char16_t(name.mid(1).toUInt()));
        else if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else
            out += m.captured(0);
        at = m.capturedEnd();
    }
    out += QStringView(s).mid(at);
    return out.simplified();
}

QString number(double v) {
    return QString::number(std::floor(v * 10) / 10, 'f', 1);
}
}  // namespace

const QList<Text>& texts() {
    return kTexts;
}

double roomOf(QStringView picture, const QString& source) {
    for (const Text& t : kTexts)
        if (source == QString::fromUtf8(t.source) && listsPicture(t, picture)) return t.room;
    return 0;
}

bool keptAsItStands(const QString& source) {
    int letters = 0;
    for (const QChar c : source)
        if (c.isLetter()) ++letters;
    return letters < 2 || kKept.contains(source);
}

QList<Element> elements(const QByteArray& svg) {
    QList<Element> out;
    Element inherited;  // the enclosing <text>, whose look a <tspan> takes unless it says
    qsizetype at = 0;
    while ((at = svg.indexOf('<', at)) >= 0) {
        const qsizetype nameEnd = at + 1;
        const bool isText = svg.mid(nameEnd, 4) == "text";
        const bool isSpan = svg.mid(nameEnd, 5) == "tspan";
        const qsizetype after = nameEnd + (isText ? 4 : isSpan ? 5 : 0);
        if ((!isText && !isSpan) || after >= svg.size() ||
            !(QChar::isSpace(uchar(svg[after])) || svg[after] == '>' || svg[after] == '/')) {
            at = nameEnd;
            continue;
        }
        qsizetype close = after;
        for (char quote = 0; close < svg.size(); ++close) {
            const char c = svg[close];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (close >= svg.size()) break;
        Element e = isSpan ? inherited : Element{};
        e.tagStart = at;
        e.tagEnd = close + 1;
        const QByteArray tag = svg.mid(at, e.tagEnd - at);
        const QString family = attribute(tag, "font-family");
        if (!family.isEmpty()) e.fontFamily = family;
        const QString size = attribute(tag, "font-size");
        if (!size.isEmpty()) e.fontSize = size.toDouble();
        const QString weight = attribute(tag, "font-weight");
        if (!weight.isEmpty()) e.bold = weight == QLatin1String("bold") || weight.toInt() >= 600;
        const QString x = attribute(tag, "x");
        if (!x.isEmpty()) e.x = x.section(QLatin1Char(' '), 0, 0).toDouble();
        const QString anchor = attribute(tag, "text-anchor");
        if (!anchor.isEmpty()) e.anchor = anchor;
        if (isText) inherited = e;
        at = e.tagEnd;
        if (svg[close - 1] == '/') continue;  // <text/>: nothing drawn
        e.contentStart = e.tagEnd;
        e.contentEnd = svg.indexOf('<', e.contentStart);
        if (e.contentEnd < 0) break;
        e.text = unescaped(svg.mid(e.contentStart, e.contentEnd - e.contentStart));
        if (!e.text.isEmpty()) out << e;
    }
    return out;
}

Span roomAround(const Element& e, double room) {
    if (e.anchor == QLatin1String("middle")) return {e.x - room / 2, e.x + room / 2};
    if (e.anchor == QLatin1String("end")) return {e.x - room, e.x};
    return {e.x, e.x + room};
}

double textWidth(const Element& e, const QString& text) {
    // Drawn by the SVG renderer itself, alone and enlarged, and its ink measured: the renderer
    // chooses the font for a family list its own way, and the ink is what must fit.
    constexpr double kScale = 4;
    const double size = e.fontSize * kScale;
    const int width = int(size * (text.size() + 2)) + 16, height = int(size * 2);
    const QByteArray svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
            "<text x=\"8\" y=\"%3\" font-family=\"%4\" font-size=\"%5\" "
            "font-weight=\"%6\" fill=\"#000000\">%7</text></svg>")
            .arg(width)
            .arg(height)
            .arg(size * 1.4)
            .arg(e.fontFamily.toHtmlEscaped())
            .arg(size)
            .arg(e.bold ? QLatin1String("bold") : QLatin1String("normal"))
            .arg(text.toHtmlEscaped())
            .toUtf8();
    QSvgRenderer renderer(svg);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        renderer.render(&p);
    }
    int left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < left; ++x)
            if (qAlpha(row[x])) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (qAlpha(row[x])) {
                right = x;
                break;
            }
    }
    return right < left ? 0 : (right - left + 1) / kScale;
}

QByteArray translated(const QByteArray& svg, QStringView picture) {
    QByteArray out;
    qsizetype copied = 0;
    for (const Element& e : elements(svg)) {
        if (keptAsItStands(e.text)) continue;
        const QByteArray source = e.text.toUtf8();
        const QString word = QCoreApplication::translate(kContext, source.constData());
        if (word == e.text) continue;
        // The start tag, with a font-size that keeps the word inside its room.
        QByteArray tag = svg.mid(e.tagStart, e.tagEnd - e.tagStart);
        const double room = roomOf(picture, e.text);
        const double width = textWidth(e, word);
        if (room > 0 && width > room) {
            // A little under the room: the glyphs are hinted at the size they are drawn.
            const QByteArray size = number(e.fontSize * room / width * 0.97).toUtf8();
            static const QRegularExpression sizeAttr(
                QStringLiteral("(\\sfont-size\\s*=\\s*\")[^\"]*\""));
            QString t = QString::fromUtf8(tag);
            if (t.contains(sizeAttr))
                t.replace(sizeAttr, QStringLiteral("\\1%1\"").arg(QString::fromUtf8(size)));
            else
                t.insert(t.size() - (t.endsWith(QLatin1String("/>")) ? 2 : 1),
                         QStringLiteral(" font-size=\"%1\"").arg(QString::fromUtf8(size)));
            tag = t.toUtf8();
        }
        out += svg.mid(copied, e.tagStart - copied);
        out += tag;
        out += word.toHtmlEscaped().toUtf8();
        copied = e.contentEnd;
    }
    if (copied == 0) return svg;
    out += svg.mid(copied);
    return out;
}

}  // namespace pcb::ui::artwork
