/*
 * Builds the pre-dilution dialog from twip-positioned labels and flat touch buttons, and keeps
 * each button's state in three dynamic properties: a tag, a back colour and an English caption.
 * The selection logic reads only these properties, so its decisions rest on the English caption
 * while the fitted text on screen may be translated. On first show, Form_Load sizes the
 * background, writes the two-line viscosity captions and replays the saved or default choices
 * through the same click handlers a technician uses. Each click recomposes DilutionString through
 * BatchTray::sampleLine, which also decides whether OK is enabled. OK then writes the line into
 * the batch record and calls Add_To_Batch, and it puts the previous line back when the placement
 * is not taken.
 */
#include "batches/ui/form_dil_details.h"

#include <QFontMetrics>
#include <QVariant>
#include <algorithm>

#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "batches/batch_tray.h"
#include "batches/dilution.h"
#include "batches/sample_line.h"
#include "batches/ui/fitted_text.h"
#include "common/app_state.h"
#include "common/ui/fonts.h"
#include "common/ui/twip_geometry.h"

namespace pcb::ui {

namespace {
// Dynamic property names under which each button's state is stored. The static accessors read and
// write only these, so the three names must stay distinct.
const char* const kTag = "pcbTag";
const char* const kBack = "pcbBackColour";
const char* const kCaption = "pcbCaption";

// Multi-line captions separate their lines with CR LF, and setCaption splits and rejoins on
// exactly this pair.
const QString kCrLf = QStringLiteral("\r\n");

QFont buttonFont() {
    return designFont(QStringLiteral("Arial"), 8, true);
}

// A new button gets an empty tag and its English caption, but no fitted text and no colour. The
// constructor adds those afterwards through setBackColour and setCaption. NoFocus stops a touch
// from taking keyboard focus.
FlatButton* makeButton(QWidget* parent, const QString& name, int index, const QString& text,
                       const Twips& t) {
    auto* b = new FlatButton(parent, arrayName(name, index));
    b->setFocusPolicy(Qt::NoFocus);
    setTwips(b, t);
    b->setProperty(kTag, QString());
    b->setProperty(kCaption, text);
    return b;
}
}  // namespace

QString Form_Dil_Details::tag(const QPushButton* b) {
    return b->property(kTag).toString();
}
// Returns an invalid QColor when the property was never set, and that compares unequal to
// QColor(kChosen).
QColor Form_Dil_Details::backColour(const QPushButton* b) {
    return b->property(kBack).value<QColor>();
}
QString Form_Dil_Details::caption(const QPushButton* b) {
    return b->property(kCaption).toString();
}
void Form_Dil_Details::setTag(QPushButton* b, const QString& t) {
    b->setProperty(kTag, t);
}
// The colour is stored as a property as well as painted, because Make_DilutionString finds the
// chosen volume by comparing this stored colour with kChosen. Only a FlatButton is repainted; any
// other QPushButton just keeps the property.
void Form_Dil_Details::setBackColour(QPushButton* b, QRgb rgb) {
    const QColor c(rgb);
    b->setProperty(kBack, c);
    if (auto* flat = qobject_cast<FlatButton*>(b))
        flat->setColours(c, Qt::black, QColor(64, 64, 64));
}
// When shown is null, each CR LF line is translated on its own, so "LOW\r\n< 68 cst" looks up
// "LOW" and "< 68 cst" separately. The fitted text drops the CRs and keeps the plain line breaks,
// and the touch name joins the lines with a space.
void Form_Dil_Details::setCaption(QPushButton* b, const QString& text, const QString& shown) {
    b->setProperty(kCaption, text);
    QString words = shown;
    if (words.isNull()) {
        QStringList lines = text.split(kCrLf);
        for (QString& line : lines) line = tr(line.toUtf8().constData());
        words = lines.join(kCrLf);
    }
    fitText(b, QString(words).remove(QLatin1Char('\r')), buttonFont());
    setTouchName(b, QString(words).replace(kCrLf, QStringLiteral(" ")));
}

Form_Dil_Details::Form_Dil_Details(AppState& app, Windows& windows, QWidget* owner)
    : QDialog(owner), app_(app), windows_(windows) {
    setObjectName(QStringLiteral("Form_Dil_Details"));
    setWindowTitle(tr("Dilution details"));
    setWindowFlag(Qt::FramelessWindowHint);
    // The dialog measures 6210 by 5070 twips, and every 240-twip margin below is measured from
    // these edges.
    setTwips(this, {0, 0, 6210, 5070});
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);

