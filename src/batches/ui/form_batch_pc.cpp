#include "batches/ui/form_batch_pc.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "batches/batch.h"
#include "batches/run_file.h"
#include "batches/tray_map.h"
#include "batches/ui/fitted_text.h"
#include "batches/ui/form_dil_details.h"
#include "batches/ui/tray_map_print.h"
#include "common/app_state.h"
#include "common/station_log.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"
#include "data/gateway.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_alertyesno.h"
#include "station/employee.h"

namespace pcb::ui {

namespace {

// A text of this window, said as its tr() says it.
Said said(const char* source) {
    return Said(source, Form_Batch_PC::staticMetaObject.className());
}

const QColor kOrange(255, 128, 0);
const QColor kRed(192, 0, 0);

constexpr int kPanelWidth = 1695;
constexpr int kPlaceWidth = 1100;
constexpr int kPlaceHeight = 615;
constexpr int kColumnPitch = 1210;
// Top of the panel under the edit panel (which ends at 240 + 2055), a button's gap below it.
constexpr int kCheckPanelTop = 240 + 2055 + 105;

// The end of a scanner's line: Enter (main or keypad), a line feed (Ctrl+J, or a key that
// types one) or a carriage return typed as such.
bool endsLine(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return true;
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                        Qt::MetaModifier);
    if (e->key() == Qt::Key_J && mods == Qt::ControlModifier) return true;
    return e->text() == QLatin1String("\n") || e->text() == QLatin1String("\r");
}

int whole(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// The font of the orange buttons and of the check's count.
QFont buttonFont() {
    return designFont(QStringLiteral("Arial"), 8, true);
}
QFont countFont() {
    return designFont(QStringLiteral("Arial"), 12, true);
}

QPushButton* orangeButton(QWidget* parent, const QString& name, const QString& text, int top) {
    auto* b = new FlatButton(parent, name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setColours(kOrange, Qt::black, Qt::black);
    setTwips(b, {0, top, kPanelWidth, kPlaceHeight});
    fitText(b, text, buttonFont());
    setTouchName(b, text);
    return b;
}

// Style_Control: font name, bold, fore colour (when given), size, then the caption when it is
// not "".
void styleControl(QWidget* w, const QString& caption, const QString& font, int size, bool bold,
                  const QColor& fore = QColor()) {
    w->setFont(designFont(font, size, bold));
    if (fore.isValid()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, fore);
        pal.setColor(QPalette::ButtonText, fore);
        w->setPalette(pal);
    }
    if (caption.isEmpty()) return;
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(caption);
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(caption);
}

}  // namespace

Form_Batch_PC::Form_Batch_PC(AppState& app, Windows& windows, Placement placement, QWidget* owner)
    : QDialog(owner),
      app_(app),
      windows_(windows),
      batchTray_(app.currentBatch()),
      placement_(std::move(placement)) {
    setObjectName(QStringLiteral("Form_Batch_PC"));
    setWindowTitle(tr("Instrument batch"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    // shp_bg covers the whole window in black: the window's own background is not painted
    // under it a second time.
    setAttribute(Qt::WA_OpaquePaintEvent);

    shp_bg = new Shape(this, QStringLiteral("shp_bg"));
    shp_bg->setFilled(true);
    shp_bg->setFillColour(Qt::black);
    shp_bg->setBorderWidth(0);

    for (int k = 0; k < 2; ++k) {
        frame_actions[k] = new QFrame(this);
        frame_actions[k]->setObjectName(arrayName(QStringLiteral("frame_actions"), k));
        frame_actions[k]->setAutoFillBackground(true);
        QPalette pal = frame_actions[k]->palette();
        pal.setColor(QPalette::Window, Qt::black);
        frame_actions[k]->setPalette(pal);
        setTwips(frame_actions[k], {100, 240, kPanelWidth, k == 0 ? 1335 : 2055});
    }
    cmd_Append = orangeButton(frame_actions[0], QStringLiteral("cmd_Append"), tr("Append"), 0);
    cmd_saveFile = orangeButton(frame_actions[0], QStringLiteral("cmd_saveFile"), tr("Close"), 720);
    shp_woDel = new Shape(frame_actions[1], QStringLiteral("shp_woDel"));
    shp_woDel->setFilled(true);
    shp_woDel->setFillColour(QColor(40, 40, 40));
    shp_woDel->setBorderColour(kOrange);
    setTwips(shp_woDel, {0, 90, kPanelWidth, 540});
    lbl_woDel = new Label(frame_actions[1], QStringLiteral("lbl_woDel"));
    lbl_woDel->setAlignment(Qt::AlignCenter);
    setTwips(lbl_woDel, {0, 180, kPanelWidth, 360});
    cmd_saveNow =
        orangeButton(frame_actions[1], QStringLiteral("cmd_saveNow"), tr("Save to File"), 720);
    cmd_Exit = orangeButton(frame_actions[1], QStringLiteral("cmd_Exit"), tr("Close"), 1440);

    lbl_WODesc = new Label(this, QStringLiteral("lbl_WODesc"));
    lbl_WODesc->setText(tr("Sample ID"));
    lbl_WODesc->setAlignment(Qt::AlignCenter);
    setTwips(lbl_WODesc, {0, 240, 3000, 255});
    shp_SampleID = new Shape(this, QStringLiteral("shp_SampleID"));
    shp_SampleID->setFilled(true);
    shp_SampleID->setBorderWidth(0);
    setTwips(shp_SampleID, {0, 495, 3000, 600});
    lbl_LabNumber = new Label(this, QStringLiteral("lbl_LabNumber"));
    lbl_LabNumber->setAlignment(Qt::AlignCenter);
    setTwips(lbl_LabNumber, {0, 600, 3000, 390});

    tray = new PaintedLayer(this, QStringLiteral("tray"));
    setTouchName(tray, tr("Tray positions"));
    for (int i = 0; i < kPlaces; ++i) {
        shp_pos[i] = tray->make<PaintedShape>(arrayName(QStringLiteral("shp_pos"), i));
        shp_pos[i]->setFilled(true);
        setTwips(shp_pos[i], {0, 0, kPlaceWidth, kPlaceHeight});
        lbl_Num[i] = tray->make<PaintedLabel>(arrayName(QStringLiteral("lbl_Num"), i));
        setTwips(lbl_Num[i], {0, 0, kPlaceWidth, 240});
        lbl_Sample[i] = tray->make<PaintedLabel>(arrayName(QStringLiteral("lbl_Sample"), i));
        lbl_Sample[i]->onClick = [this, i]() { lbl_Sample_Click(i); };
        lbl_Sample[i]->touchName = tr("Tray position %1").arg(i + 1);
    }
    frame_actions[0]->raise();
    frame_actions[1]->raise();

    // Below the edit panel, in the column the panels leave free.
    frame_check = new QFrame(this);
    frame_check->setObjectName(QStringLiteral("frame_check"));
    frame_check->setAutoFillBackground(true);
    {
        QPalette pal = frame_check->palette();
        pal.setColor(QPalette::Window, Qt::black);
        frame_check->setPalette(pal);
    }
    setTwips(frame_check, {100, kCheckPanelTop, kPanelWidth, 3000});
    cmd_TrayMap = orangeButton(frame_check, QStringLiteral("cmd_TrayMap"), tr("Tray map"), 0);
    cmd_CheckTray =
        orangeButton(frame_check, QStringLiteral("cmd_CheckTray"), tr("Check tray"), 720);
    cmd_CheckOrder =
        orangeButton(frame_check, QStringLiteral("cmd_CheckOrder"), tr("In place order"), 1440);
    setTouchName(cmd_CheckOrder, tr("Scan order"));
    lbl_CheckCount = new Label(frame_check, QStringLiteral("lbl_CheckCount"));
    lbl_CheckCount->setAlignment(Qt::AlignCenter);
    lbl_CheckCount->setFont(countFont());
    lbl_CheckCount->setForeColour(Qt::white);
    setTwips(lbl_CheckCount, {0, 2160, kPanelWidth, 840});
    frame_check->hide();

    // Over the grid, where the placing item's plate stands in "DEFAULT" mode.
    lbl_CheckScan = new Label(this, QStringLiteral("lbl_CheckScan"));
    lbl_CheckScan->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_CheckScan->setFont(designFont(QStringLiteral("Arial"), 18, true));
    lbl_CheckScan->setForeColour(kLit);
    lbl_CheckScan->hide();
    shp_scan = tray->make<PaintedShape>(QStringLiteral("shp_scan"));
    shp_scan->setFilled(false);
    shp_scan->setBorderColour(kLit);
    shp_scan->setBorderWidth(6);
    shp_scan->hide();

    // A place that may not be coloured: the tray as it stands is shown behind the message.
    batchTray_.onInvalidPlace = [this](int a) {
        showTray();
        messageBox(said(QT_TR_NOOP("Invalid rack position number (%1)")).arg(a));
    };
    connect(cmd_Append, &QPushButton::clicked, this, [this]() { cmd_Append_Click(); });
    connect(cmd_saveFile, &QPushButton::clicked, this, [this]() { accept(); });
    connect(cmd_Exit, &QPushButton::clicked, this, [this]() { accept(); });
    connect(cmd_saveNow, &QPushButton::clicked, this, [this]() { Make_ImportFile(); });
    connect(cmd_TrayMap, &QPushButton::clicked, this, [this]() {
        if (onTrayMap) onTrayMap();
        takeKeyboard();
    });
    onTrayMap = [this]() { Tray_Map(); };
    unsureTimer_ = new QTimer(this);
    unsureTimer_->setInterval(500);
    connect(unsureTimer_, &QTimer::timeout, this, [this]() { askUnsurePlace(); });
    heldTimer_ = new QTimer(this);
    heldTimer_->setInterval(50);
    connect(heldTimer_, &QTimer::timeout, this, [this]() {
        readHeldKeys();
        takeHeldScans();
    });
    QCoreApplication::instance()->installEventFilter(this);
    QPointer<Form_Batch_PC> self(this);
    app_.ui.holdKey = [self](const QKeyEvent& e) { return self && self->holdKey(e); };
    connect(cmd_CheckTray, &QPushButton::clicked, this, [this]() { cmd_CheckTray_Click(); });
    connect(cmd_CheckOrder, &QPushButton::clicked, this, [this]() { cmd_CheckOrder_Click(); });
}

void Form_Batch_PC::showEvent(QShowEvent* e) {
    if (!loaded_) Form_Load();
    QDialog::showEvent(e);
    // A check going on from an earlier opening takes the scanner's keys at once.
    if (checkShown()) QTimer::singleShot(0, this, [this]() { takeKeyboard(); });
}

void Form_Batch_PC::showTray() {
    for (int i = 0; i < kPlaces; ++i) {
        const BatchTray::Place& p = batchTray_.place(i);
        if (shp_pos[i]->tag != p.kind) shp_pos[i]->tag = p.kind;
        const QColor fill =
            checkShown() && check().confirmed(i + 1) ? kConfirmed : toQColor(p.colour);
        if (shp_pos[i]->fillColour() != fill) shp_pos[i]->setFillColour(fill);
        const QString shown = QString(p.caption).remove(QLatin1Char('\r'));
        if (lbl_Sample[i]->text() != shown) lbl_Sample[i]->setText(shown);
        if (lbl_Sample[i]->tag != p.sampleId) lbl_Sample[i]->tag = p.sampleId;
    }
    // The tray says which of its two words the button shows.
    fitText(cmd_Append,
            batchTray_.appendCaption() == QLatin1String("Undo")
                //: Takes the marker off the place just marked for the vial.
                ? tr("Undo")
                : tr("Append"),
            buttonFont());
}

void Form_Batch_PC::Form_Load() {
    if (!loaded_) updatesPerformed = false;
    loaded_ = true;
    const bool edit = placement_.editing();
    cmd_saveNow->setVisible(edit && batchTray_.sampleLineCount() > 0);  // counted again once loaded
    setOutcome(PlacementOutcome::cancelled());

    if (!app_.AllSamplesWeighed) {
        const Twips placing = twips(frame_actions[0]);
        setTwipsTop(frame_actions[1], placing.top);
        setTwipsLeft(frame_actions[1], placing.left);
        if (placement_.mode == QLatin1String("DEFAULT")) {
            frame_actions[0]->setVisible(true);
            frame_actions[1]->setVisible(false);
            lbl_WODesc->setVisible(true);
            lbl_LabNumber->setVisible(true);
            shp_SampleID->setVisible(true);
        } else if (edit) {
            frame_actions[1]->setVisible(true);
            frame_actions[0]->setVisible(true);
            frame_actions[1]->raise();
            lbl_WODesc->setVisible(false);
            lbl_LabNumber->setVisible(false);
            shp_SampleID->setVisible(false);
        }
        frame_check->setVisible(edit);
        cmd_TrayMap->setVisible(edit && onTrayMap != nullptr);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        const Twips me = twips(this);
        setTwips(shp_bg, {0, 0, me.width, me.height});
        shp_bg->lower();
        app_.ActiveInstrumentId = QStringLiteral("PC002");
        frame_actions[0]->setVisible(true);

        // A lab number is all digits; anything else in hand is the control standard.
        placement_.kind = Value(placement_.sampleId).isNumeric() ? QStringLiteral("SAMPLE")
                                                                 : QStringLiteral("STANDARD");
        const bool standard = placement_.standard();
        shp_SampleID->setFillColour(standard ? kRed : kOrange);
        const Twips plate = twips(shp_SampleID);
        const Twips lab = twips(lbl_LabNumber);
        setTwipsTop(lbl_LabNumber, whole(plate.top + plate.height / 2.0 - lab.height / 2.0));

        const QFont sampleFont = designFont(QStringLiteral("Arial"), 8, true);
        const QFont numberFont = designFont(QStringLiteral("Arial"), 9, true);
        for (int i = 0; i < kPlaces; ++i) {
            shp_pos[i]->setBorderColour(Qt::black);
            setTwips(lbl_Sample[i], twips(shp_pos[i]));
            lbl_Sample[i]->setAlignment(Qt::AlignCenter);
            lbl_Sample[i]->setFont(sampleFont);
            lbl_Sample[i]->setForeColour(Qt::white);
            lbl_Num[i]->setFont(numberFont);
            lbl_Num[i]->setForeColour(QColor(128, 128, 128));
        }
        // Every place dark grey and cleared, no marker.
        batchTray_.reset(
            {placement_.sampleId, placement_.kind, app_.SampleWeight, app_.ActiveBatchId},
            app_.ActiveTestGroup);
        showTray();

        styleControl(lbl_WODesc, QString(), QStringLiteral("Arial"), 8, true, kOrange);
        for (QPushButton* b : {cmd_Append, cmd_saveNow, cmd_Exit, cmd_saveFile, cmd_TrayMap,
                               cmd_CheckTray, cmd_CheckOrder})
            fitText(b, fullText(b), buttonFont());
        styleControl(lbl_woDel, QString(), QStringLiteral("Arial"), 12, true,
                     toQColor(app_.ColourWhite == 0 ? rgb(255, 255, 255) : app_.ColourWhite));
        styleControl(lbl_LabNumber, QStringLiteral(" ") + placement_.sampleId,
                     QStringLiteral("Arial"), 11, true, palette().color(QPalette::Base));
        lbl_LabNumber->setForeColour(Qt::white);  // the system's window background colour
        lbl_LabNumber->tag = placement_.kind;

        Show_Batch();
        // Counted on the batch as loaded: the first opening of a run has no records before
        // the load, and would hide "Save to File" for a batch full of lines.
        cmd_saveNow->setVisible(edit && batchTray_.sampleLineCount() > 0);
    } else {
        hide();
    }
    Arrange_Positions();
}

void Form_Batch_PC::Show_Batch() {
    batchTray_.reload(app_.ActiveBatchId, app_.ActiveInstrumentId);
    // A check of this batch goes on over the places as loaded now.
    check().follow(batchKey(), batchTray_.filledPlaces());
    showTray();
    if (loaded_) showCheck();
}

void Form_Batch_PC::askUnsurePlace() {
    if (unsure_ < 0) return;
    // Asked from this window only, not under a dialog it opened.
    if (QApplication::activeModalWidget() != this) return;
    // A statement given up is still held by the LIMS: it has not answered again yet.
    if (app_.hasGateway() && app_.db().attemptsRunning() > 0) return;
    unsureTimer_->stop();
    const int i = std::exchange(unsure_, -1);
    batchTray_.markerAction(-1, QStringLiteral("UNDO"));
    Show_Batch();
    if (!batchTray_.loaded()) {
        // Still no answer: the marker comes back and the next touch asks again.
        batchTray_.markerAction(i, QStringLiteral("APPEND"));
        showTray();
        unsure_ = i;
        return;
    }
    if (TrayCheck::vialId(batchTray_.place(i).sampleId) != TrayCheck::vialId(placement_.sampleId))
        return;  // free again, or another station's: the place shows it
    // The LIMS placed it: the placement is done, as if its answer had come in time.
    setOutcome({PlacementOutcome::Kind::Placed, {}});
    updatesPerformed = true;
    messageBox(said(QT_TR_NOOP("The LIMS has answered: vial %1 is placed in %2."))
                   .args({Said::plain(placement_.sampleId), TrayCheck::placeWords(i + 1)}));
    accept();
}

// While the LIMS has not said whether the last vial was placed, no other placement starts.
bool Form_Batch_PC::waitingForLims() {
    if (unsure_ < 0) return false;
    askUnsurePlace();
    if (unsure_ < 0) return outcome_.placed();
    messageBox(said(QT_TR_NOOP("Waiting for the LIMS: it has not said yet whether vial %1 went "
                               "into %2. The place shows the answer as soon as the LIMS gives "
                               "it."))
                   .args({Said::plain(placement_.sampleId), TrayCheck::placeWords(unsure_ + 1)}));
    return true;
}

void Form_Batch_PC::Arrange_Positions() {
    setTwipsTop(lbl_WODesc, 240);
    setTwipsTop(shp_SampleID, twips(lbl_WODesc).top + twips(lbl_WODesc).height);
    const Twips plate = twips(shp_SampleID);
    setTwipsTop(lbl_LabNumber,
                whole(plate.top + plate.height / 2.0 - twips(lbl_LabNumber).height / 2.0));
    for (QFrame* f : frame_actions) {
        setTwipsTop(f, twips(lbl_WODesc).top);
        setTwipsLeft(f, 100);
    }
    setTwipsTop(frame_check, kCheckPanelTop);
    setTwipsLeft(frame_check, 100);
    const Twips panel = twips(frame_actions[0]);
    const double gridTop = plate.top + 2.0 * plate.height;
    const double gridLeft = panel.left + 1.2 * panel.width;
    const int rowPitch = whole(1.6 * twips(shp_pos[0]).height);
    for (int c = 0; c <= 12; ++c) {
        for (int r = 0; r <= 7; ++r) {
            const int i = 8 * c + r;
            const int left = whole(gridLeft + kColumnPitch * c);
            const int top = whole(gridTop + rowPitch * r);
            Twips shape = twips(shp_pos[i]);
            shape.width = kPlaceWidth;
            shape.left = left;
            shape.top = top;
            setTwips(shp_pos[i], shape);
            Twips num = twips(lbl_Num[i]);
            setTwips(lbl_Num[i], {left, top - num.height, kPlaceWidth, num.height});
            lbl_Num[i]->setText(QString::number(i + 1));
            lbl_Num[i]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            const Twips label = twips(lbl_Sample[i]);
            setTwips(lbl_Sample[i], {left, whole(top + shape.height / 2.0 - label.height / 2.0),
                                     kPlaceWidth, label.height});
            const bool shown = i > 1;
            shp_pos[i]->setVisible(shown);
            lbl_Num[i]->setVisible(shown);
            lbl_Sample[i]->setVisible(shown);
        }
    }
    const Twips last = twips(shp_pos[103]);
    const int width = whole(last.left + 1.3 * last.width);
    const int height = whole(last.top + 1.7 * last.height);
    // The window keeps its place on the screen: centred.
    QRect screen(0, 0, 1920, 1080);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    setTwips(this, {pxToTwipsX(screen.left() + (screen.width() - twipsToPxX(width)) / 2),
                    pxToTwipsY(screen.top() + (screen.height() - twipsToPxY(height)) / 2), width,
                    height});
    const Twips plateNow = twips(shp_SampleID);
    setTwipsLeft(shp_SampleID, whole(width / 2.0 - plateNow.width / 2.0));
    setTwipsLeft(lbl_LabNumber, twips(shp_SampleID).left);
    setTwipsWidth(lbl_LabNumber, plateNow.width);
    const Twips lab = twips(lbl_LabNumber);
    setTwipsLeft(lbl_WODesc, whole(lab.left + lab.width / 2.0 - twips(lbl_WODesc).width / 2.0));
    setTwips(shp_bg, {0, 0, width, height});
    shp_bg->lower();
    setTwips(tray, {0, 0, width, height});
    setTwips(lbl_CheckScan, {whole(gridLeft), 240, width - whole(gridLeft) - 100, 1100});
    showCheck();
}

// ---------------------------------------------------------------- placing and editing

Said Form_Batch_PC::batchFullText() {
    return said(QT_TR_NOOP(
        "This batch is full: every place of the tray holds a vial.\r\n\r\nClose this window, "
        "save the batch to file (the batch button, then \"Save to File\") and place the vial "
        "again: it goes into a new batch."));
}

bool Form_Batch_PC::batchFull() const {
    return batchTray_.firstFree() == -1 && batchTray_.marked() == -1;
}

void Form_Batch_PC::messageBox(const Said& text) {
    Show_Alert(app_, text);
    takeKeyboard();
}

void Form_Batch_PC::choosePlace(const Value& batchPosition) {
    placement_.batchPosition = batchPosition;
    app_.BatchPosition = batchPosition;
}

void Form_Batch_PC::setOutcome(const PlacementOutcome& o) {
    outcome_ = o;
    app_.BatchUpdated = o.placed();
}

bool Form_Batch_PC::Open_Dilution(int i, const QString& sampleId, const Value& kvActual,
                                  const Value& kvFluid) {
    Form_Dil_Details dialog(app_, windows_, this);
    dialog.placement = placement_;
    dialog.KV40C_Actual = kvActual;
    dialog.KV40C_Fluid = kvFluid;
    dialog.Sample_Position = QString::number(i + 1);
    dialog.Sample_ID = sampleId;
    // Over the middle of this window, not over the header or this window's buttons.
    const QRect me = geometry();
    dialog.move(me.left() + (me.width() - dialog.width()) / 2,
                me.top() + (me.height() - dialog.height()) / 2);
    // The marker set a moment ago is the technician's confirmation of where the vial goes:
    // it is painted before the dialog opens and stays on screen while the dialog is up.
    repaint();
    showModal(dialog);
    if (!updatesPerformed) updatesPerformed = dialog.updatesPerformed;
    if (dialog.outcome.kind != PlacementOutcome::Kind::Cancelled) setOutcome(dialog.outcome);
    if (dialog.outcome.refused()) {
        // Refused, most often because another station filled the place first: the places are
        // loaded again, so the place shows what the LIMS holds there.
        batchTray_.markerAction(-1, QStringLiteral("UNDO"));
        Show_Batch();
    } else if (dialog.outcome.kind == PlacementOutcome::Kind::Unanswered &&
               placement_.mode == QLatin1String("DEFAULT")) {
        // The LIMS did not answer (the technician stopped waiting, or it could not be
        // reached): whether it placed the vial is not known. The marker stays until the LIMS
        // answers again and says.
        unsure_ = i;
        unsureTimer_->start();
    }
    // A change closes or reloads this window: the old places are not painted again in
    // between (the caller turns painting back on once it is done with the answer).
    if (dialog.updatesPerformed) setUpdatesEnabled(false);
    return dialog.updatesPerformed;
}

void Form_Batch_PC::lbl_Sample_Click(int i) {
    if (waitingForLims()) return;
    const QString tag = batchTray_.place(i).sampleId;
    const QString& mode = placement_.mode;
    const bool defaultMode = mode == QLatin1String("DEFAULT");
    const bool editMode = mode == QLatin1String("EDIT");
    const BatchTray::Touch touch = batchTray_.touch(i, mode);
    showTray();
    if (!touch.opensDialog) {
        if (defaultMode && batchFull()) messageBox(batchFullText());
        return;
    }
    choosePlace(touch.batchPosition);
    if (editMode) lbl_woDel->setText(tag);

    // Editing works on the placed sample itself: its id and viscosities come from the place
    // and its record, whatever item was last in hand (an empty or "PRCCTRL" item would
    // otherwise re-send the position under the wrong sample id).
    Value kvActual, kvFluid;
    const bool standard = placement_.standard();
    if (editMode) {
        if (app_.currentBatch().hasRecord(i + 1)) {
            kvActual = app_.currentBatch().sample(i + 1).KV40C_Actual;
            kvFluid = app_.currentBatch().sample(i + 1).KV40C_Fluid;
        }
    } else if (standard) {
        kvActual = Value(QString());
        kvFluid = Value(QString());
    } else if (placement_.fromRack) {
        kvActual = placement_.KV40C_Actual;
        kvFluid = placement_.KV40C_Fluid;
    }
    const QString sampleId = (standard && !editMode) ? placement_.sampleId : tag;
    if (Open_Dilution(i, sampleId, kvActual, kvFluid)) {
        if (defaultMode) {
            accept();
        } else {
            cmd_Append->hide();
            Form_Load();
        }
    }
    setUpdatesEnabled(true);
    takeKeyboard();
}

void Form_Batch_PC::cmd_Append_Click() {
    if (waitingForLims()) return;
    choosePlace(Value::null());
    if (batchTray_.appendCaption() != QLatin1String("Append")) {
        batchTray_.markerAction(-1, QStringLiteral("UNDO"));
        showTray();
        return;
    }
    const int f = batchTray_.append();
    showTray();
    if (f == -1) {
        messageBox(batchFullText());
        return;
    }
    choosePlace(Value(f + 1));
    Value kvActual, kvFluid;
    if (!placement_.standard()) {
        if (placement_.fromRack) {
            kvActual = placement_.KV40C_Actual;
            kvFluid = placement_.KV40C_Fluid;
        }
    } else {
        kvActual = Value(QString());
        kvFluid = Value(QString());
    }
    // The marked place shows the current item's lab number: that is the sample id.
    if (Open_Dilution(f, placement_.sampleId, kvActual, kvFluid)) {
        accept();
    }
    setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- the run file

void Form_Batch_PC::Make_ImportFile() {
    const TrayCheck& c = check();
    if (c.active() && c.confirmedCount() < c.filledCount()) {
        const int open = c.filledCount() - c.confirmedCount();
        const QString question =
            open == 1 ? tr("%1 of the %2 filled places is not confirmed by a scan. Save to File "
                           "anyway?")
                      : tr("%1 of the %2 filled places are not confirmed by a scan. Save to File "
                           "anyway?");
        if (!askYesNo(question.arg(open).arg(c.filledCount()))) return;
    }
    const ImportOutcome out = pcb::Make_ImportFile(app_, ExportFolder);
    switch (out.kind) {
        case ImportOutcome::Kind::FolderMissing:
            messageBox(said(QT_TR_NOOP("folder does not exist!")));
            return;
        case ImportOutcome::Kind::BadName:
        case ImportOutcome::Kind::BadLine:
            Show_Alert(app_,
                       said(QT_TR_NOOP("Nothing was written; the batch stays open.\r\n\r\n%1"))
                           .arg(out.error));
            return;
        case ImportOutcome::Kind::WriteFailed:
            // What to do first; the reason and the path (which may be long) after it.
            Show_Alert(app_, said(QT_TR_NOOP("The run file could not be written. The batch stays "
                                             "open.\r\n\r\n%1\r\n\r\n%2"))
                                 .args({out.error, Said::plain(out.path)}));
            return;
        case ImportOutcome::Kind::Written:
            if (out.closeUnanswered) {
                // Never let a batch look closed that the LIMS still holds open.
                Show_Alert(app_,
                           said(QT_TR_NOOP("The batch stays open: press \"Save to File\" again. "
                                           "The run file was written, but the LIMS did not "
                                           "confirm that the batch is closed.\r\n\r\n%1"))
                               .arg(out.path));
                return;
            }
            // A closed batch's tray is the counter's now; a batch the LIMS kept open keeps
            // its check for the next "Save to File".
            if (out.batchClosed) check().stop();
            accept();
            return;
    }
}

// ---------------------------------------------------------------- the tray map

void Form_Batch_PC::Tray_Map() {
    TrayMap map = TrayMap::fromRecords(app_.currentBatch().sample());
    // A place marked a moment ago is not placed yet: the map shows the batch as the LIMS has it.
    if (const int m = batchTray_.marked(); m >= 0) {
        TrayMap::Place empty;
        empty.position = m + 1;
        map.places.at(static_cast<std::size_t>(m)) = empty;
    }
    map.batchName = conv::trim(app_.ActiveBatchName.toText());
    map.batchId = conv::trim(app_.ActiveBatchId.toText());
    map.made = QDateTime::currentDateTime();
    const Employee& who = app_.currentEmployee();
    if (who.Emp_Num >= 0)
        map.technician = conv::trim(who.Full_name.toText()) + QStringLiteral(" (") +
                         QString::number(who.Emp_Num) + QLatin1Char(')');
    saveAndPrintTrayMap(app_, *this, ExportFolder, map);
}

// ---------------------------------------------------------------- checking the tray

bool Form_Batch_PC::askYesNo(const QString& question) {
    Form_AlertYesNo dialog(app_, this);
    dialog.Message = question;
    showModal(dialog);
    takeKeyboard();
    return dialog.intInput == Form_AlertYesNo::kYes;
}

TrayCheck& Form_Batch_PC::check() {
    return app_.currentBatch().trayCheck;
}

QString Form_Batch_PC::batchKey() const {
    return app_.ActiveBatchId.toText() + QLatin1Char('\n') + app_.ActiveBatchName.toText();
}

bool Form_Batch_PC::checkShown() const {
    return loaded_ && placement_.editing() && app_.currentBatch().trayCheck.active();
}

void Form_Batch_PC::cmd_CheckTray_Click() {
    TrayCheck& c = check();
    TrayCheck::Order order = TrayCheck::Order::ByPlace;
    if (c.active()) {
        order = c.order();
        if (c.confirmedCount() > 0 &&
            !askYesNo(tr("Start the check again? The %1 confirmed places are cleared.")
                          .arg(c.confirmedCount())))
            return;
    }
    c.start(batchKey(), batchTray_.filledPlaces(), order);
    showTray();
    showCheck();
    takeKeyboard();
}

void Form_Batch_PC::takeKeyboard() {
    if (!checkShown() || !isVisible()) return;
    activateWindow();
}

void Form_Batch_PC::cmd_CheckOrder_Click() {
    TrayCheck& c = check();
    c.setOrder(c.order() == TrayCheck::Order::ByPlace ? TrayCheck::Order::Any
                                                      : TrayCheck::Order::ByPlace);
    showCheck();
}

bool Form_Batch_PC::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                     type == QEvent::ShortcutOverride || type == QEvent::Shortcut;
    if (!key || !checkShown() || !isVisible()) return QDialog::eventFilter(watched, event);
    // Taken where it is first seen (the window, before its widget): nothing is read twice, and
    // no dialog, button or shortcut sees the key.
    if (type == QEvent::KeyPress) {
        readHeldKeys();  // what was typed during a wait for the LIMS comes first
        readKey(static_cast<QKeyEvent*>(event));
    }
    event->accept();
    return true;
}

bool Form_Batch_PC::holdKey(const QKeyEvent& e) {
    if (!checkShown() || !isVisible()) return false;
    if (e.type() == QEvent::KeyPress) heldKeys_.emplace_back(e.clone());
    heldTimer_->start();  // no timer runs while the LIMS is waited for: this one comes after
    return true;
}

void Form_Batch_PC::readHeldKeys() {
    if (!checkShown()) heldKeys_.clear();  // the check ended (the batch was closed)
    // One at a time from the front: a key read here may open an alert whose own loop reads
    // the keys that come meanwhile, after the ones still held.
    while (!heldKeys_.empty()) {
        const std::unique_ptr<QKeyEvent> k = std::move(heldKeys_.front());
        heldKeys_.pop_front();
        readKey(k.get());
    }
}

void Form_Batch_PC::readKey(const QKeyEvent* e) {
    if (endsLine(e)) {
        lineRead(line_.finish());
        return;
    }
    switch (e->key()) {
        case Qt::Key_Backspace:
            line_.takeBack();
            return;
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return;  // a modifier goes with the next key; it is no key of the label
        default:
            break;
    }
    if (!e->text().isEmpty()) {
        line_.addText(e->text());
        return;
    }
    // Keys that type no text on this platform are still the characters they stand for.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        line_.addText(QStringLiteral("\t"));
    } else if (e->key() == Qt::Key_Escape) {
        line_.addText(QString(QChar(0x1B)));
    } else {
        const QString name = QKeySequence(e->key()).toString();
        line_.addKey(name.isEmpty() ? tr("key %1").arg(e->key(), 0, 16) : name);
    }
}

void Form_Batch_PC::lineRead(const ScanLine::Read& read) {
    if (read.length == 0) return;  // a line end alone: nothing was scanned
    held_.append(read);
    takeHeldScans();
}

bool Form_Batch_PC::canTakeScans() const {
    const QWidget* top = QApplication::activeModalWidget();
    return top == this || (wrongAlertOpen_ && qobject_cast<const Form_Alert*>(top) != nullptr);
}

void Form_Batch_PC::takeHeldScans() {
    while (!held_.isEmpty() && checkShown()) {
        if (!canTakeScans()) {
            heldTimer_->start();
            return;
        }
        takeScan(held_.takeFirst());
    }
    heldTimer_->stop();
    if (!checkShown()) held_.clear();  // the check ended (the batch was closed)
}

void Form_Batch_PC::takeScan(const ScanLine::Read& read) {
    if (read.refused) {
        wrongScan(
            TrayCheck::refusedText(read.shown, read.length, read.length > ScanLine::kLongestLabel),
            read.shown.left(24));
        return;
    }
    const TrayCheck::Scan s = check().scan(read.label);
    showTray();
    showCheck();
    const Said alert = TrayCheck::alertText(s);
    if (!alert.isEmpty()) wrongScan(alert, s.vial);
}

void Form_Batch_PC::wrongScan(const Said& text, const QString& label) {
    if (wrongAlertOpen_) {
        wrong_.add(label);
        if (auto* open = qobject_cast<Form_Alert*>(QApplication::activeModalWidget()))
            open->setMessage(wrong_.text().shown());
        return;
    }
    wrong_ = TrayCheck::WrongScans{text, 0, {}};
    // The lit place and the text over the grid stay as they were behind the alert.
    repaint();
    wrongAlertOpen_ = true;
    Show_Alert(app_, text);
    wrongAlertOpen_ = false;
    takeKeyboard();
}

void Form_Batch_PC::showCheck() {
    const bool edit = loaded_ && placement_.editing();
    const TrayCheck& c = check();
    const bool on = checkShown();
    cmd_CheckTray->setVisible(edit);
    const QString checkText = on ? tr("Restart check") : tr("Check tray");
    fitText(cmd_CheckTray, checkText, buttonFont());
    setTouchName(cmd_CheckTray, checkText);
    cmd_CheckOrder->setVisible(on);
    fitText(cmd_CheckOrder,
            c.order() == TrayCheck::Order::ByPlace ? tr("In place order") : tr("In any order"),
            buttonFont());
    lbl_CheckCount->setVisible(on);
    fitText(lbl_CheckCount, tr("Confirmed\n%1 of %2").arg(c.confirmedCount()).arg(c.filledCount()),
            countFont());
    lbl_CheckScan->setVisible(on);

    QStringList lines;
    const int lit = on ? c.lit() : 0;
    if (lit > 0) {
        const QString vial = batchTray_.place(lit - 1).caption.trimmed();
        lines << tr("Vial %1: %2").arg(vial, TrayCheck::placeWords(lit).shown());
    } else {
        lines << tr("Scan each vial as it goes into the tray");
    }
    if (c.filledCount() > 0 && c.next() == 0) {
        lines << tr("All %1 filled places are confirmed").arg(c.filledCount());
    } else if (c.order() == TrayCheck::Order::ByPlace && c.next() > 0) {
        lines << tr("Next: position %1 (vial %2)")
                     .arg(QString::number(c.next()),
                          batchTray_.place(c.next() - 1).caption.trimmed());
    }
    lbl_CheckScan->setText(lines.join(QLatin1Char('\n')));

    // The ring takes in the place and its number, a little outside both.
    shp_scan->setVisible(lit > 0);
    if (lit > 0) {
        const Twips place = twips(shp_pos[lit - 1]);
        const Twips number = twips(lbl_Num[lit - 1]);
        constexpr int kOut = 90;
        setTwips(shp_scan, {place.left - kOut, number.top - kOut, place.width + 2 * kOut,
                            place.top + place.height - number.top + 2 * kOut});
    }
}

void Form_Batch_PC::keyPressEvent(QKeyEvent* e) {
    if (endsLine(e)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form_Batch_PC::keyReleaseEvent(QKeyEvent* e) {
    if (endsLine(e)) {
        e->accept();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

}  // namespace pcb::ui
