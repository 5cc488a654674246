#include "station/ui/form_test_panel.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>

#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "batches/station_link.h"
#include "batches/ui/form_batch_pc.h"
#include "common/app_state.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"
#include "data/gateway.h"
#include "racks/ui/form_rack.h"
#include "results/ui/form_result_files.h"
#include "station/employee.h"
#include "station/ui/form_header.h"

namespace pcb::ui {

namespace {
int whole(double v) {
    return static_cast<int>(std::nearbyint(v));
}

constexpr int kPanelWidth = 3495;  // twips: the batch button and its margins
const QString kBatchOpen = QStringLiteral(":/art/batch_open.svg");
const QString kBatchIdle = QStringLiteral(":/art/batch_idle.svg");
const QString kStdOn = QStringLiteral(":/art/std_on.svg");
const QString kStdOff = QStringLiteral(":/art/std_off.svg");
const QString kResultsOn = QStringLiteral(":/art/results_on.svg");
const QString kResultsIdle = QStringLiteral(":/art/results_idle.svg");

Picture* storePicture(QWidget* parent, const QString& name, int index, const QString& art,
                      const Twips& size) {
    auto* p = new Picture(parent, arrayName(name, index));
    setTwips(p, size);
    p->loadPicture(art);
    p->hide();
    return p;
}
}  // namespace

Form_Test::Form_Test(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Test"));
    setWindowTitle(tr("Test panel"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    setTwips(this, {0, 0, kPanelWidth, 9000});

    const Twips batchAt{120, 1080, 3255, 900};
    const Twips stdAt{720, 2280, 1965, 900};
    img_batch_[0] = storePicture(this, QStringLiteral("img_batch_"), 0, kBatchOpen, batchAt);
    img_batch_[1] = storePicture(this, QStringLiteral("img_batch_"), 1, kBatchIdle, batchAt);
    img_std_pc[0] = storePicture(this, QStringLiteral("img_std_pc"), 0, kStdOn, stdAt);
    img_std_pc[1] = storePicture(this, QStringLiteral("img_std_pc"), 1, kStdOff, stdAt);

    img_Batch = new Picture(this, QStringLiteral("img_Batch"));
    setTwips(img_Batch, batchAt);
    img_Batch->tag = QStringLiteral("IDLE");
    setTouchName(img_Batch, tr("Instrument batch"));
    connect(img_Batch, &Picture::clicked, this, [this]() { img_Batch_Click(); });

    img_std = new Picture(this, QStringLiteral("img_std"));
    setTwips(img_std, stdAt);
    img_std->tag = QStringLiteral("OFF");
    setTouchName(img_std, tr("Place the control standard"));
    connect(img_std, &Picture::clicked, this, [this]() { img_std_Click(); });

    img_Results = new Picture(this, QStringLiteral("img_Results"));
    setTwips(img_Results, {120, 4200, 3255, 900});
    setTouchName(img_Results, tr("Results of the counter"));
    connect(img_Results, &Picture::clicked, this, [this]() { img_Results_Click(); });
    Refresh_Results_Button();

    //: A check box for the developers: the station runs with the test folders.
    chk_Debug = new QCheckBox(tr("Debug?"), this);
    chk_Debug->setObjectName(QStringLiteral("chk_Debug"));
    chk_Debug->setChecked(false);
    setTwips(chk_Debug, {120, 3600, 1500, 300});
    // A longer word in another language widens the box (within the panel) rather than cut it.
    if (const int wanted = chk_Debug->sizeHint().width(); wanted > chk_Debug->width())
        setTwipsWidth(chk_Debug, std::min(pxToTwipsX(wanted), kPanelWidth - 240));
    QPalette cp = chk_Debug->palette();
    cp.setColor(QPalette::WindowText, Qt::white);
    chk_Debug->setPalette(cp);
}

// ---------------------------------------------------------------- load and layout

void Form_Test::Form_Load() {
    app_.ActiveTestGroup = QStringLiteral("PrtCount");
    app_.ImagesFolder =
        chk_Debug->isChecked() ? app_.settings.devImagesFolder : app_.settings.imagesFolder;
    app_.currentEmployee().Station = QStringLiteral("BATCH");
    links.header().showStation();
    app_.AllSamplesWeighed = false;
    app_.DebugMode = chk_Debug->isChecked();

    Form_Rack& rack = links.rackWindow();  // loads the rack window
    rack.img_save->setVisible(true);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(app_.Palette[0]));
    setPalette(pal);

    rack.Save_bttn_toggle(false);
    rack.setVisible(true);
    Refresh_Batch_Button();
    showBatchPicture(!app_.ActiveBatchId.toText().isEmpty());
}

void Form_Test::Init() {
    app_.currentEmployee().Station = QStringLiteral("PARTICLE COUNT BATCH");
    Arrange_Windows();
}

void Form_Test::Arrange_Windows() {
    hide();
    Form_Rack& rack = links.rackWindow();
    Form_Header& header = links.header();
    int screenHeight = 1080 * kTwipsPerPixelY;
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screenHeight = pxToTwipsY(s->geometry().height());

    Twips me = twips(this);
    me.height = screenHeight;
    setTwips(this, me);
    setTwipsHeight(&rack, me.height);

    const Twips head = twips(&header);
    setTwipsTop(this, head.top + head.height);

    rack.Resize_Rack(Value(0), Value(whole(1.5 * twips(rack.img_Priority).height)));

    setTwipsTop(&rack, twips(this).top);
    setTwipsLeft(this, app_.TestPanelLeft);

    me = twips(this);
    header.Resize_Panel(
        static_cast<std::int16_t>(whole(me.width + me.left - twips(header.shp_mainPanel).left)));

    const Twips panel = twips(rack.shp_rackPanel);
    setTwipsTop(rack.img_Exit, panel.top + panel.height + 2 * twips(rack.lbl_Exit).height);
    setTwipsLeft(rack.img_Exit, panel.left);
    const Twips exitPic = twips(rack.img_Exit);
    setTwipsTop(rack.lbl_Exit, exitPic.top - 10 * kTwipsPerPixelY);
    setTwipsLeft(rack.lbl_Exit, exitPic.left - 10 * kTwipsPerPixelX);
    rack.lbl_Exit->setFrameShape(QFrame::NoFrame);
}

// ---------------------------------------------------------------- the open batch

void Form_Test::Load_Active_Batch() {
    pcb::Load_Active_Batch(app_);
}

void Form_Test::showBatchPicture(bool open) {
    img_Batch->loadPicture(open ? kBatchOpen : kBatchIdle);
    // Tag and picture go together, so a batch opened during the run can be edited at once.
    img_Batch->tag = open ? QStringLiteral("ON") : QStringLiteral("IDLE");
}

void Form_Test::Refresh_Batch_Button() {
    Load_Active_Batch();
    showBatchPicture(!app_.ActiveBatchName.toText().isEmpty());
    Set_Standard_Button(!app_.ActiveTestGroup.isEmpty());
}

void Form_Test::Set_Standard_Button(bool active) {
    if (app_.ActiveTestGroup.isEmpty()) return;
    img_std->loadPicture(active ? kStdOn : kStdOff);
    img_std->tag = active ? QStringLiteral("ON") : QStringLiteral("OFF");
    img_std->setVisible(true);
}

PlacementOutcome Form_Test::Open_Batch_Window(Placement placement, const QString& mode) {
    app_.AppStatus = QStringLiteral("IDLE");
    placement.mode = mode;
    app_.BatchWindowMode = mode;
    Load_Active_Batch();
    const bool batchKnown = !app_.ActiveBatchId.toText().isEmpty();
    PlacementOutcome outcome;
    {
        const auto rackPosition = static_cast<std::int16_t>(placement.rackIndex);
        auto window = std::make_unique<Form_Batch_PC>(app_, windows_, std::move(placement), this);
        window->updatesPerformed = false;
        window->intRackPosition = rackPosition;
        showModal(*window);
        outcome = window->outcome();
    }  // dropped: the next opening builds a fresh window
    const bool result = outcome.placed();
    // The first placement of a batch opens it in the LIMS: look again so the button shows it.
    // A change to a batch already known here changes nothing to look up.
    if (result && !batchKnown) Load_Active_Batch();
    showBatchPicture(!app_.ActiveBatchId.toText().isEmpty());
    app_.BatchWindowMode.clear();
    app_.AppStatus = QStringLiteral("ACTIVE");
    app_.LastActivity = QDateTime::currentDateTime();
    return outcome;
}

// ---------------------------------------------------------------- public operations

bool Form_Test::Process_Sample(std::int16_t Index, const Value& sSampleId, const QString& sStatus) {
    Placement placement = sStatus == QLatin1String("STANDARD")
                              ? standardPlacement()
                              : rackPlacement(app_.currentRack(), Index, QString());
    placement.sampleId = sSampleId.toText();
    placement.rackIndex = Index;
    return Process_Sample(placement, sStatus).placed();
}

PlacementOutcome Form_Test::Process_Sample(const Placement& placement, const QString& sStatus) {
    if (sStatus == QLatin1String("DONE")) return PlacementOutcome::cancelled();
    app_.AllSamplesWeighed = false;
    const PlacementOutcome outcome = Open_Batch_Window(placement, QStringLiteral("DEFAULT"));
    if (outcome.placed() && sStatus != QLatin1String("STANDARD")) {
        const int Index = placement.rackIndex;
        link::markRackPositionDone(app_, Index + 1);
        if (Form_Rack* rack = links.loadedRack ? links.loadedRack() : nullptr)
            rack->Init_Rack_Position(static_cast<std::int16_t>(Index));
    }
    return outcome;
}

PlacementOutcome Form_Test::Add_To_Batch(const Placement& placement) {
    return pcb::Add_To_Batch(app_, placement);
}

// ---------------------------------------------------------------- buttons

void Form_Test::showEvent(QShowEvent* e) {
    Form::showEvent(e);
    Refresh_Results_Button();
}

void Form_Test::Refresh_Results_Button() {
    const bool on = app_.currentEmployee().Emp_Num >= 0;
    if (img_Results->isEnabled() == on && !img_Results->picturePath().isEmpty()) return;
    img_Results->setEnabled(on);
    img_Results->loadPicture(on ? kResultsOn : kResultsIdle);
}

void Form_Test::img_Results_Click() {
    Refresh_Results_Button();
    if (!img_Results->isEnabled()) return;
    app_.LastActivity = QDateTime::currentDateTime();
    app_.AppStatus = QStringLiteral("IDLE");
    openResults(app_, this);
    app_.AppStatus = QStringLiteral("ACTIVE");
    app_.LastActivity = QDateTime::currentDateTime();
}

void Form_Test::img_std_Click() {
    app_.LastActivity = QDateTime::currentDateTime();
    if (app_.SelectedPosition != -1)
        if (Form_Rack* rack = links.loadedRack ? links.loadedRack() : nullptr)
            rack->Rack_Pos_DeActivate(app_.SelectedPosition);
    const Placement placement = standardPlacement();
    recordPlacement(app_, placement);
    const bool ok = Process_Sample(placement, QStringLiteral("STANDARD")).placed();
    recordPlacementDone(app_, ok, placement.sampleId);
}

void Form_Test::img_Batch_Click() {
    // Editing works on the placed samples themselves; the window shows the item last in hand.
    if (img_Batch->tag != QLatin1String("ON")) return;
    Placement placement;
    placement.sampleId = app_.CurrentSampleId;
    Open_Batch_Window(placement, QStringLiteral("EDIT"));
}

}  // namespace pcb::ui
