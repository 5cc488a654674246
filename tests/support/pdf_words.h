// The words of a PDF page with their boxes, as pdftotext (poppler-utils) reads them: what a
// reader of the printed page sees, and where.
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace traymaptest {

struct Word {
    QString text;
    QRectF box;  // points from the page's top left
};

inline std::vector<Word> pdfWords(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("map.pdf"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << in.toStdString();
        return {};
    }
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), in, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    std::vector<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        words.push_back({m.captured(5), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return words;
}

// The words whose box lies whole inside the area.
inline QStringList wordsIn(const std::vector<Word>& words, const QRectF& area) {
    QStringList out;
    for (const Word& w : words)
        if (area.contains(w.box)) out << w.text;
    return out;
}

// Every word of the page, in reading order, joined by blanks.
inline QString pageText(const std::vector<Word>& words) {
    QStringList all;
    for (const Word& w : words) all << w.text;
    return all.join(QLatin1Char(' '));
}

}  // namespace traymaptest
