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
        QTimer::singleShot(0, d, [d]() {
            if (observer()) observer()(*d);
        });
    }
    return dialog.exec();
}

}  // namespace pcb::ui
