// The one seam through which every modal window is shown. Windows never call exec() on a
// dialog themselves: they call showModal(), so tests can see and act on each modal dialog
// as it opens (see tests/support/ui_driver.h) and nothing has to sleep.
#pragma once

#include <QDialog>
#include <functional>

namespace pcb::ui {

// Shows the dialog modally and returns its result code.
int showModal(QDialog& dialog);

// Test hook: called once the dialog is shown and before its event loop runs; may be empty.
using ModalObserver = std::function<void(QDialog&)>;
void setModalObserver(ModalObserver observer);

}  // namespace pcb::ui
