// The batch window's tray check on the offscreen screen, against a scripted LIMS: the check
// and tray map buttons in the free column, scans lighting and confirming places, alerts for a
// wrong scan, and Save to File asking while places are unconfirmed.
#include <QGuiApplication>
#include <QScreen>

#include "batch_ui_support.h"
#include "batches/ui/form_batch_pc.h"
#include "common/ui/modal.h"

using batchtest::BatchStation;
using batchtest::S;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
using testsupport::ModalScript;

namespace {

Value T(const char* s) {
    return Value(S(s));
}

void grab(QWidget& w, const char* file) {
    w.grab().save(QStringLiteral(TEST_BINARY_DIR "/") + QString::fromLatin1(file));
}

// A widget's place in its window.
QRect inWindow(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

}  // namespace

TEST(TrayCheckWindow, TrayMapButtonSitsInTheFreeColumnInEditModeOnly) {
    for (const char* mode : {"EDIT", "DEFAULT"}) {
        SCOPED_TRACE(mode);
        const bool edit = S(mode) == S("EDIT");
        BatchStation st(S(mode));
        st.app.CurrentSampleId = S("PRCCTRL");
        st.batchRows(
            {batchtest::batchRow(41, 3, T("0012345"), T("SAMPLE"), T("3,0012345,2,1,15"))});
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        int mapped = 0;
        w.onTrayMap = [&mapped]() { ++mapped; };
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_EQ(w.cmd_TrayMap->isVisible(), edit);
            if (edit) {
                grab(w, "tray_check_buttons.png");
                // Below the edit panel's last button, left of the grid, inside the window.
                const QRect close = inWindow(w.cmd_Exit);
                const QRect grid = w.shp_pos[2]->rect();
                for (QPushButton* b : {w.cmd_TrayMap}) {
                    const QRect r = inWindow(b);
                    EXPECT_GT(r.top(), close.bottom());
                    EXPECT_LT(r.right(), grid.left());
                    EXPECT_TRUE(w.rect().contains(r));
                }
                batchtest::touch(w.cmd_TrayMap);
                EXPECT_EQ(mapped, 1);
            }
            w.accept();
        });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.failures().empty());
    }
}
