// The search window: lists the outstanding racks of the station's test group (under the
// priority filter), lets the technician pick one or find a sample's rack by its work-order
// number, and picks the rack itself for PREV and NEXT and for a list of one.
//
// Use: construct, set the in-values, Form_Load(), pcb::ui::showModal(), read the out-values,
// Form_Unload(), destroy.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <array>
#include <optional>
#include <vector>

#include "common/ui/controls.h"
#include "data/gateway.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Form_Search : public QDialog {
    Q_OBJECT
public:
    Form_Search(AppState& app, QWidget* owner = nullptr);
    ~Form_Search() override;

    void Form_Load();
    void Form_Unload();

    // ---- public values ----
    QString strAction;        // in: FIND, PREV or NEXT ("" counts as FIND)
    QString sSearchRackName;  // in: a rack to preselect ("" for none)
    bool bSearch = false;     // in: not used here
    QString strRackDesc;      // out: the chosen rack ("" for none)
    std::int16_t intRackIndex = -1;
    std::int16_t Items = 0;
    std::int16_t ItemCurrent = 0;
    QString strWo;  // out: the work-order number of a successful sample search
    bool bSampleFound = false;

    // ---- handlers (public so the touch areas and tests reach the same code) ----
    void lbl_No_Click(int digit);
    void lbl_Go_Click();
    void lbl_Clear_Click();
    void lbl_Refresh_Click();
    void lbl_getRack_Click();
    void lbl_Exit_Click();
    void lst_os_DblClick();
    void Timer1_Timer();

    // ---- controls ----
    Picture* Image1 = nullptr;
    QListWidget* lst_os = nullptr;
    QLineEdit* txt_wo = nullptr;
    std::array<Label*, 10> lbl_No{};
    Label* lbl_Go = nullptr;
    Label* lbl_Clear = nullptr;
    Label* lbl_Refresh = nullptr;
    Label* lbl_getRack = nullptr;
    Label* lbl_Exit = nullptr;
    QTimer* Timer1 = nullptr;

    // The touch areas of the panel in twips, with the text pictured under each; the panel
    // picture is drawn from this same table.
    struct TouchArea {
        const char* name;
        int index;  // -1 when not an array element
        int left, top, width, height;
        const char* caption;
    };
    static const std::vector<TouchArea>& touchAreas();
    // The panel picture, 630 x 375 pixels.
    static QPixmap panelPicture();
    // How a key's caption (or the list's heading) is drawn on its face: the design's size in
    // points, or smaller (to 7 pt) until one line fits the face's width; words one line cannot
    // hold even then go on two lines (flags Qt::TextWordWrap).
    struct KeyCaption {
        QFont font;
        int flags = 0;
    };
    static KeyCaption keyCaption(const QString& text, const QRectF& face, int points);

    static constexpr int kShownWidth = 9435;   // twips
    static constexpr int kShownHeight = 5625;  // twips

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Load_Rack_List(const QString& testGroup);
    // The list's font: the design's 22 points, or as much smaller (down to 10) as the widest
    // description needs to be shown whole in the list's width.
    void Fit_List_Font(const QStringList& names);
    void Close_Rack_List();
    QString Neighbour_Rack();
    void choose();
    void finish();

    AppState& app_;
    std::optional<ResultSet> RackList;
    QString SavedStatus;
    QString TargetRackDesc;
    QString MatchIndex;
    bool unloaded_ = false;
};

}  // namespace pcb::ui
