/*
 * Unload runs a window's Form_Unload while it is still registered, then drops the window and
 * destroys it.
 */
#include "common/ui/windows.h"

#include <algorithm>

namespace pcb::ui {

Windows::~Windows() {
    unloadAll();
}

void Windows::unload(std::type_index key) {
    auto it = forms_.find(key);
    if (it == forms_.end()) return;
    Form* form = it->second.get();
    form->Form_Unload();
    // Form_Unload may have unloaded others; look the window up again.
    it = forms_.find(key);
    if (it == forms_.end()) return;
    std::unique_ptr<Form> owned = std::move(it->second);
    forms_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
    owned->hide();
    owned.reset();
}

// Each pass takes the most recently loaded window, so windows go in reverse order of loading, and
// any that a Form_Unload removed are skipped.
void Windows::unloadAll() {
    while (!order_.empty()) unload(order_.back());
}

}  // namespace pcb::ui
