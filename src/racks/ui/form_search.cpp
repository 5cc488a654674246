/*
 * Lists the outstanding racks of the active test group and lets the technician choose one from the
 * list, by a work-order number typed on the on-screen keypad or scanned, or has one chosen without
 * being shown for a named search, a single rack, or a previous/next move. Form_Load saves
 * AppStatus, fills lst_os from the current rack's Get_Samples recordset through Load_Rack_List,
 * then either starts Timer1 for the automatic choice or sizes and centres the window. The keys
 * come from the touchAreas table, which both the constructor and panelPicture read, so each
 * painted key face lies under its transparent clickable label. Choosing, exiting and a GO that
 * finds another rack end in finish(), leaving the outcome in strRackDesc, intRackIndex, strWo and
 * bSampleFound. Form_Unload closes the recordset and restores AppStatus, at most once, since the
 * destructor calls it too.
 */
#include "racks/ui/form_search.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "common/app_state.h"
#include "common/twips.h"
#include "common/ui/fonts.h"
#include "common/ui/twip_geometry.h"
#include "racks/rack.h"

namespace pcb::ui {

namespace {
// The longest work-order number the keypad or scanner can enter; GO left-pads shorter ones with
// zeros to this width.
constexpr int kMaxDigits = 8;
constexpr int kTouchScrollBarWidth = 36;  // pixels
}  // namespace

// Each key is a name, an index (the digit 0 to 9, or -1 for a named key), left, top, width and
// height in twips, and a caption. Named captions are only marked with QT_TR_NOOP here and are
// translated where they are drawn. The static vector is built on first call and shared by every
// instance.
const std::vector<Form_Search::TouchArea>& Form_Search::touchAreas() {
    static const std::vector<TouchArea> areas = {
        {"lbl_No", 1, 4920, 1320, 945, 855, "1"},
        {"lbl_No", 2, 6000, 1320, 945, 855, "2"},
        {"lbl_No", 3, 7080, 1320, 945, 855, "3"},
        {"lbl_No", 4, 4920, 2400, 945, 855, "4"},
        {"lbl_No", 5, 6000, 2400, 945, 855, "5"},
        {"lbl_No", 6, 7080, 2400, 945, 855, "6"},
        {"lbl_No", 7, 4920, 3360, 945, 855, "7"},
        {"lbl_No", 8, 6000, 3360, 945, 855, "8"},
        {"lbl_No", 9, 7080, 3360, 945, 855, "9"},
        {"lbl_No", 0, 6000, 4440, 945, 855, "0"},
        //: The key that finds the rack of the work-order number typed.
        {"lbl_Go", -1, 8160, 1320, 945, 855, QT_TR_NOOP("GO")},
        //: The key that clears the work-order number typed.
        {"lbl_Clear", -1, 8160, 2400, 945, 855, QT_TR_NOOP("CLR")},
        {"lbl_Refresh", -1, 200, 4560, 1575, 855, QT_TR_NOOP("REFRESH")},
        {"lbl_getRack", -1, 1860, 4540, 1575, 855, QT_TR_NOOP("GET RACK")},
        {"lbl_Exit", -1, 3500, 4500, 1180, 900, QT_TR_NOOP("EXIT")},
    };
    return areas;
}

// Returns the font and the drawText flags for a caption inside a face: flags 0 for one line,
// Qt::TextWordWrap for two. Sizes start at the given points and step down to a floor of 7.
Form_Search::KeyCaption Form_Search::keyCaption(const QString& text, const QRectF& face,
                                                int points) {
    constexpr int kFloorPoints = 7;
    const int width = static_cast<int>(face.width());
    QFont font = designFont(QStringLiteral("Arial"), points, true);
    // On one line, as large as fits down to the floor.
    font.setPointSize(fittingPointSize(font, text, width, points, kFloorPoints));
    // A caption with no space cannot wrap, so it stays on one line even when it is still too wide
    // at the floor.
    if (QFontMetrics(font).horizontalAdvance(text) <= width || !text.contains(QLatin1Char(' ')))
        return {font, 0};
    // A caption of several words that one line cannot hold at the floor: on two lines, as
    // large as the face holds them.
    for (int size = points; size >= kFloorPoints; --size) {
        font.setPointSize(size);
        const QRect need = QFontMetrics(font).boundingRect(
            face.toRect(), Qt::AlignCenter | Qt::TextWordWrap, text);
        if (need.width() <= face.width() && need.height() <= face.height()) break;
    }
    return {font, Qt::TextWordWrap};
}

// Draws the whole background once into a fixed 630 by 375 pixel pixmap. The two wells are drawn
// around the same twip rectangles that the constructor gives lst_os and txt_wo, widened by 4 and 3
// pixels, so they frame those widgets.
QPixmap Form_Search::panelPicture() {
    QPixmap pm(630, 375);
    pm.fill(QColor(255, 255, 255));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto px = [](int twips) { return double(twips) / kTwipsPerPixelX; };
    // Panel frame and the two wells: the rack list and the work-order box.
    p.setPen(QPen(QColor(87, 99, 110), 3));
    p.setBrush(QColor(230, 233, 236));
    p.drawRoundedRect(QRectF(3, 3, 624, 369), 14, 14);
    p.setBrush(QColor(44, 61, 77));
    p.setPen(QPen(QColor(23, 49, 74), 2));
    p.drawRoundedRect(QRectF(px(360) - 4, px(600) - 4, px(4080) + 8, px(3540) + 8), 6, 6);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(px(4880) - 3, px(240) - 3, px(4325) + 6, px(735) + 6), 6, 6);
    const QRectF headingBox(px(360), px(240), px(4080), px(330));
    const QString heading = tr("OUTSTANDING RACKS");
    const KeyCaption headingFit = keyCaption(heading, headingBox, 11);
    p.setFont(headingFit.font);
    p.setPen(QColor(23, 49, 74));
    p.drawText(headingBox, Qt::AlignLeft | Qt::AlignVCenter | headingFit.flags, heading);
    // The keys, from the touch table.
    for (const TouchArea& a : touchAreas()) {
        // Inset by 2 pixels on each side so the 2-pixel outline stays inside the key's twip
        // rectangle.
        const QRectF r(px(a.left) + 2, px(a.top) + 2, px(a.width) - 4, px(a.height) - 4);
        const QString name = QLatin1String(a.name);
        QColor face(74, 80, 85);
        if (name == QLatin1String("lbl_Go")) face = QColor(65, 160, 81);
        if (name == QLatin1String("lbl_Clear")) face = QColor(200, 120, 20);
        if (name == QLatin1String("lbl_Exit")) face = QColor(180, 40, 40);
        if (name == QLatin1String("lbl_getRack") || name == QLatin1String("lbl_Refresh"))
            face = QColor(23, 49, 74);
        p.setPen(QPen(face.darker(140), 2));
        p.setBrush(face);
        p.drawRoundedRect(r, 8, 8);
        p.setPen(QColor(255, 255, 255));
        const bool digit = a.index >= 0;
        // Digits are drawn as they stand; only the named captions go through tr(), since the table
        // only marked them.
        const QString caption = digit ? QLatin1String(a.caption) : tr(a.caption);
        // Digit captions start at 22 points and named keys at 11, each shrinking through
        // keyCaption as needed.
        const KeyCaption fit = keyCaption(caption, r, digit ? 22 : 11);
        p.setFont(fit.font);
        p.drawText(r, Qt::AlignCenter | fit.flags, caption);
    }
    return pm;
}

