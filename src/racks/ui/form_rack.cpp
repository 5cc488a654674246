/*
 * The rack window builds a tray of position shapes, captions, information and result labels and
 * status pictures, and lays them out through rackrules::trayLayout. It paints each position from
 * the current Rack held in AppState. Navigation and the priority filters open a modal Form_Search,
 * load the chosen rack, release the previous one with "PUT" and acquire the new one with "GET".
 * Clicking a position hands its placement to links.processSample; on success that position becomes
 * AppState's SelectedPosition and results count as unsaved. Form_Load must run before anything
 * else: it fixes the position size, lays the tray out, and records the filter slots that
 * Refresh_Priority reuses.
 */
#include "racks/ui/form_rack.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <memory>

#include "batches/placement.h"
#include "common/app_state.h"
#include "common/twips.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"
#include "dialogs/ui/form_alertyesno.h"
#include "racks/rack.h"
#include "racks/rack_rules.h"
#include "racks/ui/form_search.h"
#include "station/employee_fields.h"

namespace pcb::ui {

namespace {

// A text of this window, said as its tr() says it.
Said said(const char* source) {
    // The class name is the translation context, so the lookup matches what tr() in Form_Rack
    // would find for the same source text.
    return Said(source, Form_Rack::staticMetaObject.className());
}

// Picture sizes in pixels (the pictures stored with the window).
constexpr int kNavW = 64, kNavH = 44;
constexpr int kPriorityW = 112, kPriorityH = 40;
constexpr int kSaveW = 96, kSaveH = 64;
constexpr int kExitW = 96, kExitH = 64;
constexpr int kPointerW = 24, kPointerH = 24;
constexpr int kStatusW = 22, kStatusH = 22;
// This is in pixels; Resize_Rack converts it with px/py when it insets the labels and status
// pictures inside a position.
constexpr int kBorderPx = 10;  // border width of a position's shape

// px and py turn pixel counts into twips with the per-axis factors, since every geometry call of
// this window takes twips.
int px(int pixels) {
    return pixels * kTwipsPerPixelX;
}
int py(int pixels) {
    return pixels * kTwipsPerPixelY;
}

// The order matches the filters array in the constructor: entry i becomes filter i's tag and the
// word it filters by.
const QString kPriorityWords[4] = {QStringLiteral("RETEST"), QStringLiteral("RUSH"),
                                   QStringLiteral("URGENT"), QStringLiteral("CRITICAL")};

QRect screenRect() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen, a 1920 × 1080 rectangle stands in, so the layout still gets a size.
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

// A non-numeric value, or one toInt16 cannot give, becomes 0, so the tray then sits at its design
// place.
std::int16_t toOffset(const Value& v) {
    if (!v.isNumeric()) return 0;
    return v.toInt16().value_or(0);
}

// Pictures are created at the origin with only their size; Resize_Rack or the constructor moves
// them later. Resource art is loaded only when a name is given.
Picture* makePicture(QWidget* parent, const QString& name, int w, int h, const QString& art,
                     const QString& touchName = {}) {
    auto* p = new Picture(parent, name);
    setTwips(p, {0, 0, px(w), py(h)});
    if (!art.isEmpty()) p->loadPicture(QStringLiteral(":/art/") + art + QStringLiteral(".svg"));
    if (!touchName.isEmpty()) setTouchName(p, touchName, true);
    return p;
}
}  // namespace

Form_Rack::Form_Rack(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Rack"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);

    shp_rackPanel = new Shape(this, QStringLiteral("shp_rackPanel"));
    shp_rackPanel->setFilled(true);
    shp_holder[0] = new Shape(this, arrayName(QStringLiteral("shp_holder"), 0));
    shp_holder[0]->setFilled(true);
    // The "RACK" tag selects the holder's grey colours in Form_Load; other holders get the blue
    // pair.
    shp_holder[0]->tag = QStringLiteral("RACK");

    for (int i = 0; i < kPositions; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        auto* s = new Shape(this, arrayName(QStringLiteral("shp_sample"), i));
        s->setFilled(true);
        s->setBorderWidth(kBorderPx);
        shp_sample[idx] = s;
        auto* l = new Label(this, arrayName(QStringLiteral("lbl_sample"), i));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(false);
        // Touch names count from 1, while the array index and the click handler's argument count
        // from 0.
        setTouchName(l, tr("Position %1").arg(i + 1));
        lbl_sample[idx] = l;
        auto* info = new Label(this, arrayName(QStringLiteral("lbl_Info"), i));
        info->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lbl_Info[idx] = info;
        auto* result = new Label(this, arrayName(QStringLiteral("lbl_Result"), i));
        result->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        lbl_Result[idx] = result;
        img_sample_status_screen[idx] = makePicture(
            this, arrayName(QStringLiteral("img_sample_status_screen"), i), kStatusW, kStatusH, {});
        img_sample_status_water[idx] = makePicture(
            this, arrayName(QStringLiteral("img_sample_status_water"), i), kStatusW, kStatusH, {});
        img_sample_status_picture[idx] =
            makePicture(this, arrayName(QStringLiteral("img_sample_status_picture"), i), kStatusW,
                        kStatusH, {});
        // Any part of a position is its click target.
        for (QWidget* w :
             {static_cast<QWidget*>(l), static_cast<QWidget*>(info), static_cast<QWidget*>(result)})
            connect(static_cast<Label*>(w), &Label::clicked, this,
                    [this, i]() { lbl_sample_Click(i); });
        // The status pictures start hidden; Init_Rack_Position shows them only for a sample with a
        // work order at a screening station.
        for (Picture* p : {img_sample_status_screen[idx], img_sample_status_water[idx],
                           img_sample_status_picture[idx]}) {
            p->hide();
            connect(p, &Picture::clicked, this, [this, i]() { lbl_sample_Click(i); });
        }
    }

    lbl_rackDesc = new Label(this, QStringLiteral("lbl_rackDesc"));
    setTwips(lbl_rackDesc, {0, 0, px(330), py(34)});
    lbl_RackDate = new Label(this, QStringLiteral("lbl_RackDate"));
    lbl_RackDate->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    setTwips(lbl_RackDate, {0, 0, px(260), py(26)});
    lbl_RackStatus = new Label(this, QStringLiteral("lbl_RackStatus"));
    lbl_RackStatus->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    setTwips(lbl_RackStatus, {0, 0, px(270), py(26)});
    img_ptr = makePicture(this, QStringLiteral("img_ptr"), kPointerW, kPointerH,
                          QStringLiteral("pointer"));

    const QString navTags[3] = {QStringLiteral("PREV"), QStringLiteral("NEXT"),
                                QStringLiteral("FIND")};
    const QString navArt[3] = {QStringLiteral("nav_prev"), QStringLiteral("nav_next"),
                               QStringLiteral("nav_find")};
    const QString navNames[3] = {tr("Previous rack"), tr("Next rack"), tr("Find rack")};
    for (int i = 0; i < 3; ++i) {
        Picture* b = makePicture(this, arrayName(QStringLiteral("bttn_Nav"), i), kNavW, kNavH,
                                 navArt[i], navNames[i]);
        // The tags PREV, NEXT and FIND become Form_Search's action when Get_Racks is called with
        // index 0, 1 or 2.
        b->tag = navTags[i];
        connect(b, &Picture::clicked, this, [this, i]() { bttn_Nav_Click(i); });
        bttn_Nav[static_cast<std::size_t>(i)] = b;
    }

    img_Priority = makePicture(this, QStringLiteral("img_Priority"), kPriorityW, kPriorityH,
                               QStringLiteral("priority_all"));
    img_Priority->tag = QStringLiteral("PRIORITY");
    setTouchName(img_Priority, tr("Find all outstanding racks"), true);
    connect(img_Priority, &Picture::clicked, this, [this]() { img_Priority_Click(); });

    // Each filter has a visible button plus two hidden pictures that only hold the "on" and "idle"
    // artwork for Priority_Image_State to copy.
    struct FilterDef {
        Picture** image;
        Picture** on;
        Picture** idle;
        const char* art;
        const char* tip;
    };
    const FilterDef filters[4] = {
        {&img_retest, &img_retest_on, &img_retest_idle, "retest",
         QT_TR_NOOP("Find racks containing retests")},
        {&img_rush, &img_rush_on, &img_rush_idle, "rush",
         QT_TR_NOOP("Find racks containing rush samples")},
        {&img_urgent, &img_urgent_on, &img_urgent_idle, "urgent",
         QT_TR_NOOP("Find racks containing urgent (samples older than 48hours) samples")},
        {&img_critical, &img_critical_on, &img_critical_idle, "critical",
         QT_TR_NOOP("Find racks containing critical (samples that have a severe result) samples")},
    };
    for (int i = 0; i < 4; ++i) {
        const FilterDef& f = filters[i];
        const QString art = QLatin1String(f.art);
        *f.image = makePicture(this, QStringLiteral("img_") + art, kPriorityW, kPriorityH,
                               QStringLiteral("priority_") + art + QStringLiteral("_idle"));
        (*f.image)->tag = kPriorityWords[i];
        // tr() translates at run time the tips marked with QT_TR_NOOP above.
        setTouchName(*f.image, tr(f.tip), true);
        // Design places: the filters stand side by side right of img_Priority.
        setTwipsLeft(*f.image, rackrules::kPanelLeft + px((kPriorityW + 6) * (i + 1)));
        *f.on = makePicture(this, QStringLiteral("img_") + art + QStringLiteral("_on"), kPriorityW,
                            kPriorityH, QStringLiteral("priority_") + art + QStringLiteral("_on"));
        *f.idle =
            makePicture(this, QStringLiteral("img_") + art + QStringLiteral("_idle"), kPriorityW,
                        kPriorityH, QStringLiteral("priority_") + art + QStringLiteral("_idle"));
        (*f.on)->hide();
        (*f.idle)->hide();
        const QString word = kPriorityWords[i];
        // The word is captured by value, so each button filters by its own priority after the loop
        // ends.
        connect(*f.image, &Picture::clicked, this, [this, word]() { Filter_By_Priority(word); });
    }
    setTwipsLeft(img_Priority, rackrules::kPanelLeft);

    img_save = makePicture(this, QStringLiteral("img_save"), kSaveW, kSaveH,
                           QStringLiteral("save_idle"), tr("Save results"));
    img_save_on =
        makePicture(this, QStringLiteral("img_save_on"), kSaveW, kSaveH, QStringLiteral("save_on"));
    img_save_idle = makePicture(this, QStringLiteral("img_save_idle"), kSaveW, kSaveH,
                                QStringLiteral("save_idle"));
    img_save_on->hide();
    img_save_idle->hide();
    connect(img_save, &Picture::clicked, this, [this]() { img_save_Click(); });

    img_Exit = makePicture(this, QStringLiteral("img_Exit"), kExitW, kExitH,
                           QStringLiteral("exit_button"), tr("Exit"));
    lbl_Exit = new Label(this, QStringLiteral("lbl_Exit"));
    setTwips(lbl_Exit, {0, 0, px(kExitW + 20), py(kExitH + 20)});
    setTouchName(lbl_Exit, tr("Exit the program"));
    connect(img_Exit, &Picture::clicked, this, [this]() { img_Exit_Click(); });
    connect(lbl_Exit, &Label::clicked, this, [this]() { lbl_Exit_Click(); });

    shp_ActiveWO = new Shape(this, QStringLiteral("shp_ActiveWO"));
    setTwips(shp_ActiveWO, {0, 0, px(200), py(40)});
    lbl_ActiveWo = new Label(this, QStringLiteral("lbl_ActiveWo"));
    setTwips(lbl_ActiveWo, {0, 0, px(200), py(40)});
    cbo_TestGroups = new QComboBox(this);
    cbo_TestGroups->setObjectName(QStringLiteral("cbo_TestGroups"));
    cbo_TestGroups->hide();

    // Stacking: tray under the positions, each position's texts over its shape, the exit
    // label over the exit picture.
    shp_rackPanel->lower();
    // The holder goes under the first position shape and the panel under the holder, leaving the
    // panel at the bottom of the stack.
    shp_holder[0]->stackUnder(shp_sample[0]);
    shp_rackPanel->stackUnder(shp_holder[0]);
    for (std::size_t i = 0; i < kPositions; ++i) {
        lbl_sample[i]->raise();
        lbl_Info[i]->raise();
        lbl_Result[i]->raise();
        img_sample_status_screen[i]->raise();
        img_sample_status_water[i]->raise();
        img_sample_status_picture[i]->raise();
    }
    img_ptr->raise();
    lbl_Exit->raise();
    // img_Priority as current priority means that no filter button is lit; Filter_By_Priority
    // compares against it.
    currentPriority_ = img_Priority;

    // The dialog's intInput is returned as-is; Requires_saving reads only whether it is 6 or 7.
    askYesNo = [this](const QString& message) {
        Form_AlertYesNo dialog(app_, this);
        dialog.Message = message;
        showModal(dialog);
        return static_cast<int>(dialog.intInput);
    };
}

// ---------------------------------------------------------------------------------------------
// Start-up and unload

void Form_Rack::Form_Load() {
    // Form_Load resets the lit filter, the filter word and the selection so that nothing from an
    // earlier run carries over.
    currentPriority_ = img_Priority;
    const QRect screen = screenRect();
    setGeometry(screen.left(), screen.top(), screen.width(), screen.height());
    // A width of 0 means no size was set yet: 115 × 90 pixels become the default position size in
    // twips.
    if (rack_width == 0) {
        rack_width = static_cast<std::int16_t>(px(115));
        rack_height = static_cast<std::int16_t>(py(90));
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(74, 80, 85));
    setPalette(pal);
    app_.PriorityFilter.clear();
    app_.SelectedPosition = -1;

    // The layout must come first: Resize_Rack clears every caption and label, and Show_Rack then
    // fills them from the rack.
    Resize_Rack(Value(0), Value(0));
    Show_Rack();

    shp_rackPanel->setFillColour(QColor(23, 49, 74));
    shp_rackPanel->setBorderColour(QColor(87, 99, 110));
    for (Shape* h : shp_holder) {
        const bool rack = h->tag == QLatin1String("RACK");
        h->setBorderColour(rack ? QColor(71, 80, 91) : QColor(87, 99, 110));
        h->setFillColour(rack ? QColor(91, 101, 110) : QColor(0, 73, 127));
    }
    shp_ActiveWO->hide();
    lbl_ActiveWo->hide();
    lbl_rackDesc->clear();
    lbl_RackDate->clear();
    lbl_RackStatus->clear();

    links.arrangeWindows();

    // Index 1 is the NEXT button, so start-up opens the search with the NEXT action to load a
    // rack.
    bttn_Nav_Click(1);

    setGeometry(geometry().left(), geometry().top(), screenRect().width(), height());
    Picture* const filterImages[4] = {img_retest, img_rush, img_urgent, img_critical};
    // This records the constructor's design lefts of the four filters before Refresh_Priority
    // reuses them as slots; later moves of the filters leave these slots unchanged.
    for (std::size_t i = 0; i < 4; ++i) filterSlots_[i] = twips(filterImages[i]).left;
    Refresh_Priority();

    const QColor amber(233, 176, 25);
    Set_Font(lbl_RackStatus, QString(), QStringLiteral("Eurostile"), 12, false, amber);
    // The station's point size replaces 16 only when it is positive; the description is drawn 2
    // points smaller, and that size is the ceiling fitRackDesc works down from.
    int stationPoints = 16;
    if (const int points = links.stationPointSize(); points > 0) stationPoints = points;
    Set_Font(lbl_rackDesc, QString(), QStringLiteral("Arial Black"), stationPoints - 2, false,
             amber);
    rackDescPoints_ = stationPoints - 2;
    fitRackDesc();
    Set_Font(lbl_RackDate, QString(), QStringLiteral("Eurostile"), 11, true, QColor(91, 101, 110));

    // The header and the test panel stand beside this window for its whole life.
    for (QWidget* w : links.companions()) {
        w->show();
        // The transient parent ties each companion window to this one while both have native
        // windows.
        if (w->windowHandle() && windowHandle())
            w->windowHandle()->setTransientParent(windowHandle());
    }
}

void Form_Rack::Form_Unload() {
    // This runs before the release, so the batch state is reset whether or not a rack is held.
    Reset_Batch_State(app_);
    // Leaving the program frees the rack for other stations.
    Rack& rack = app_.currentRack();
    // A release is sent only while this station holds a loaded rack and a gateway exists;
    // img_Exit_Click clears Acquired_By, so the exit path does not send it twice.
    if (rack.Acquired_By && !rack.Rack_id.isEmpty() && app_.hasGateway())
        rack.Rack_Status_Update(Value(QStringLiteral("PUT")));
}

// ---------------------------------------------------------------------------------------------
// Layout and drawing

void Form_Rack::Resize_Rack(const Value& iOffsetX, const Value& iOffsetY) {
    const int offX = toOffset(iOffsetX);
    const int offY = toOffset(iOffsetY);
    const int W = rack_width, H = rack_height;
    lbl_RackStatus->hide();

    // The holder's width mirrors the margin to the first column behind the fourth, from the
    // positions' current places (their rule once they stand where this layout puts them).
    int holderWidth = rackrules::holderWidthFor(W, offX);
    // The first call takes the formula width; later calls measure the holder from where the first
    // and fourth positions stand now. Both give 75 pixels plus 4W plus twice the offset when px is
    // the twips-per-pixel factor.
    if (positionsPlaced_) {
        const int holderLeft = twips(shp_holder[0]).left;
        holderWidth =
            (twips(shp_sample[0]).left - holderLeft) + (twips(shp_sample[3]).right() - holderLeft);
    }
    const rackrules::TrayLayout t =
        rackrules::trayLayout(W, H, offX, offY, twips(bttn_Nav[0]).height, holderWidth);
    setTwips(shp_rackPanel, {t.panel.left, t.panel.top, t.panel.width, t.panel.height});
    setTwips(shp_holder[0], {t.holder.left, t.holder.top, t.holder.width, t.holder.height});
    shp_holder[0]->setBorderWidth(2);
    shp_rackPanel->setBorderWidth(2);

    // The pointer sits a fixed number of twips inside the panel's top-left corner.
    setTwips(img_ptr,
             {t.panel.left + 45, t.panel.top + 60, twips(img_ptr).width, twips(img_ptr).height});

    const QFont infoFont = designFont(QStringLiteral("Arial"), 9, true);
    const QFont resultFont = designFont(QStringLiteral("Arial"), 11, true);
    for (std::size_t i = 0; i < kPositions; ++i) {
        const rackrules::Box& b = t.positions[i];
        setTwips(shp_sample[i], {b.left, b.top, b.width, b.height});
        setTwips(lbl_sample[i], {b.left, b.top, b.width, b.height});
        lbl_sample[i]->clear();
        const int border = shp_sample[i]->borderWidth();
        const int infoHeight = py(16);
        // The information line starts just below the shape's top border and the result line ends
        // just above its bottom border, both as wide as the position.
        setTwips(lbl_Info[i], {b.left, b.top + px(border - 2), b.width, infoHeight});
        lbl_Info[i]->clear();
        lbl_Info[i]->setFont(infoFont);
        lbl_Info[i]->setForeColour(QColor(233, 176, 25));
        const int resultHeight = py(18);
        setTwips(lbl_Result[i],
                 {b.left, b.top + twips(lbl_sample[i]).height - py(border) - resultHeight, b.width,
                  resultHeight});
        lbl_Result[i]->clear();
        lbl_Result[i]->setFont(resultFont);
        lbl_Result[i]->setForeColour(QColor(255, 255, 255));
        // The screening indicators sit in the position's lower corners.
        const int sw = px(kStatusW), sh = py(kStatusH);
        // Screen and water indicators sit side by side in the lower-left corner inside the border,
        // and the picture indicator sits in the lower-right corner.
        const int low = b.bottom() - py(border) - sh;
        setTwips(img_sample_status_screen[i], {b.left + px(border), low, sw, sh});
        setTwips(img_sample_status_water[i], {b.left + px(border) + sw, low, sw, sh});
        setTwips(img_sample_status_picture[i], {b.right() - px(border) - sw, low, sw, sh});
        img_sample_status_screen[i]->hide();
        img_sample_status_water[i]->hide();
        img_sample_status_picture[i]->hide();
    }
    // From now on, resizes measure the holder from the positions' actual places.
    positionsPlaced_ = true;

    const Twips date = twips(lbl_RackDate);
    // The date is right-aligned 5 pixels inside the panel and rests on the panel's bottom edge;
    // the status label takes the same top at the panel's left.
    setTwips(lbl_RackDate, {t.panel.right() - px(5) - date.width, t.panel.bottom() - date.height,
                            date.width, date.height});
    setTwips(lbl_RackStatus, {t.panel.left + px(5), twips(lbl_RackDate).top,
                              twips(lbl_RackStatus).width, twips(lbl_RackStatus).height});

    const Twips desc = twips(lbl_rackDesc);
    // Right of the pointer in the panel's corner.
    setTwips(lbl_rackDesc, {t.holder.left + px(kPointerW + 4),
                            static_cast<int>(std::lround(t.holder.top - 1.1 * desc.height)),
                            desc.width, desc.height});

    const Twips nav = twips(bttn_Nav[2]);
    // The navigation buttons are centred in the band between the panel's top and the holder's top.
    // They are placed right to left from the holder's inner right edge, 5 pixels apart, FIND
    // first.
    const int navTop = t.panel.top + ((t.holder.top - t.panel.top) - nav.height) / 2;
    const int navRight = t.holder.right() - px(shp_holder[0]->borderWidth());
    setTwips(bttn_Nav[2], {navRight - nav.width, navTop, nav.width, nav.height});
    setTwips(bttn_Nav[1],
             {twips(bttn_Nav[2]).left - px(5) - nav.width, navTop, nav.width, nav.height});
    setTwips(bttn_Nav[0],
             {twips(bttn_Nav[1]).left - px(5) - nav.width, navTop, nav.width, nav.height});
    // The description reaches to the navigation buttons, never under them.
    setTwipsWidth(lbl_rackDesc,
                  std::max(px(10), twips(bttn_Nav[0]).left - px(5) - twips(lbl_rackDesc).left));
    fitRackDesc();

    // The priority row floats 1.25 picture heights above the panel: for a height of 600 twips, it
    // sits 750 twips above.
    const int priorityTop =
        static_cast<int>(std::lround(t.panel.top - 1.25 * twips(img_Priority).height));
    setTwipsTop(img_Priority, priorityTop);
    for (Picture* f : {img_retest, img_rush, img_urgent, img_critical}) setTwipsTop(f, priorityTop);

    // The test panel's left edge is published through AppState, 45 pixels right of the tray.
    app_.TestPanelLeft = static_cast<std::int16_t>(t.panel.right() + px(45));

    const Twips save = twips(img_save);
    // The save button's left is 1.2 of its width back from 15 pixels past the panel's right edge,
    // and its top is 20 pixels below the panel.
    setTwips(img_save, {static_cast<int>(std::lround(t.panel.right() + px(15) - 1.2 * save.width)),
                        t.panel.bottom() + px(20), save.width, save.height});
    placeExit();

    const Twips wo = twips(shp_ActiveWO);
    setTwips(shp_ActiveWO, {t.panel.right() - wo.width, t.panel.top, wo.width, wo.height});
    setTwipsLeft(lbl_ActiveWo, twips(shp_ActiveWO).left);
    setTwipsTop(lbl_ActiveWo, twips(shp_ActiveWO).top);
}

void Form_Rack::placeExit() {
    // Near the bottom of the window, four picture heights above it; the label centred on it.
    const Twips e = twips(img_Exit);
    // Before the window has a height, the screen's height is used; the exit picture then sits four
    // of its own heights above the window's bottom.
    const int windowHeight = py(height() > 0 ? height() : screenRect().height());
    setTwips(img_Exit, {twips(shp_rackPanel).left, windowHeight - 4 * e.height, e.width, e.height});
    img_Exit->show();
    const Twips l = twips(lbl_Exit);
    // The exit label is 20 pixels larger each way and sits 10 pixels left of the picture. Raised
    // above it, the label takes most clicks, so those go through lbl_Exit_Click and its save
    // question.
    setTwips(lbl_Exit, {twips(img_Exit).left - px(10),
                        twips(img_Exit).top + (e.height - l.height) / 2, l.width, l.height});
}

// Fifteen wide letters and "..." in the description's font run past its room: the font gives
// way (down to 10 pt) so that the technician reads the whole shortened description.
void Form_Rack::fitRackDesc() {
    constexpr int kFloorPoints = 10;
    QFont font = lbl_rackDesc->font();
    const QString text = lbl_rackDesc->text();
    const int room = lbl_rackDesc->contentsRect().width();
    // The size starts from rackDescPoints_ and is allowed to shrink to 10 points so that the
    // label's current text fits its content width.
    font.setPointSize(fittingPointSize(font, text, room, rackDescPoints_, kFloorPoints));
    lbl_rackDesc->setFont(font);
}

void Form_Rack::Show_Rack() {
    const Rack& rack = app_.currentRack();
    // The full description stays available as the tooltip while the label shows at most 15
    // characters and "...".
    lbl_rackDesc->setText(rackrules::shortDescription(rack.Rack_Desc));
    lbl_rackDesc->setToolTip(rack.Rack_Desc);
    fitRackDesc();
    for (int k = 1; k <= rack.Pos.count(); ++k) {
        const int p = rack.Pos(k).Pos;
        // Records whose Pos falls outside the window's positions are skipped. Positions without a
        // record keep whatever they showed before; only Reset_Interface redraws them all.
        if (p >= kPositions) continue;
        Init_Rack_Position(static_cast<std::int16_t>(p));
    }
}

void Form_Rack::Init_Rack_Position(std::int16_t Index) {
    if (Index < 0 || Index >= kPositions) return;
    const auto i = static_cast<std::size_t>(Index);
    QString status, priority, workOrder, targetWeight;
    Value run = Value(QString());
    bool picture = false;
    Rack& rack = app_.currentRack();
    // With no rack description or no records, every value stays empty, so the position is hidden
    // and painted with the empty-position colours.
    if (!rack.Rack_Desc.isEmpty() && !rack.Pos.empty()) {
        if (const RackPositions* r = rack.Pos.find(Index + 1)) {
            // A position whose results are saved is drawn with the status it was loaded with, not
            // its live status.
            status = r->isSaved ? r->Init_Status : r->Status;
            targetWeight = r->TargetWeight;
            priority = r->Priority;
            run = Value(static_cast<int>(r->Run_No));
            workOrder = r->Sample_Desc;
            picture = r->doPicture;
        }
    }

    Label* label = lbl_sample[i];
    // The leading line break pushes the work order onto the caption's second line; workOrderOf
    // strips it again with mid(1).
    label->setText(QStringLiteral("\n") + workOrder);
    label->setFont(
        designFont(QStringLiteral("Arial"), rackrules::workOrderPointSize(rack_width), true));
    label->setForeColour(QColor(255, 255, 255));
    label->setVisible(!status.isEmpty());
    // The tag carries the drawn status: lbl_sample_Click ignores an empty tag, and
    // Get_Next_Rack_Position looks for "READY".
    label->tag = status;
    if (status.isEmpty()) {
        lbl_Info[i]->clear();
        lbl_Result[i]->clear();
    }
    const std::uint32_t border =
        Position_Colour(Value(static_cast<int>(Index)), false, status, priority, run);
    const std::uint32_t fill =
        Position_Colour(Value(static_cast<int>(Index)), true, status, priority, run);
    shp_sample[i]->setBorderColour(toQColor(border));
    shp_sample[i]->setFillColour(toQColor(fill));
    // On a DONE position, the caption, information and result texts all take the border colour;
    // any other status gets the amber information and white result colours.
    if (status != QLatin1String("DONE")) {
        lbl_Info[i]->setText(targetWeight);
        lbl_Info[i]->setForeColour(QColor(233, 176, 25));
        lbl_Result[i]->setForeColour(QColor(255, 255, 255));
    } else {
        label->setForeColour(toQColor(border));
        lbl_Info[i]->setForeColour(toQColor(border));
        lbl_Result[i]->setForeColour(toQColor(border));
    }
    Picture* images[3] = {img_sample_status_screen[i], img_sample_status_water[i],
                          img_sample_status_picture[i]};
    if (workOrder.isEmpty()) {
        for (Picture* p : images) p->hide();
        return;
    }
    const QString station = emp::station(app_);
    // Only these four stations show status pictures; at any other station they keep the hidden
    // state Resize_Rack left.
    if (station != QLatin1String("SCREENING") && station != QLatin1String("SCREEN") &&
        station != QLatin1String("SPAT") && station != QLatin1String("VISUAL"))
        return;
    const QString state =
        status == QLatin1String("DONE") ? QStringLiteral("done") : QStringLiteral("ready");
    const QString prefixes[3] = {QStringLiteral("cs_s_"), QStringLiteral("cs_w_"),
                                 QStringLiteral("cs_p_")};
    // The "done" or "ready" tag is what lbl_status_update reads back. A picture that fails to load
    // raises an alert for that file, and drawing continues.
    for (int k = 0; k < 3; ++k) {
        images[k]->tag = state;
        const QString file =
            QDir(app_.ImagesFolder).filePath(prefixes[k] + state + QStringLiteral(".jpg"));
        if (!images[k]->loadPicture(file))
            Show_Alert(app_, said(QT_TR_NOOP("The status picture %1 cannot be read.")).arg(file));
    }
    images[0]->show();
    images[1]->show();
    // Screen and water always show here, while the picture indicator shows only when the record
    // asks for a picture.
    images[2]->setVisible(picture);
}

std::uint32_t Form_Rack::Position_Colour(const Value& position, bool fill, const QString& status,
                                         const QString& priority, const Value& runNumber) {
    bool vanish = false;
    // A DONE border vanishes only while some position is selected and the record's status still
    // equals the status it was loaded with, i.e. it was loaded as done. The 0-based position maps
    // to Pos(position + 1).
    if (status == QLatin1String("DONE") && !fill && app_.SelectedPosition != -1 &&
        position.isNumeric()) {
        if (const auto p = position.toInt16()) {
            if (const RackPositions* r = app_.currentRack().Pos.find(*p + 1))
                vanish = r->Init_Status == r->Status;
        }
    }
    return rackrules::positionColour(fill, status, priority, runNumber, vanish);
}

void Form_Rack::Reset_Interface() {
    app_.currentRack().Initialize_pos();
    // Every position is redrawn, not only those with records as in Show_Rack, after
    // Initialize_pos.
    for (std::int16_t i = 0; i < kPositions; ++i) Init_Rack_Position(i);
    for (Picture* p : bttn_Nav) p->hide();
    for (Picture* p : {img_Priority, img_retest, img_rush, img_urgent, img_critical}) p->hide();
    shp_ActiveWO->hide();
    lbl_ActiveWo->hide();
    img_ptr->hide();
    lbl_ActiveWo->clear();
    lbl_RackStatus->clear();
    lbl_RackDate->clear();
    lbl_rackDesc->clear();
    img_save->setPicture(img_save_idle->picture());
    app_.EditedLabNumber.clear();
    // With results counted as saved and no edited sample, Requires_saving asks nothing until a new
    // position is worked.
    app_.ResultsSaved = true;
}

void Form_Rack::Save_bttn_toggle(bool on) {
    img_save->setVisible(on);
}

// ---------------------------------------------------------------------------------------------
// Navigation, search and filters

void Form_Rack::bttn_Nav_Click(int Index) {
    // The activity time is stamped before anything else, so that the click counts as activity even
    // when navigation stops.
    app_.LastActivity = QDateTime::currentDateTime();
    Set_Status_Text(app_, Value(tr("RETRIEVING RACK INFORMATION")));
    Rack& rack = app_.currentRack();
    // The "PUT" goes out before the save question, whatever Requires_saving then answers.
    if (!rack.Rack_id.isEmpty()) rack.Rack_Status_Update(Value(QStringLiteral("PUT")));
    // A true answer from Requires_saving keeps the current rack: no search opens.
    if (!Requires_saving()) Get_Racks(Index, QString());
    Set_Status_Text(app_, Value(QString()));
}

void Form_Rack::Get_Racks(int Index, const QString& sRackName) {
    QString action = QStringLiteral("FIND");
    // Any index outside 0 to 2 searches as FIND; only FIND sets bSearch.
    if (Index >= 0 && Index < 3) action = bttn_Nav[static_cast<std::size_t>(Index)]->tag;

    auto search = std::make_unique<Form_Search>(app_, this);
    search->sSearchRackName = sRackName;
    search->strAction = action;
    search->bSearch = search->strAction == QLatin1String("FIND");
    search->Form_Load();
    showModal(*search);
    const QString desc = search->strRackDesc;

    Rack& rack = app_.currentRack();
    // A cancelled search (empty description) or a missing test group leaves rack, positions and
    // buttons as they were.
    if (!app_.ActiveTestGroup.isEmpty() && !desc.isEmpty()) {
        app_.ResultsSaved = false;
        app_.EditedLabNumber.clear();
        // The old positions, selection and edit state are dropped before the new rack loads, so no
        // stale position can stay selected.
        rack.Initialize_pos();
        app_.SelectedPosition = -1;
        img_ptr->show();

        rack.Rack_Desc = desc;
        rack.Rack_Load(rack.Rack_Desc, app_.ActiveTestGroup);
        Show_Rack();
        lbl_RackDate->setText(conv::dateTimeText(rack.Rack_Date));
        lbl_RackStatus->setText(rack.Rack_Status);
        // "GET" is sent only when Rack_Load produced a rack id.
        if (!rack.Rack_id.isEmpty()) rack.Rack_Status_Update(Value(QStringLiteral("GET")));

        img_save->setPicture(img_save_idle->picture());

        // A search that found a sample selects it straight away; PREV and NEXT are hidden and FIND
        // keeps its state.
        if (search->bSampleFound) {
            bttn_Nav[0]->hide();
            bttn_Nav[1]->hide();
            search->bSampleFound = false;
            Select_Sample_By_Wo(search->strWo);
        } else {
            const int n = search->Items;
            const int k = search->ItemCurrent;
            bool prev = true, next = true;
            // With 5 items at ItemCurrent 0, PREV hides while NEXT and FIND show; at ItemCurrent
            // 5, NEXT hides. With 0 or 1 item, all three hide.
            if (n == 0 || n == 1) {
                prev = next = false;
            } else if (k == 0) {
                prev = false;
            } else if (k == n) {
                next = false;
            }
            bttn_Nav[0]->setVisible(prev);
            bttn_Nav[1]->setVisible(next);
            bttn_Nav[2]->setVisible(prev || next);
        }
    }
    // The search form is unloaded whether or not a rack was loaded.
    search->Form_Unload();
}

void Form_Rack::Hold_Rack_For_Technician() {
    Rack& rack = app_.currentRack();
    if (rack.Rack_id.isEmpty()) return;
    const std::int16_t technician = app_.currentEmployee().Emp_Num;
    // Nothing is sent when no rack is loaded or the rack is already held under the logged-in
    // technician's number.
    if (rack.Acquired_By == technician) return;
    // Held for the technician who locked the station: released under that number first, so
    // that nothing stays held for somebody who has left the station.
    if (rack.Acquired_By) rack.Rack_Status_Update(Value(QStringLiteral("PUT")));
    // A release the LIMS did not answer leaves the rack as it was: still held, and a "GET"
    // for the new technician would only be refused.
    if (!rack.Acquired_By) rack.Rack_Status_Update(Value(QStringLiteral("GET")));
    // Shows Rack_Status as it stands after the exchange.
    lbl_RackStatus->setText(rack.Rack_Status);
}

bool Form_Rack::holdsRack() const {
    return app_.currentRack().Acquired_By.has_value();
}

void Form_Rack::Select_Sample_By_Wo(const QString& workOrder) {
    for (int i = 0; i < kPositions; ++i) {
        // The first position whose caption work order begins with the given number is selected;
        // with no match, nothing changes.
        if (workOrderOf(i).left(8) == workOrder) {
            lbl_sample_Click(i);
            return;
        }
    }
}

QString Form_Rack::workOrderOf(int index) const {
    // The caption is a line break followed by the work-order number.
    return lbl_sample[static_cast<std::size_t>(index)]->text().mid(1);
}

void Form_Rack::Filter_By_Priority(const QString& priority) {
    app_.LastActivity = QDateTime::currentDateTime();
    app_.RacksFound = true;
    ResultSet rs = app_.currentRack().Get_Samples(app_.ActiveTestGroup, priority);
    // A filter without samples only raises the alert: the lit button, the filter word and the rack
    // stay as they were.
    if (rs.eof()) app_.RacksFound = false;
    if (!app_.RacksFound) {
        Show_Alert(app_, said(QT_TR_NOOP("No records found!")));
        return;
    }
    rs.close();
    Picture* clicked = Priority_Image(priority);
    Priority_Image_State(priority, true);
    // The previously lit filter returns to idle unless it is the one just clicked or nothing was
    // lit.
    if (currentPriority_ != img_Priority && currentPriority_ != clicked && currentPriority_)
        Priority_Image_State(currentPriority_->tag, false);
    // A word without a filter button leaves currentPriority_ unchanged.
    if (clicked) currentPriority_ = clicked;
    app_.PriorityFilter = priority;
    // Index 2 is FIND, so the search runs with the new PriorityFilter already set.
    bttn_Nav_Click(2);
}

void Form_Rack::img_Priority_Click() {
    if (app_.ActiveTestGroup.isEmpty()) return;
    app_.PriorityFilter.clear();
    Refresh_Priority();
    // This clears the filter, redraws every filter as idle, then navigates with index 0 (PREV).
    bttn_Nav_Click(0);
}

void Form_Rack::Refresh_Priority() {
    img_Priority->hide();
    for (Picture* f : {img_retest, img_rush, img_urgent, img_critical}) f->hide();
    if (app_.ActiveTestGroup.isEmpty()) return;
    ResultSet rs =
        app_.currentRack().Get_Rack_Priority(QStringLiteral("KESTRA"), app_.ActiveTestGroup);
    img_Priority->show();
    std::size_t slot = 0;
    // Rows fill the slots in order. With rows URGENT then RUSH, URGENT takes slot 0 (the retest
    // button's design place) and RUSH slot 1. Filling stops once all four slots are used.
    for (; !rs.eof() && slot < filterSlots_.size(); rs.moveNext()) {
        const QString word = rs.field(QStringLiteral("PRIORITY")).toText();
        Picture* image = Priority_Image(word);
        if (!image) continue;  // a priority without a filter image takes no slot
        setTwipsLeft(image, filterSlots_[slot++]);
        Priority_Image_State(word, false);
        image->show();
    }
    rs.close();
}

Picture* Form_Rack::Priority_Image(const QString& priority) {
    // Trimming and upper-casing let " rush " find the RUSH button.
    const QString word = conv::upper(conv::trim(priority));
    if (word == QLatin1String("RETEST")) return img_retest;
    if (word == QLatin1String("RUSH")) return img_rush;
    if (word == QLatin1String("URGENT")) return img_urgent;
    if (word == QLatin1String("CRITICAL")) return img_critical;
    return nullptr;
}

void Form_Rack::Priority_Image_State(const QString& priority, bool on) {
    const QString word = conv::upper(conv::trim(priority));
    Picture* image = Priority_Image(word);
    if (!image) return;
    Picture* source = nullptr;
    if (word == QLatin1String("RETEST")) source = on ? img_retest_on : img_retest_idle;
    if (word == QLatin1String("RUSH")) source = on ? img_rush_on : img_rush_idle;
    if (word == QLatin1String("URGENT")) source = on ? img_urgent_on : img_urgent_idle;
    if (word == QLatin1String("CRITICAL")) source = on ? img_critical_on : img_critical_idle;
    // The artwork is copied from the hidden on or idle picture; the state is also recorded as a
    // dynamic property on the button.
    image->setPicture(source->picture());
    image->setProperty("pictureState", on ? QStringLiteral("on") : QStringLiteral("idle"));
}

// ---------------------------------------------------------------------------------------------
// Working a position

void Form_Rack::RUN_sample(int Index) {
    lbl_sample_Click(Index);
}

void Form_Rack::lbl_sample_Click(int Index) {
    if (Index < 0 || Index >= kPositions) return;
    const auto i = static_cast<std::size_t>(Index);
    // An empty tag marks an empty position, and the click is ignored.
    if (lbl_sample[i]->tag.isEmpty()) return;
    // The old selection is restored first, while SavedPositionColour still holds its fill;
    // Rack_Pos_Activate overwrites that colour.
    Rack_Pos_DeActivate(app_.SelectedPosition);
    const QString text = emp::station(app_) == QLatin1String("VISUAL")
                             ? tr("RETRIEVING SCREEN IMAGES")
                             : tr("RETRIEVING SAMPLE TESTING DETAILS");
    const QString previous = Set_Status_Text(app_, Value(text));
    Rack& rack = app_.currentRack();
    // The sample is handed on only when isRackLoggedOut(false) answers true; otherwise only the
    // status text is restored.
    if (rack.isRackLoggedOut(false)) {
        lbl_RackStatus->setText(rack.Rack_Status);
        const Placement placement = rackPlacement(rack, Index, workOrderOf(Index));
        // The placement is recorded before processing, and recordPlacementDone later reports the
        // outcome together with the edited lab number.
        recordPlacement(app_, placement);
        const RackPositions* position = rack.Pos.find(Index + 1);
        const QString status = position ? position->Status : QString();
        const bool processed = links.processSample(placement, status).placed();
        if (processed) {
            // The position is now drawn from its live status, and results count as unsaved until
            // img_save_Click.
            if (RackPositions* r = rack.Pos.find(Index + 1)) r->isSaved = false;
            app_.ResultsSaved = false;
            // The sample under edit is the whole work-order number.
            app_.EditedLabNumber = workOrderOf(Index);
            app_.SelectedPosition = static_cast<std::int16_t>(Index);
            Rack_Pos_Activate(static_cast<std::int16_t>(Index));
        } else {
            // On failure, nothing stays selected, although the previous selection was already
            // deactivated.
            app_.EditedLabNumber.clear();
            app_.SelectedPosition = -1;
        }
        recordPlacementDone(app_, processed, app_.EditedLabNumber);
    }
    Set_Status_Text(app_, Value(previous));
}

void Form_Rack::Rack_Pos_Activate(std::int16_t Index) {
    if (Index < 0 || Index >= kPositions) return;
    const auto i = static_cast<std::size_t>(Index);
    const QColor f = shp_sample[i]->fillColour();
    // Only one fill is remembered, so a single position can be active at a time;
    // Rack_Pos_DeActivate puts this colour back.
    SavedPositionColour = rgb(f.red(), f.green(), f.blue());
    shp_sample[i]->setFillColour(QColor(255, 255, 255));
    const QColor grey(74, 80, 85);
    lbl_sample[i]->setForeColour(grey);
    lbl_Info[i]->setForeColour(grey);
    lbl_Result[i]->setForeColour(grey);
    img_save->setPicture(img_save_on->picture());
}

void Form_Rack::Rack_Pos_DeActivate(std::int16_t Index) {
    // With -1 (nothing selected), nothing happens.
    if (Index < 0 || Index >= kPositions) return;
    const auto i = static_cast<std::size_t>(Index);
    shp_sample[i]->setFillColour(toQColor(SavedPositionColour));
    lbl_sample[i]->setForeColour(QColor(255, 255, 255));
    lbl_Info[i]->setForeColour(QColor(233, 176, 25));
    lbl_Result[i]->setForeColour(QColor(255, 255, 255));
}

bool Form_Rack::Requires_saving() {
    // No question is asked when no sample is under edit, the results are saved, or the test group
    // is PrtCount.
    if (app_.EditedLabNumber.isEmpty() || app_.ResultsSaved ||
        app_.ActiveTestGroup == QLatin1String("PrtCount"))
        return false;
    const QString previous = Set_Status_Text(app_, Value(tr("SAVE EDITED RESULTS?")));
    const int answer =
        askYesNo ? askYesNo(tr("One or more records have been modified.  Do you want to save the "
                               "results?"))
                 : 7;
    Set_Status_Text(app_, Value(previous));
    // True blocks the caller. Answers 6 and 7, and the 7 used when no asker is set, let navigation
    // or exit go on; any other value keeps the user on the rack.
    return !(answer == 6 || answer == 7);
}

void Form_Rack::img_save_Click() {
    // Only the saved flag changes, and only while a position is selected.
    if (app_.SelectedPosition == -1) return;
    const QString previous = Set_Status_Text(app_, Value(tr("SAVING RESULTS")));
    app_.ResultsSaved = true;
    Set_Status_Text(app_, Value(previous));
}

std::int16_t Form_Rack::Get_Next_Rack_Position(std::int16_t LastPos) {
    std::vector<QString> tags;
    tags.reserve(kPositions);
    // The tags are the drawn statuses, indexed like the positions, so LastPos -1 returns -1
    // unchanged.
    for (Label* l : lbl_sample) tags.push_back(l->tag);
    return rackrules::nextReadyPosition(LastPos, tags);
}

void Form_Rack::lbl_status_update() {
    const std::int16_t sel = app_.SelectedPosition;
    if (sel < 0 || sel >= kPositions) return;
    const auto i = static_cast<std::size_t>(sel);
    const bool screen = img_sample_status_screen[i]->tag == QLatin1String("done");
    const bool water = img_sample_status_water[i]->tag == QLatin1String("done");
    const bool picture = img_sample_status_picture[i]->tag == QLatin1String("done");
    const QString station = emp::station(app_);
    // SCREENING needs all three indicators done, VISUAL picture and screen, and SPAT water only;
    // at SCREEN the position never counts as finished here.
    const bool finished = (station == QLatin1String("SCREENING") && screen && water && picture) ||
                          (station == QLatin1String("VISUAL") && picture && screen) ||
                          (station == QLatin1String("SPAT") && water);
    std::uint32_t colour;
    if (finished) {
        // A finished position takes the DONE border, which vanishes when its record was loaded as
        // done; otherwise the record's own status colours are used, and slate when there is no
        // record.
        colour = Position_Colour(Value(static_cast<int>(sel)), false, QStringLiteral("DONE"),
                                 QString(), Value(1));
    } else {
        const RackPositions* r = app_.currentRack().Pos.find(sel + 1);
        colour = r ? Position_Colour(Value(static_cast<int>(sel)), false, r->Status, r->Priority,
                                     Value(static_cast<int>(r->Run_No)))
                   : rackrules::kSlate;
    }
    shp_sample[i]->setBorderColour(toQColor(colour));
}

// ---------------------------------------------------------------------------------------------
// Leaving

void Form_Rack::img_Exit_Click() {
    Rack& rack = app_.currentRack();
    if (!rack.Rack_id.isEmpty()) rack.Rack_Status_Update(Value(QStringLiteral("PUT")));
    // One release on the way out, answered or not: the unload does not send it again.
    rack.Acquired_By.reset();
    // The exit unloads this window: nothing of it is touched afterwards.
    links.exitProgram();
}

void Form_Rack::lbl_Exit_Click() {
    // The exit label covers the picture, so this path asks about unsaved results first;
    // img_Exit_Click on its own exits without asking.
    if (Requires_saving()) return;
    img_Exit_Click();
}

}  // namespace pcb::ui
