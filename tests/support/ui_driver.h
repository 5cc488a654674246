// Acting on modal dialogs in window tests, without sleeping. Every modal show of the program
// passes pcb::ui::showModal; ModalScript hooks into it: each time a dialog opens, the next
// expected step is matched by the dialog's objectName and its action runs (find children by
// objectName, click, read out-values, then accept/reject or let the action close it). A dialog
// that no step expects, or a step that fails to close its dialog, is closed after a deadline
// and recorded, so a failing test cannot hang.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/ui/modal.h"

namespace testsupport {

class ModalScript {
public:
    using Action = std::function<void(QDialog&)>;

    ModalScript() {
        pcb::ui::setModalObserver([this](QDialog& d) { onShown(d); });
    }
    ~ModalScript() { pcb::ui::setModalObserver({}); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Expects the next modal dialog to be named objectName and runs action on it.
    ModalScript& expect(const QString& objectName, Action action) {
        steps_.push_back({objectName, std::move(action)});
        return *this;
    }

    // Names of the dialogs that opened, in order (expected or not).
    const std::vector<QString>& shown() const { return shown_; }
    // Problems seen: unexpected dialogs, wrong names, dialogs closed by the deadline.
    const std::vector<std::string>& failures() const { return failures_; }
    bool allConsumed() const { return steps_.empty(); }
    // Texts captured by actions that want to record something (alerts' messages, say).
    std::vector<QString> notes;

    int deadlineMs = 5000;

private:
    struct Step {
        QString name;
        Action action;
    };

    void onShown(QDialog& d) {
        shown_.push_back(d.objectName());
        QPointer<QDialog> guard(&d);
        // The deadline closes a dialog that the script did not close.
        QTimer::singleShot(deadlineMs, &d, [this, guard]() {
            if (guard && guard->isVisible()) {
                failures_.push_back("dialog left open past the deadline: " +
                                    guard->objectName().toStdString());
                guard->reject();
            }
        });
        if (steps_.empty()) {
            failures_.push_back("unexpected dialog: " + d.objectName().toStdString());
            d.reject();
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.name != d.objectName()) {
            failures_.push_back("expected " + step.name.toStdString() + ", got " +
                                d.objectName().toStdString());
            d.reject();
            return;
        }
        step.action(d);
    }

    std::deque<Step> steps_;
    std::vector<QString> shown_;
    std::vector<std::string> failures_;
};

}  // namespace testsupport