// Builds every control once; Form_Load sets colours and fonts and picks the window's size each
// time it loads.
Form_Search::Form_Search(AppState& app, QWidget* owner) : QDialog(owner), app_(app) {
    setObjectName(QStringLiteral("Form_Search"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);

    Image1 = new Picture(this, QStringLiteral("Image1"));
    setTwips(Image1, {0, 0, 9450, 5625});  // the panel picture: drawn once the window is shown

    lst_os = new QListWidget(this);
    lst_os->setObjectName(QStringLiteral("lst_os"));
    lst_os->setUniformItemSizes(true);  // one line of one font each: no measuring 5,000 items
    setTwips(lst_os, {360, 600, 4080, 3540});
    setTouchName(lst_os, tr("Outstanding racks"));
    // Hundreds of racks are scrolled with a finger: a scroll bar as wide as a fingertip.
    lst_os->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(kTouchScrollBarWidth));
    connect(lst_os, &QListWidget::itemDoubleClicked, this, [this]() { lst_os_DblClick(); });

    txt_wo = new QLineEdit(this);
    txt_wo->setObjectName(QStringLiteral("txt_wo"));
    setTwips(txt_wo, {4880, 240, 4325, 735});
    txt_wo->setFrame(false);
    setTouchName(txt_wo, tr("Work-order number"));
    // Key presses on the number box go to eventFilter, which decides what reaches the text.
    txt_wo->installEventFilter(this);

    for (const TouchArea& a : touchAreas()) {
        const QString name = QLatin1String(a.name);
        auto* l = new Label(this, a.index >= 0 ? arrayName(name, a.index) : name);
        setTwips(l, {a.left, a.top, a.width, a.height});
        l->setAttribute(Qt::WA_TranslucentBackground);
        if (a.index >= 0) {
            // lbl_No is indexed by the digit itself, because a digit key's table index is its
            // value.
            lbl_No[static_cast<std::size_t>(a.index)] = l;
            setTouchName(l, tr("Digit %1").arg(a.index));
            const int d = a.index;
            // The digit is captured by value, so each label reports its own digit.
            connect(l, &Label::clicked, this, [this, d]() { lbl_No_Click(d); });
            continue;
        }
        if (name == QLatin1String("lbl_Go")) {
            lbl_Go = l;
            setTouchName(l, tr("Find sample"));
            connect(l, &Label::clicked, this, [this]() { lbl_Go_Click(); });
        } else if (name == QLatin1String("lbl_Clear")) {
            lbl_Clear = l;
            setTouchName(l, tr("Clear number"));
            connect(l, &Label::clicked, this, [this]() { lbl_Clear_Click(); });
        } else if (name == QLatin1String("lbl_Refresh")) {
            lbl_Refresh = l;
            setTouchName(l, tr("Refresh list"));
            connect(l, &Label::clicked, this, [this]() { lbl_Refresh_Click(); });
        } else if (name == QLatin1String("lbl_getRack")) {
            lbl_getRack = l;
            setTouchName(l, tr("Get rack"));
            connect(l, &Label::clicked, this, [this]() { lbl_getRack_Click(); });
        } else if (name == QLatin1String("lbl_Exit")) {
            lbl_Exit = l;
            setTouchName(l, tr("Exit search"));
            connect(l, &Label::clicked, this, [this]() { lbl_Exit_Click(); });
        }
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single-shot: Form_Load starts it for an automatic choice, and Timer1_Timer stops it again
    // before choosing.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this]() { Timer1_Timer(); });
}

// Form_Unload's unloaded_ guard makes this do nothing when the window was already unloaded.
Form_Search::~Form_Search() {
    Form_Unload();
}

void Form_Search::Form_Load() {
    // Saved before AppStatus is set to IDLE so that Form_Unload can put it back.
    SavedStatus = app_.AppStatus;
    app_.AppStatus = QStringLiteral("IDLE");
    setFixedSize(0, 0);  // invisible unless the technician is to see it (below)

    // strAction is not reset here, so the caller's choice stands; an empty one is taken as FIND.
    if (strAction.isEmpty()) strAction = QStringLiteral("FIND");
    strWo.clear();
    strRackDesc.clear();
    intRackIndex = -1;
    Items = 0;
    ItemCurrent = 0;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(app_.ColourWhite));
    setPalette(pal);
    QPalette lp = lst_os->palette();
    lp.setColor(QPalette::Base, toQColor(app_.Palette[6]));
    lst_os->setPalette(lp);
    Set_Font(lst_os, QString(), QStringLiteral("Eurostile"), 22, true, toQColor(app_.ColourAmber));
    Set_Font(txt_wo, QString(), QStringLiteral("Eurostile"), 26, true, toQColor(app_.ColourBlack));

    app_.RacksFound = Load_Rack_List(app_.ActiveTestGroup);

    const int n = lst_os->count();
    // Automatic when racks were found and one of these holds: a named search with at least one
    // rack listed, a FIND with exactly one rack, or any PREV or NEXT. For example, FIND with no
    // name and three racks shows the window, while FIND with one rack does not.
    const bool automatic =
        app_.RacksFound &&
        ((!sSearchRackName.isEmpty() && strAction == QLatin1String("FIND") && n > 0) ||
         (strAction == QLatin1String("FIND") && n == 1) || strAction == QLatin1String("PREV") ||
         strAction == QLatin1String("NEXT"));
    if (automatic) {
        Timer1->setInterval(1000);
        Timer1->start();
        // Returning before sizing keeps the window at 0 by 0, and Timer1_Timer completes the
        // choice a second later.
        return;
    }
    // Only now is the window seen: a rack chosen by itself needs no panel picture.
    if (Image1->picture().isNull()) Image1->setPicture(panelPicture());
    const QSize size(twipsToPxX(kShownWidth), twipsToPxY(kShownHeight));
    setFixedSize(size);
    // Centred on the owner (on the screen when there is none).
    QRect area = parentWidget() ? parentWidget()->frameGeometry()
                                : (screen() ? screen()->geometry() : QRect(0, 0, 1920, 1080));
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    txt_wo->setFocus();
}

