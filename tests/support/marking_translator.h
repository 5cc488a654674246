// A translator for tests that tells a translated text from its English source without a
// translation file: every text is "translated" into itself between ⟪ and ⟫, its %1 %2 kept.
// Installed for the life of the object; a program without an application object gets a
// QCoreApplication for the rest of its run (installing a translator needs one).
#pragma once

#include <QCoreApplication>
#include <QTranslator>

namespace testsupport {

class MarkingTranslator : public QTranslator {
public:
    MarkingTranslator() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "pcbench-tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);  // lives for the whole run
        }
        QCoreApplication::installTranslator(this);
    }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }
    MarkingTranslator(const MarkingTranslator&) = delete;
    MarkingTranslator& operator=(const MarkingTranslator&) = delete;

    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char* = nullptr,
                      int = -1) const override {
        return marked(QString::fromUtf8(source));
    }
    static QString marked(const QString& text) {
        return QStringLiteral("⟪") + text + QStringLiteral("⟫");
    }
};

}  // namespace testsupport
