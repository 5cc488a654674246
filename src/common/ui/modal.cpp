#include "common/ui/modal.h"

#include <QTimer>

namespace pcb::ui {

namespace {
ModalObserver& observer() {
    static ModalObserver o;  // the test hook; empty in the program
    return o;
}
}  // namespace

void setModalObserver(ModalObserver o) {
    observer() = std::move(o);
}

int showModal(QDialog& dialog) {
    if (observer()) {
        QDialog* d = &dialog;
        // A timer, not a queued call: while a statement is waited for, the station's timers
        // do not fire, so the hook (like any handler) runs only once the wait is over.
        QTimer::singleShot(1, d, [d]() {
            if (observer()) observer()(*d);
        });
    }
    return dialog.exec();
}

}  // namespace pcb::ui