void Form_Search::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    Timer1->stop();
    Close_Rack_List();
    app_.AppStatus = SavedStatus;
    // Leaving the search counts as activity, so LastActivity is stamped now.
    app_.LastActivity = QDateTime::currentDateTime();
}

// Measures every name at the design size of 22 points and shrinks the list's font only when the
// widest one overflows.
void Form_Search::Fit_List_Font(const QStringList& names) {
    constexpr int kDesignPoints = 22, kFloorPoints = 10;
    QFont font = designFont(QStringLiteral("Eurostile"), kDesignPoints, true);
    QString widest;
    int widestPx = 0;
    {
        const QFontMetrics fm(font);
        for (const QString& n : names) {
            const int w = fm.horizontalAdvance(n);
            if (w > widestPx) {
                widestPx = w;
                widest = n;
            }
        }
    }
    // The text's room: the list's width less its frame, a scroll bar and the item margins.
    const QStyle* st = lst_os->style();
    const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lst_os) + 1;
    const int room = lst_os->width() - 2 * lst_os->frameWidth() -
                     lst_os->verticalScrollBar()->sizeHint().width() - 2 * margin;
    int points = kDesignPoints;
    // Requiring room > 0 keeps the division defined, because widestPx then exceeds zero; a list
    // not yet laid out keeps 22 points. The starting guess is proportional: a widest name of 600
    // px in 400 px of room gives 22 * 400 / 600 = 14, raised to 10 when lower.
    if (widestPx > room && room > 0)
        points =
            fittingPointSize(font, widest, room,
                             std::max(kFloorPoints, kDesignPoints * room / widestPx), kFloorPoints);
    font.setPointSize(points);
    lst_os->setFont(font);
}