    shpBg = new Shape(this, QStringLiteral("shpBg"));
    shpBg->setFilled(false);
    shpBg->setBorderColour(QColor(0x40, 0x40, 0x40));
    shpBg->setBorderWidth(2);

    // The order matters. Indexes 0 and 1 are bold Arial headings; 2 and 3 are the Lucida Console
    // KV40C names, whose values sit in lblKV40CResult[i - 2].
    const char* fields[4] = {QT_TR_NOOP("Viscosity"), QT_TR_NOOP("Dilution"),
                             QT_TR_NOOP("Actual KV40C: "), QT_TR_NOOP("Baseline KV40C: ")};
    const Twips fieldAt[4] = {{240, 960, 1935, 255},
                              {240, 2040, 1935, 255},
                              {240, 360, 1935, 255},
                              {240, 600, 1935, 255}};
    for (int i = 0; i < 4; ++i) {
        lblField[i] = new Label(this, arrayName(QStringLiteral("lblField"), i));
        setTwips(lblField[i], fieldAt[i]);
        Set_Font(lblField[i], QString(),
                 i >= 2 ? QStringLiteral("Lucida Console") : QStringLiteral("Arial"),
                 i >= 2 ? 10 : 9, i < 2, Qt::white);
    }
    for (int i = 0; i < 2; ++i) {
        lblKV40CResult[i] = new Label(this, arrayName(QStringLiteral("lblKV40CResult"), i));
        // The designed 1455 twips hold 12 characters; a LIMS value may have 17 ("46.0833333333333",
        // "0.000123456789012"): the label reaches to the dialog's right margin (nothing stands
        // beside it) so that the value is read whole.
        setTwips(lblKV40CResult[i], {2160, i == 0 ? 360 : 600, 6210 - 240 - 2160, 255});
        Set_Font(lblKV40CResult[i], QString(), QStringLiteral("Lucida Console"), 10, false,
                 Qt::white);
    }
    // A field name a language makes longer first takes the room beside it: a heading reaches
    // across the dialog; the KV40C names push both values to the right, as far as leaves each
    // value room for its 17 characters. Only then does the name's font give way.
    auto needed = [this](int i, const QString& name) {
        return pxToTwipsX(QFontMetrics(lblField[i]->font()).horizontalAdvance(name));
    };
    // Width between the two 240-twip margins: 6210 - 480 = 5730 twips.
    constexpr int kInner = 6210 - 2 * 240;
    // The room 17 zeros take in the value font, plus 2 pixels, converted to twips. The KV40C names
    // may grow only into what is left of kInner after this.
    const int valueRoom = pxToTwipsX(
        QFontMetrics(lblKV40CResult[0]->font()).horizontalAdvance(QString(17, QLatin1Char('0'))) +
        2);
    // Both KV40C names share one width so that their values stay aligned. It is the largest of the
    // designed 1935 and the two translated names, capped at kInner - valueRoom. For example, names
    // needing 2100 and 2300 twips with valueRoom 2000 give min(2300, 3730) = 2300.
    const int kvWidth =
        std::min(std::max({fieldAt[2].width, needed(2, tr(fields[2])), needed(3, tr(fields[3]))}),
                 kInner - valueRoom);
    for (int i = 0; i < 4; ++i) {
        Twips at = fieldAt[i];
        // A heading grows to its translated width, but never below its design width and never past
        // the inner width.
        if (i < 2)
            at.width = std::clamp(needed(i, tr(fields[i])), at.width, kInner);
        else
            at.width = kvWidth;
        setTwips(lblField[i], at);
        // A value label moves only when the names grew; otherwise it keeps its earlier place at
        // 2160. Either way its width runs to the right margin.
        if (i >= 2 && kvWidth > fieldAt[i].width) {
            const int left = at.left + at.width;
            setTwips(lblKV40CResult[i - 2], {left, at.top, 6210 - 240 - left, at.height});
        }
        // The text is fitted only after the label's final width has been set.
        fitText(lblField[i], tr(fields[i]), lblField[i]->font());
    }
    // The viscosity classes, the dilutions and the actions: each caption's first line.
    const char* visc[4] = {QT_TR_NOOP("LOW"), QT_TR_NOOP("MEDIUM"), QT_TR_NOOP("HIGH"),
                           QT_TR_NOOP("VERY HIGH")};
    // The buttons are 1440 twips apart and 1400 wide, so the four run from 240 to 240 + 3 * 1440 +
    // 1400 = 5960.
    for (int i = 0; i < 4; ++i) {
        cmdVisc[i] = makeButton(this, QStringLiteral("cmdVisc"), i, QString::fromLatin1(visc[i]),
                                {240 + 1440 * i, 1200, 1400, 650});
        // The index is captured by value, so each lambda reports its own button.
        connect(cmdVisc[i], &QPushButton::clicked, this, [this, i]() { cmdVisc_Click(i); });
    }
    const char* dil[2] = {QT_TR_NOOP("STANDARD"), QT_TR_NOOP("NON-STANDARD")};
    for (int i = 0; i < 2; ++i) {
        cmdDilution[i] = makeButton(this, QStringLiteral("cmdDilution"), i,
                                    QString::fromLatin1(dil[i]), {240, 2280 + 720 * i, 1400, 650});
        connect(cmdDilution[i], &QPushButton::clicked, this, [this, i]() { cmdDilution_Click(i); });
    }
    // The volume buttons are children of this frame, so hiding the frame for a STANDARD dilution
    // hides all four of them.
    frmDilution = new QFrame(this);
    frmDilution->setObjectName(QStringLiteral("frmDilution"));
    frmDilution->setFrameShape(QFrame::Box);
    setTwips(frmDilution, {1680, 2760, 3855, 975});
    for (int i = 0; i < 4; ++i) {
        // The volume text has three uses: the English caption, the translated shown text and the
        // tag. Make_DilutionString passes the tag of the white volume button on as the volume.
        const QString ml = QLatin1String(sampleline::kVolumes[static_cast<std::size_t>(i)]);
        cmdVolume[i] = makeButton(frmDilution, QStringLiteral("cmdVolume"), i,
                                  ml + QStringLiteral(" mls"), {120 + 960 * i, 240, 850, 650});
        //: A volume in millilitres on its button.
        setCaption(cmdVolume[i], caption(cmdVolume[i]), tr("%1 mls").arg(ml));
        setTag(cmdVolume[i], ml);
        connect(cmdVolume[i], &QPushButton::clicked, this, [this, i]() { cmdVolume_Click(i); });
    }
    const char* act[3] = {QT_TR_NOOP("OK"), QT_TR_NOOP("CANCEL"), QT_TR_NOOP("DELETE")};
    const int actLeft[3] = {240, 1680, 4440};
    for (int i = 0; i < 3; ++i) {
        cmdAction[i] = makeButton(this, QStringLiteral("cmdAction"), i, QString::fromLatin1(act[i]),
                                  {actLeft[i], 4080, 1400, 650});
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i]() { cmdAction_Click(i); });
    }
    // Only DELETE carries a tag from the start. cmdAction_Click recognises DELETE by this tag and
    // OK by its caption.
    setTag(cmdAction[2], QStringLiteral("DELETE"));

    // Design state of every button: caption as drawn, light grey (DELETE yellow).
    for (auto* b : cmdVisc) setBackColour(b, kIdle);
    for (auto* b : cmdDilution) setBackColour(b, kIdle);
    for (auto* b : cmdVolume) setBackColour(b, kIdle);
    for (auto* b : cmdAction) setBackColour(b, kIdle);
    // This comes after the loops so that DELETE ends up yellow rather than grey.
    setBackColour(cmdAction[2], 0xFFFF00);
    // The volume buttons are left out here because their shown text was already set from the "%1
    // mls" translation.
    for (auto* b : cmdVisc) setCaption(b, caption(b));
    for (auto* b : cmdDilution) setCaption(b, caption(b));
    for (auto* b : cmdAction) setCaption(b, caption(b));
}

