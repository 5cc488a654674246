#include "station/ui/form_header.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "common/app_state.h"
#include "common/ui/fonts.h"
#include "common/ui/twip_geometry.h"
#include "data/work_instruction.h"
#include "station/employee.h"
#include "station/ui/form_login.h"

namespace pcb::ui {

namespace {
constexpr int kHeaderHeight = 1125;  // twips
constexpr int kStationLabelWidth = 6135;
constexpr int kUserLabelWidth = 3015;
constexpr int kUserPoints = 10, kUserFloorPoints = 7;
int whole(double v) {
    return static_cast<int>(conv::wholeNumber(v));
}
// The station names the header shows in the station's language (the name itself, as the
// statements send it, stays as it is).
const char* const kStationNames[] = {
    QT_TRANSLATE_NOOP("pcb::ui::Form_Header", "PARTICLE COUNT BATCH"),
    QT_TRANSLATE_NOOP("pcb::ui::Form_Header", "BATCH"),
};
}  // namespace

Form_Header::Form_Header(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Header"));
    setWindowTitle(tr("Station"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    shp_mainPanel = new Shape(this, QStringLiteral("shp_mainPanel"));
    setTwips(shp_mainPanel, {90, 240, 11235, 855});
    img_Login = new Picture(this, QStringLiteral("img_Login"));
    setTwips(img_Login, {240, 330, 630, 630});
    img_Login->loadPicture(QStringLiteral(":/art/header_login.svg"));
    setTouchName(img_Login, tr("Lock station"), true);
    img_Login->setCursor(Qt::PointingHandCursor);
    lbl_Station = new Label(this, QStringLiteral("lbl_Station"));
    setTwips(lbl_Station, {960, 270, kStationLabelWidth, 495});
    lbl_Station->setText(QStringLiteral("Station"));
    lbl_UserDesc = new Label(this, QStringLiteral("lbl_UserDesc"));
    setTwips(lbl_UserDesc, {960, 750, 3015, 255});
    lbl_UserDesc->setText(QStringLiteral("User_Description"));
    setTouchName(lbl_UserDesc, tr("Technician (touch to lock the station)"));
    lbl_UserDesc->setCursor(Qt::PointingHandCursor);
    lbl_Status = new Label(this, QStringLiteral("lbl_Status"));
    setTwips(lbl_Status, {4800, 840, 5655, 255});
    lbl_Status->setText(QString());
    lbl_Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    img_iso = new Picture(this, QStringLiteral("img_iso"));
    setTwips(img_iso, {10560, 330, 630, 630});
    img_iso->loadPicture(QStringLiteral(":/art/header_iso.svg"));
    setTouchName(img_iso, tr("Work instruction"), true);
    img_iso->setCursor(Qt::PointingHandCursor);
    img_logo = new Picture(this, QStringLiteral("img_logo"));
    setTwips(img_logo, {120, 0, 2700, 180});

    connect(img_Login, &Picture::clicked, this, [this]() { img_Login_Click(); });
    connect(lbl_UserDesc, &Label::clicked, this, [this]() { lbl_UserDesc_Click(); });
    connect(img_iso, &Picture::clicked, this, [this]() { img_iso_Click(); });
}

void Form_Header::Form_Load() {
    QScreen* s = QGuiApplication::primaryScreen();
    const int screenWidth = s ? s->geometry().width() : 1920;
    setTwips(this, {0, 0, pxToTwipsX(screenWidth), kHeaderHeight});

    shp_mainPanel->setFilled(true);
    shp_mainPanel->setFillColour(toQColor(app_.Palette[3]));
    shp_mainPanel->setBorderColour(toQColor(app_.Palette[4]));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(app_.Palette[0]));
    setPalette(pal);
    setAutoFillBackground(true);

    Set_Font(lbl_UserDesc, QString(), QStringLiteral("Arial"), 10, true,
             toQColor(app_.ColourWhite));
    Set_Font(lbl_Station, QString(), QStringLiteral("Arial"), 22, true, toQColor(app_.ColourAmber));
    Set_Font(lbl_Status, QString(), QStringLiteral("Arial"), 8, true, toQColor(app_.ColourWhite));

    showStation();
    showUser();

    const Twips panel = twips(shp_mainPanel);
    const Twips login = twips(img_Login);
    setTwipsTop(img_Login, whole(panel.height / 2.0 + panel.top - login.height / 2.0));
    setTwipsLeft(lbl_Station, login.width + login.left + pxToTwipsX(5));
    setTwipsLeft(lbl_UserDesc, twips(lbl_Station).left);
    fitStationLabel();
    fitUserLabel();
}

// The station text at 22 pt is wider than its designed 6135 twips ("PARTICLE COUNT BATCH
// STATION [ PrtCount ]"): the label reaches to the ISO picture rather than cutting it off.
void Form_Header::fitStationLabel() {
    const int room = twips(img_iso).left - twips(lbl_Station).left - pxToTwipsX(5);
    setTwipsWidth(lbl_Station, std::max(kStationLabelWidth, room));
}

// A technician's name wider than the designed 3015 twips would be cut off: the label reaches
// to the status line, and a name still too wide gives way to a smaller font (7 pt at least),
// then to an ellipsis, with the whole name as tool tip.
void Form_Header::fitUserLabel() {
    const Twips user = twips(lbl_UserDesc);
    const int room = twips(lbl_Status).left - user.left - pxToTwipsX(5);
    setTwipsWidth(lbl_UserDesc, std::max(kUserLabelWidth, room));
    const QString name = app_.currentEmployee().Full_name.toText().toLower();
    const int width = lbl_UserDesc->contentsRect().width();
    QFont font = lbl_UserDesc->font();
    font.setPointSize(fittingPointSize(font, name, width, kUserPoints, kUserFloorPoints));
    lbl_UserDesc->setFont(font);
    const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, width);
    lbl_UserDesc->setText(shown);
    lbl_UserDesc->setToolTip(shown == name ? QString() : name);
}

void Form_Header::Resize_Panel(std::int16_t iWidth) {
    setTwipsWidth(shp_mainPanel, iWidth);
    const Twips panel = twips(shp_mainPanel);
    const Twips iso = twips(img_iso);
    setTwipsLeft(img_iso, whole(panel.width + panel.left - 1.2 * iso.width));
    setTwipsLeft(lbl_Status,
                 twips(img_iso).left - whole(0.1 * iso.width) - twips(lbl_Status).width);
    fitStationLabel();
    fitUserLabel();
}

void Form_Header::img_Login_Click() {
    links.loginWindow().showSplash();
}

void Form_Header::lbl_UserDesc_Click() {
    img_Login_Click();
}

void Form_Header::img_iso_Click() {
    app_.LastActivity = QDateTime::currentDateTime();
    if (!app_.hasGateway()) return;
    Show_Work_Instruction(app_, app_.ActiveTestGroup,
                          [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void Form_Header::showUser() {
    lbl_UserDesc->setText(app_.currentEmployee().Full_name.toText().toLower());
    fitUserLabel();
}

void Form_Header::showStation() {
    QString group;
    const QString testGroup = conv::trim(app_.ActiveTestGroup);
    if (!testGroup.isEmpty()) group = QStringLiteral("[ ") + testGroup + QStringLiteral(" ]");
    QString station = app_.currentEmployee().Station;
    for (const char* name : kStationNames)
        if (station == QLatin1String(name)) station = tr(name);
    //: The header's title: %1 the station's kind ("PARTICLE COUNT BATCH"), %2 the test group
    //: in brackets ("[ PrtCount ]") or nothing.
    lbl_Station->setText(tr("%1 STATION %2").arg(station, conv::trim(group)));
}

QString Form_Header::statusText() const {
    return lbl_Status->text();
}

void Form_Header::Set_Status_Text(const QString& text) {
    lbl_Status->setText(text);
}

}  // namespace pcb::ui