// Returns false, with an empty list, when the query gives no columns; otherwise fills names and
// hidden rack ids in one pass and counts them in Items.
bool Form_Search::Load_Rack_List(const QString& testGroup) {
    lst_os->clear();
    Close_Rack_List();
    RackList = app_.currentRack().Get_Samples(conv::trim(testGroup), app_.PriorityFilter);
    if (RackList->columnCount() == 0) return false;

    lst_os->clear();
    Items = 0;
    // One pass over the rows; the list takes them in one batch.
    QStringList names;
    std::vector<qlonglong> ids;
    for (; !RackList->eof(); RackList->moveNext()) {
        names.append(conv::trim(RackList->field(QStringLiteral("RACK_DESC")).toText()));
        const auto id = RackList->field(QStringLiteral("RACK_ID")).toDouble();
        // A rack id field that gives no number is stored as 0.
        ids.push_back(id ? static_cast<qlonglong>(conv::wholeNumber(*id)) : 0);
        ++Items;
    }
    // Updates stay off so the font change and the batch add repaint only once.
    lst_os->setUpdatesEnabled(false);
    Fit_List_Font(names);
    lst_os->addItems(names);
    {
        // The rack ids are not shown: the view need not hear of each one.
        const QSignalBlocker quiet(lst_os->model());
        for (int i = 0; i < lst_os->count(); ++i)
            lst_os->item(i)->setData(Qt::UserRole, ids[static_cast<std::size_t>(i)]);
    }
    lst_os->setUpdatesEnabled(true);

    // A lone rack is preselected so that choose() takes it.
    if (lst_os->count() == 1) lst_os->setCurrentRow(0);
    // MatchIndex holds, as text, the row of the first rack named sSearchRackName, and stays empty
    // when no row matches.
    MatchIndex.clear();
    if (!sSearchRackName.isEmpty() && lst_os->count() > 0) {
        for (int i = 0; i < lst_os->count(); ++i)
            if (lst_os->item(i)->text() == sSearchRackName) {
                MatchIndex = QString::number(i);
                break;
            }
    }
    return true;
}

void Form_Search::Close_Rack_List() {
    // Calling this with no recordset open only resets the pointer, so the several callers need not
    // check first.
    if (RackList) RackList->close();
    RackList.reset();
}

// Finds the current rack's description in the list and takes the row above for PREV or below for
// NEXT, setting intRackIndex to it. With A, B, C listed, B current and NEXT, it returns C and sets
// 2. At either end, or when the current rack is absent, it returns the current description and
// leaves intRackIndex alone.
QString Form_Search::Neighbour_Rack() {
    const QString current = app_.currentRack().Rack_Desc;
    QString taken = current;
    const int n = lst_os->count();
    for (int i = 0; i < n; ++i) {
        if (lst_os->item(i)->text() != current) continue;
        if (strAction == QLatin1String("PREV") && i > 0) {
            taken = lst_os->item(i - 1)->text();
            intRackIndex = static_cast<std::int16_t>(i - 1);
        } else if (strAction == QLatin1String("NEXT") && i < n - 1) {
            taken = lst_os->item(i + 1)->text();
            intRackIndex = static_cast<std::int16_t>(i + 1);
        }
        break;
    }
    return taken;
}

