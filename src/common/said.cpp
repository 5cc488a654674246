#include "common/said.h"

#include <QCoreApplication>
#include <QStringList>

namespace pcb {

Said::Said(const char* source, const char* context) : english_(QString::fromUtf8(source)) {
    shown_ = [source, context]() { return QCoreApplication::translate(context, source); };
}

Said Said::plain(const QString& text) {
    Said s;
    s.english_ = text;
    return s;
}

Said Said::arg(const QString& a) const {
    return arg(plain(a));
}

Said Said::arg(const Said& a) const {
    Said out;
    out.english_ = english_.arg(a.english_);
    if (shown_ || a.shown_)
        out.shown_ = [format = *this, a]() { return format.shown().arg(a.shown()); };
    return out;
}

Said Said::arg(long long a) const {
    return arg(QString::number(a));
}

Said Said::arg(const QString& a1, const QString& a2) const {
    Said out;
    out.english_ = english_.arg(a1, a2);
    if (shown_) out.shown_ = [format = *this, a1, a2]() { return format.shown().arg(a1, a2); };
    return out;
}

Said Said::arg(const Said& a1, const Said& a2) const {
    Said out;
    out.english_ = english_.arg(a1.english_, a2.english_);
    if (shown_ || a1.shown_ || a2.shown_)
        out.shown_ = [format = *this, a1, a2]() {
            return format.shown().arg(a1.shown(), a2.shown());
        };
    return out;
}

namespace {

QString filled(const QString& format, const QStringList& a) {
    switch (a.size()) {
        case 0:
            return format;
        case 1:
            return format.arg(a[0]);
        case 2:
            return format.arg(a[0], a[1]);
        case 3:
            return format.arg(a[0], a[1], a[2]);
        default:
            return format.arg(a[0], a[1], a[2], a[3]);
    }
}

}  // namespace

Said Said::args(const QList<Said>& parts) const {
    Said out;
    QStringList english;
    bool translated = static_cast<bool>(shown_);
    for (const Said& p : parts) {
        english.append(p.english_);
        translated = translated || static_cast<bool>(p.shown_);
    }
    out.english_ = filled(english_, english);
    if (translated)
        out.shown_ = [format = *this, parts]() {
            QStringList shown;
            for (const Said& p : parts) shown.append(p.shown());
            return filled(format.shown(), shown);
        };
    return out;
}

Said Said::operator+(const Said& other) const {
    Said out;
    out.english_ = english_ + other.english_;
    if (shown_ || other.shown_)
        out.shown_ = [a = *this, b = other]() { return a.shown() + b.shown(); };
    return out;
}

}  // namespace pcb