// Form_Load runs once, on the first show, so it reads whatever was assigned to the public fields
// between construction and showing.
void Form_Dil_Details::showEvent(QShowEvent* e) {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void Form_Dil_Details::Form_Load() {
    updatesPerformed = false;
    // DELETE is offered only when placement.editing() holds.
    cmdAction[2]->setVisible(placement.editing());
    // The background shape covers the whole dialog and is lowered so that every control is drawn
    // above it.
    const Twips me = twips(this);
    setTwips(shpBg, {0, 0, me.width, me.height});
    shpBg->lower();

    // Style_Control with no fore colour: the font only; the caption stays (fitted again).
    const auto style = [](QPushButton* b) { fitText(b, fullText(b), buttonFont()); };
    for (auto* b : cmdAction) style(b);
    for (auto* b : cmdDilution) style(b);
    for (auto* b : cmdVisc) style(b);
    for (auto* b : cmdVolume) style(b);

    // These two-line captions replace the one-line ones from construction. cmdVisc_Click stores
    // the whole string as the tag, but Make_DilutionString only tests the tag for emptiness, so
    // the range line does not change the class.
    setCaption(cmdVisc[0], QStringLiteral("LOW") + kCrLf + QStringLiteral("< 68 cst"));
    setCaption(cmdVisc[1], QStringLiteral("MEDIUM") + kCrLf + QStringLiteral("68 >cst< 220"));
    setCaption(cmdVisc[2], QStringLiteral("HIGH") + kCrLf + QStringLiteral("220 >cst< 460"));
    setCaption(cmdVisc[3], QStringLiteral("VERY HIGH") + kCrLf + QStringLiteral("> 460 cst"));

    // The choices are replayed through the click handlers, which paint the buttons and compose
    // DilutionString. OK therefore has its right enabled state before anything is touched.
    Load_Dilution_Details();

    // A non-numeric value, such as an empty one, leaves the label blank.
    lblKV40CResult[0]->setText(KV40C_Actual.isNumeric() ? KV40C_Actual.toText() : QString());
    lblKV40CResult[1]->setText(KV40C_Fluid.isNumeric() ? KV40C_Fluid.toText() : QString());
}

// The tags are cleared first so that no earlier choice survives. Afterwards exactly one viscosity
// button has a non-empty tag and the white colour.
void Form_Dil_Details::cmdVisc_Click(int i) {
    for (auto* b : cmdVisc) setTag(b, QString());
    for (int k = 0; k < 4; ++k) setBackColour(cmdVisc[k], k == i ? kChosen : kIdle);
    setTag(cmdVisc[i], caption(cmdVisc[i]));
    DilutionString = Make_DilutionString();
}

void Form_Dil_Details::cmdDilution_Click(int i) {
    // This compares the English caption, not the translated text, so it works in any language.
    // NON-STANDARD shows the volume frame.
    frmDilution->setVisible(caption(cmdDilution[i]) != QLatin1String("STANDARD"));
    for (auto* b : cmdDilution) setTag(b, QString());
    for (int k = 0; k < 2; ++k) setBackColour(cmdDilution[k], k == i ? kChosen : kIdle);
    setTag(cmdDilution[i], caption(cmdDilution[i]));
    DilutionString = Make_DilutionString();
}

// The volume choice is held only in the back colour, because each volume button's tag permanently
// holds its volume.
void Form_Dil_Details::cmdVolume_Click(int i) {
    for (int k = 0; k < 4; ++k) setBackColour(cmdVolume[k], k == i ? kChosen : kIdle);
    DilutionString = Make_DilutionString();
}

// The dialog only chooses: the chosen viscosity class and volume go to the tray's composer.
QString Form_Dil_Details::Make_DilutionString() {
    std::optional<int> viscosityClass;
    std::optional<QString> volume;
    for (int k = 0; k < 4; ++k)
        if (!tag(cmdVisc[k]).isEmpty()) viscosityClass = k;  // buttons in class order
    for (auto* b : cmdDilution) {
        if (tag(b).isEmpty()) continue;
        // STANDARD uses the fixed standard volume whatever volume button is white. NON-STANDARD
        // takes the tag of the button painted kChosen, and leaves the volume unset when none is.
        if (tag(b) == QLatin1String("STANDARD")) {
            volume = sampleline::kStandardVolume;
        } else {
            volume.reset();
            for (auto* v : cmdVolume)
                if (backColour(v) == QColor(kChosen)) volume = tag(v);
        }
    }
    // An empty Sample_ID is filled from the rack description when the placement came from a rack.
    // The field keeps this value for OK.
    if (Sample_ID.isEmpty() && placement.fromRack) Sample_ID = placement.Sample_Desc;
    const QString line = BatchTray::sampleLine(Sample_Position, Sample_ID, viscosityClass, volume);
    // An empty line from the composer disables OK.
    cmdAction[0]->setEnabled(!line.isEmpty());
    return line;
}

// An edited position with a saved line restores from that line, and DEFAULT mode derives the class
// from the two KV40C values. Otherwise the Choices defaults stand.
void Form_Dil_Details::Load_Dilution_Details() {
    dilution::Choices c;  // LOW, STANDARD, no volume
    Batch& batch = app_.currentBatch();
    // A position that does not convert to a 16-bit number gives an empty optional, so no saved
    // line is looked up.
    const auto position = Value(Sample_Position).toInt16();
    const bool hasLine =
        position && batch.hasRecord(*position) && !batch.sample(*position).Extra_1.isEmpty();
    if (placement.editing() && hasLine) {
        c = dilution::fromSampleLine(batch.sample(*position).Extra_1);
    } else if (placement.mode == QLatin1String("DEFAULT")) {
        c.viscosityClass = dilution::viscosityClass(KV40C_Actual, KV40C_Fluid);
    }
    cmdVisc_Click(c.viscosityClass);
    cmdDilution_Click(c.standard ? 0 : 1);
    // A negative volumeIndex means no volume was saved, so every volume button stays light grey.
    if (c.volumeIndex >= 0) cmdVolume_Click(c.volumeIndex);
}

void Form_Dil_Details::cmdAction_Click(int i) {
    // OK is recognised by its English caption and DELETE by its tag. Any other button, which is
    // CANCEL, clears DilutionString.
    const QString which = caption(cmdAction[i]);
    Batch& batch = app_.currentBatch();
    if (which == QLatin1String("OK")) {
        DilutionString = Make_DilutionString();
        if (DilutionString.isEmpty()) return;  // OK stands disabled for an incomplete line
        const auto position = Value(Sample_Position).toInt16().value_or(0);
        QString previous;
        const bool has = batch.hasRecord(position);
        // The new line goes into the batch record before Add_To_Batch runs, and previous keeps the
        // old line so it can be put back.
        if (has) {
            previous = batch.sample(position).Extra_1;
            batch.sample(position).Extra_1 = DilutionString;
        }
        // A copy is sent carrying the possibly rack-filled Sample_ID, which leaves the dialog's
        // own placement unchanged.
        Placement sent = placement;
        sent.sampleId = Sample_ID;
        outcome = Add_To_Batch(app_, sent);
        updatesPerformed = outcome.placed();
        // The LIMS did not take the line: memory keeps what the LIMS holds.
        if (!updatesPerformed && has && batch.hasRecord(position))
            batch.sample(position).Extra_1 = previous;
    } else if (tag(cmdAction[i]) == QLatin1String("DELETE")) {
        // DELETE uses placement.batchPosition, not Sample_Position.
        updatesPerformed = batch.Del_Sample_Position(app_.ActiveBatchId, placement.batchPosition);
    } else {
        DilutionString.clear();
    }
    // Every action except an OK with an empty line ends here and closes the dialog as accepted,
    // even a refused placement. The caller reads updatesPerformed, outcome and DilutionString to
    // learn what happened.
    accept();
}

}  // namespace pcb::ui