void Form_Search::Timer1_Timer() {
    Timer1->stop();
    Timer1->setInterval(0);
    // An empty list finishes with nothing chosen: strRackDesc and intRackIndex keep the cleared
    // values Form_Load gave them.
    if (lst_os->count() == 0) {
        finish();
        return;
    }
    lst_os->setCurrentRow(0);
    // The move to a neighbour is made only while ResultsSaved is false; otherwise the first row is
    // taken.
    if (!app_.ResultsSaved) {
        TargetRackDesc = Neighbour_Rack();
        if (sSearchRackName.isEmpty() && TargetRackDesc != app_.currentRack().Rack_Desc &&
            intRackIndex >= 0)
            lst_os->setCurrentRow(intRackIndex);
    }
    ItemCurrent = static_cast<std::int16_t>(lst_os->currentRow());
    choose();
}

// A named search's match overrides the selection. With no row selected, intRackIndex and
// ItemCurrent become -1 and the description is empty.
void Form_Search::choose() {
    Close_Rack_List();
    if (!sSearchRackName.isEmpty() && !MatchIndex.isEmpty())
        lst_os->setCurrentRow(MatchIndex.toInt());
    const auto selected = lst_os->selectedItems();
    const int row = selected.isEmpty() ? -1 : lst_os->row(selected.first());
    intRackIndex = static_cast<std::int16_t>(row);
    strRackDesc = row >= 0 ? lst_os->item(row)->text() : QString();
    ItemCurrent = static_cast<std::int16_t>(row);
    finish();
}

void Form_Search::finish() {
    Timer1->stop();
    // A visible dialog closes through done(); one never shown only records the result.
    if (isVisible())
        done(QDialog::Accepted);
    else
        setResult(QDialog::Accepted);
}

void Form_Search::lst_os_DblClick() {
    choose();
}
void Form_Search::lbl_getRack_Click() {
    choose();
}

// Clears the choice, so the caller sees no rack: an empty description and index -1.
void Form_Search::lbl_Exit_Click() {
    Close_Rack_List();
    strRackDesc.clear();
    intRackIndex = -1;
    finish();
}

void Form_Search::lbl_No_Click(int digit) {
    if (digit < 0 || digit > 9) return;
    // Digits beyond the eighth are ignored.
    if (txt_wo->text().size() < kMaxDigits)
        txt_wo->setText(txt_wo->text() + QString::number(digit));
}

void Form_Search::lbl_Clear_Click() {
    txt_wo->clear();
}

void Form_Search::lbl_Go_Click() {
    if (txt_wo->text().isEmpty()) return;
    // Pads with zeros to eight digits: "4521" becomes "0000" + "4521", giving "00004521", which is
    // also written back into the box.
    const QString padded = (QStringLiteral("00000000") + txt_wo->text()).right(kMaxDigits);
    txt_wo->setText(padded);
    Rack& rack = app_.currentRack();
    TargetRackDesc = rack.Sample_Found(Value(padded), Value(app_.ActiveTestGroup));
    // When Sample_Found answers with the rack already current, the window stays open and nothing
    // is recorded.
    if (TargetRackDesc != rack.Rack_Desc) {
        strWo = padded;
        bSampleFound = true;
        strRackDesc = TargetRackDesc;
        Close_Rack_List();
        finish();
    }
}

void Form_Search::lbl_Refresh_Click() {
    // Re-runs the query and replaces the list, with no rack selected unless a single one is found.
    app_.RacksFound = Load_Rack_List(app_.ActiveTestGroup);
}

bool Form_Search::eventFilter(QObject* watched, QEvent* event) {
    // A barcode scanner types like a keyboard: digits go into the number (at most 8), Enter
    // runs the search, anything else is ignored.
    if (watched == txt_wo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            lbl_Go_Click();
        } else {
            const QString text = key->text();
            if (text.size() == 1 && text.at(0) >= QLatin1Char('0') &&
                text.at(0) <= QLatin1Char('9'))
                lbl_No_Click(text.at(0).digitValue());
        }
        // Every key press on the box is consumed, Backspace included, so its text changes only
        // through the digit keys, GO's padding and CLR.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pcb::ui
