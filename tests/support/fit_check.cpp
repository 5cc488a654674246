/*
 * Checks that a shown window's texts fit where they are drawn, and gathers each text that does not
 * as a one-line failure string. A Walk visits the window and every visible descendant, picks a
 * measure by widget kind (labels, buttons, line-edit placeholders, item views with their headers,
 * painted layers) and compares the rectangle the text needs with the room it gets. cutTexts and
 * fits run that walk on any window. alertCuts and alertFits do the same for the alert dialog, then
 * also check its font floor, its place on the screen and whether its last line was painted, using
 * a screen grab.
 */
#include "support/fit_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "common/app_state.h"
#include "common/language.h"
#include "common/ui/controls.h"
#include "common/ui/painted_controls.h"
#include "dialogs/ui/form_alert.h"
#include "support/ui_driver.h"

namespace testsupport::fit {

namespace {

// Turns a text into a quoted one-line form for failure messages: line breaks become visible \n and
// \r, and a text over 70 characters keeps its first 69 plus an ellipsis (a 100-character text
// shows 69 characters and …).
std::string shown(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    if (t.size() > 70) t = t.left(69) + QChar(0x2026);
    return (QLatin1Char('\'') + t + QLatin1Char('\'')).toStdString();
}

std::string sizeText(const QSize& s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// One pass over one window. options_ is held by reference, so the Options must outlive the Walk;
// each shown use builds the Walk and calls run() in the same expression.
class Walk {
public:
    Walk(QWidget& window, const Options& options) : window_(window), options_(options) {
        name_ = window.objectName().isEmpty()
                    ? QString::fromLatin1(window.metaObject()->className())
                    : window.objectName();
        // Taken once at construction, so a language switch during the walk does not change which
        // checks apply.
        pseudo_ = pcb::i18n::currentLanguage() == QStringView(pcb::i18n::kPseudo);
    }

    // Visits the window itself, then all its descendants at any depth. The failures are moved out,
    // so run() is meant to be called once per Walk.
    std::vector<std::string> run() {
        visit(&window_);
        for (QWidget* w : window_.findChildren<QWidget*>()) visit(w);
        return std::move(failures_);
    }

private:
    // Builds the failure prefix "window / Class 'objectName'", plus the part (placeholder,
    // row/column, header, label) when one is given.
    std::string where(const QWidget* w, const QString& part = {}) const {
        QString s = name_ + QStringLiteral(" / ") +
                    QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" '") +
                    w->objectName() + QLatin1Char('\'');
        if (!part.isEmpty()) s += QLatin1Char(' ') + part;
        return s.toStdString();
    }

    // The text takes `need` (placed as the control places it) where the control gives `room`;
    // it must also lie in the part of the control that is on the screen, and, in the pseudo
    // language, keep its ].
    void check(const QWidget* w, const QString& part, const QString& text, const QRect& need,
               const QRect& room) {
        // The checks run in order and stop at the first that fails, so each text yields at most
        // one failure: size first, then the on-screen part, then the pseudo-language bracket.
        if (!room.contains(need)) {
            failures_.push_back(where(w, part) + ": " + shown(text) + " needs " +
                                sizeText(need.size()) + " in " + sizeText(room.size()));
            return;
        }
        // visibleRegion is in the widget's own coordinates, so a text clipped by a parent or by
        // the screen edge fails here even when the widget itself is big enough.
        if (!w->visibleRegion().boundingRect().contains(need)) {
            failures_.push_back(where(w, part) + ": " + shown(text) +
                                " runs out of the part of the control on the screen");
            return;
        }
        checkWhole(w, part, text);
    }

    void checkWhole(const QWidget* w, const QString& part, const QString& text) {
        // A text with more [ than ] has lost a closing bracket, so the pseudo language shows its
        // tail was cut; outside the pseudo language this check is skipped.
        if (pseudo_ && text.count(QLatin1Char('[')) > text.count(QLatin1Char(']')))
            failures_.push_back(where(w, part) + ": " + shown(text) + " is cut (its ] is gone)");
    }

    // A text laid out by QPainter's rules (flags) in room.
    void checkDrawn(const QWidget* w, const QString& part, const QString& text, const QFont& font,
                    const QRect& room, int flags) {
        // boundingRect places the text inside room by the alignment flags, so a centred text too
        // wide for room sticks out on both sides and room.contains fails.
        const QRect need = QFontMetrics(font).boundingRect(room, flags, text);
        check(w, part, text, need, room);
    }

    void visit(QWidget* w) {
        if (!w->isVisible() || options_.ignore.contains(w->objectName())) return;
        // Tested before the generic kinds below, so a MessageLabel is measured by its own text
        // rectangle; only the first matching kind is checked for any widget.
        if (auto* message = qobject_cast<pcb::ui::MessageLabel*>(w)) {
            // Its own layout: lines wrapped anywhere in a word, so only the height can run out.
            const QRectF lines = message->textRect();
            const QRect room = message->contentsRect();
            // When the lines lie inside room they are clamped to it, so rounding up to whole
            // pixels cannot fail a text that fits; otherwise the unclamped rectangle is kept so
            // check reports it.
            check(w, {}, message->text(),
                  QRectF(room).contains(lines) ? lines.toAlignedRect().intersected(room)
                                               : lines.toAlignedRect(),
                  room);
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) return visitLabel(label);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return visitButton(button);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return visitLineEdit(edit);
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) return visitView(view);
        if (auto* layer = qobject_cast<pcb::ui::PaintedLayer*>(w)) return visitLayer(layer);
    }

    void visitLabel(QLabel* label) {
        const QString text = label->text();
        if (text.isEmpty()) return;
        const int m = label->margin();
        // The room is the contents rectangle less the label's margin on every side, e.g. margin 4
        // takes 8 pixels from both width and height.
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        // AutoText counts as rich when Qt would guess so, so the measure matches how QLabel
        // renders the same string.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            if (label->wordWrap()) doc.setTextWidth(room.width());
            // With word wrap the width actually used within the text width is taken, otherwise the
            // whole unwrapped width; the need is anchored at room's top-left, so only its size
            // decides.
            const QSize need(qCeil(label->wordWrap() ? doc.idealWidth() : doc.size().width()),
                             qCeil(doc.size().height()));
            // The plain text is reported and bracket-checked, so markup tags are not counted as
            // missing brackets.
            check(label, {}, doc.toPlainText(), QRect(room.topLeft(), need), room);
            return;
        }
        int flags = int(label->alignment());
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        // Only a label with a buddy hides & as a mnemonic; without one the & is drawn and measured
        // as a character.
        if (label->buddy()) flags |= Qt::TextShowMnemonic;
        checkDrawn(label, {}, text, label->font(), room, flags);
    }

    void visitButton(QAbstractButton* button) {
        const QString text = button->text();
        if (text.isEmpty()) return;
        if (qobject_cast<pcb::ui::FlatButton*>(button)) {
            // Painted centred in the button, inside its 1-pixel border; & is shown as it is.
            checkDrawn(button, {}, text, button->font(), button->rect().adjusted(1, 1, -1, -1),
                       Qt::AlignCenter);
            return;
        }
        // The style option is filled as the button would fill it for painting, so subElementRect
        // returns the same contents area the style uses.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (qobject_cast<QCheckBox*>(button)) {
            contents = QStyle::SE_CheckBoxContents;
            flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        } else if (qobject_cast<QRadioButton*>(button)) {
            contents = QStyle::SE_RadioButtonContents;
            flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        } else if (auto* push = qobject_cast<QPushButton*>(button); push && push->isFlat()) {
            option.features |= QStyleOptionButton::Flat;
        }
        QRect room = button->style()->subElementRect(contents, &option, button);
        // A push button's icon takes its width plus a 4-pixel gap from the left of the room, e.g.
        // a 16-pixel icon moves the left edge 20 pixels.
        if (!option.icon.isNull() && contents == QStyle::SE_PushButtonContents)
            room.setLeft(room.left() + option.iconSize.width() + 4);
        checkDrawn(button, {}, text, button->font(), room, flags);
    }

    void visitLineEdit(QLineEdit* edit) {
        const QString placeholder = edit->placeholderText();
        // The placeholder is drawn only while the edit is empty, so a filled edit has nothing to
        // check.
        if (placeholder.isEmpty() || !edit->text().isEmpty()) return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        // The frame width is put in the option so the contents rectangle excludes the frame; an
        // edit without a frame keeps its full area.
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        const QMargins margins = edit->textMargins();
        // QLineEdit keeps 2 pixels free left and right of its text.
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(margins)
                               .adjusted(2, 0, -2, 0);
        checkDrawn(edit, QStringLiteral("placeholder"), placeholder, edit->font(), room,
                   int(edit->alignment()));
    }

    void visitView(QAbstractItemView* view) {
        QAbstractItemModel* model = view->model();
        if (!model) return;
        // Kept left and right of each cell's text, one pixel more than the style's focus-frame
        // margin.
        const int margin =
            view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (auto* table = qobject_cast<QTableView*>(view)) {
            visitHeader(table, table->horizontalHeader(), Qt::Horizontal);
            visitHeader(table, table->verticalHeader(), Qt::Vertical);
        }
        // Headers of a table are checked even when item checks are off; cells only when
        // options_.items is set.
        if (!options_.items) return;
        const QRect viewport = view->viewport()->rect();
        // A list view shows only its first column, so further model columns are not measured.
        const int columns =
            qobject_cast<QListView*>(view) ? 1 : model->columnCount(view->rootIndex());
        const bool wrap = [view]() {
            if (auto* t = qobject_cast<QTableView*>(view)) return t->wordWrap();
            if (auto* l = qobject_cast<QListView*>(view)) return l->wordWrap();
            return false;
        }();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QRect cell = view->visualRect(index);
                // Cells scrolled out of the viewport or with no position are skipped.
                if (!cell.isValid() || !viewport.intersects(cell)) continue;
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty()) continue;
                // What lies outside the view (a list's item wider than it) is cut too.
                QRect room = cell.intersected(viewport).adjusted(margin, 0, -margin, 0);
                const QVariant decoration = index.data(Qt::DecorationRole);
                // An icon takes its width plus a margin on each side; a check box takes the
                // indicator width the same way, e.g. margin 3 and a 16-pixel icon move the left
                // edge 22 pixels.
                if (decoration.isValid() && !decoration.isNull())
                    room.setLeft(room.left() + view->iconSize().width() + 2 * margin);
                if (index.data(Qt::CheckStateRole).isValid())
                    room.setLeft(
                        room.left() +
                        view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) +
                        2 * margin);
                const QVariant fontData = index.data(Qt::FontRole);
                const QFont font = fontData.isValid() ? fontData.value<QFont>() : view->font();
                const QVariant alignData = index.data(Qt::TextAlignmentRole);
                int flags =
                    alignData.isValid() ? alignData.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
                if (wrap) flags |= Qt::TextWordWrap;
                const QRect need = QFontMetrics(font).boundingRect(room, flags, text);
                // Cells compare size only: the room is already clipped to the viewport, so the
                // on-screen test of check() is not needed.
                if (need.width() > room.width() || need.height() > room.height()) {
                    failures_.push_back(
                        where(view, QStringLiteral("row %1 column %2").arg(r).arg(c)) + ": " +
                        shown(text) + " needs " + sizeText(need.size()) + " in " +
                        sizeText(room.size()));
                } else {
                    checkWhole(view, QStringLiteral("row %1 column %2").arg(r).arg(c), text);
                }
            }
        }
    }

    // Each section's rectangle comes from its scrolled position, so sections outside the header
    // are skipped and partly shown ones are measured in their shown part.
    void visitHeader(QAbstractItemView* view, QHeaderView* header, Qt::Orientation orientation) {
        if (!header || !header->isVisible()) return;
        QAbstractItemModel* model = view->model();
        const int count = orientation == Qt::Horizontal ? model->columnCount(view->rootIndex())
                                                        : model->rowCount(view->rootIndex());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int s = 0; s < count; ++s) {
            if (header->isSectionHidden(s)) continue;
            const QString text = model->headerData(s, orientation, Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const int pos = header->sectionViewportPosition(s);
            const QRect section = orientation == Qt::Horizontal
                                      ? QRect(pos, 0, header->sectionSize(s), header->height())
                                      : QRect(0, pos, header->width(), header->sectionSize(s));
            if (!header->rect().intersects(section)) continue;
            const QRect room = section.intersected(header->rect()).adjusted(margin, 0, -margin, 0);
            const QVariant alignData = model->headerData(s, orientation, Qt::TextAlignmentRole);
            // A section without its own alignment is measured with the header's default alignment,
            // as the header paints it.
            const int flags =
                alignData.isValid() ? alignData.toInt() : int(header->defaultAlignment());
            const QRect need = QFontMetrics(header->font()).boundingRect(room, flags, text);
            const QString part = QStringLiteral("header %1").arg(s);
            if (need.width() > room.width() || need.height() > room.height())
                failures_.push_back(where(header, part) + ": " + shown(text) + " needs " +
                                    sizeText(need.size()) + " in " + sizeText(room.size()));
            else
                checkWhole(header, part, text);
        }
    }

    // Painted labels are not widgets, so they are found through the layer and ignored by their own
    // objectName.
    void visitLayer(pcb::ui::PaintedLayer* layer) {
        for (const pcb::ui::PaintedControl* control : layer->controls()) {
            const auto* label = dynamic_cast<const pcb::ui::PaintedLabel*>(control);
            if (!label || !label->isVisible() || label->text().isEmpty() ||
                options_.ignore.contains(label->objectName()))
                continue;
            // Painted line by line (the text's line breaks), each a line of the font's height.
            const QFontMetrics metrics(label->font());
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            int width = 0;
            for (const QString& line : lines)
                width = std::max(width, metrics.horizontalAdvance(line));
            const QRect room = label->rect();
            // The need is the widest line by the line count times the font height (two lines at
            // height 15 need 30), centred in the label so any overflow shows on both sides.
            QRect need(0, 0, width, metrics.height() * int(lines.size()));
            need.moveCenter(room.center());
            check(layer, QStringLiteral("label '") + label->objectName() + QLatin1Char('\''),
                  label->text(), need, room);
        }
    }

    QWidget& window_;
    const Options& options_;
    QString name_;
    bool pseudo_ = false;
    std::vector<std::string> failures_;
};

}  // namespace

// A hidden window is shown and events processed first, so geometry and visibility are settled; the
// walk skips invisible widgets and would otherwise find nothing.
std::vector<std::string> cutTexts(QWidget& window, const Options& options) {
    if (!window.isVisible()) {
        window.show();
        QCoreApplication::processEvents();
    }
    return Walk(window, options).run();
}

::testing::AssertionResult fits(QWidget& window, const Options& options) {
    const std::vector<std::string> cut = cutTexts(window, options);
    if (cut.empty()) return ::testing::AssertionSuccess();
    // The failure message gives the count, then each cut text on its own line.
    return ::testing::AssertionFailure() << cut.size() << " text(s) cut:\n" << lines(cut);
}

// Expects the alert already shown, since it grabs the screen; alertFits calls it while the dialog
// is open.
std::vector<std::string> alertCuts(pcb::ui::Form_Alert& alert) {
    std::vector<std::string> out = Walk(alert, {}).run();
    pcb::ui::MessageLabel* label = alert.lbl_Message;
    const std::string what = "Form_Alert " + shown(label->text());
    // A message shrunk below the dialog's floor size fails even when it fits.
    if (label->font().pointSize() < pcb::ui::Form_Alert::kFloorPoints)
        out.push_back(what + ": shown in " + std::to_string(label->font().pointSize()) +
                      " pt, below the floor");
    // The whole dialog must lie within the primary screen's available area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (!screen.contains(alert.geometry()))
        out.push_back(what + ": the dialog runs out of the screen");
    // On the screen: the last line is drawn (white on the dark well).
    const QRectF lines = label->textRect();
    const QFontMetrics fm(label->font());
    // A band one font height tall, ending at the text's bottom and as wide as the label, moved
    // into the alert's coordinates because the grab is taken of the alert's window.
    const QRect lastLine =
        QRect(0, qRound(lines.bottom()) - fm.height(), label->width(), fm.height())
            .translated(label->mapTo(&alert, QPoint(0, 0)));
    const auto drawn = [&]() {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(alert.winId()).toImage();
        if (shot.isNull()) return false;
        for (int y = std::max(0, lastLine.top());
             y <= std::min(shot.height() - 1, lastLine.bottom()); ++y)
            for (int x = std::max(0, lastLine.left());
                 x <= std::min(shot.width() - 1, lastLine.right()); ++x)
                if (shot.pixelColor(x, y).lightness() > 240) return true;
        return false;
    };
    // Polls for up to two seconds, since painting can lag behind showing.
    if (!QTest::qWaitFor(drawn, 2000)) out.push_back(what + ": its last line is not drawn");
    return out;
}

::testing::AssertionResult alertFits(const QString& text) {
    // A fresh AppState with its palette set, so the alert is drawn with the normal colours.
    pcb::AppState app;
    pcb::Init_Palette(app);
    ModalScript script;
    std::vector<std::string> cut;
    // The script checks the alert while it is open, then accepts it so the call below returns.
    script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        cut = alertCuts(static_cast<pcb::ui::Form_Alert&>(d));
        d.accept();
    });
    pcb::ui::showAlertDialog(app, text);
    // Failures of the script itself, and an alert that never opened, are reported along with any
    // cut texts.
    for (const std::string& f : script.failures()) cut.push_back(f);
    if (!script.allConsumed()) cut.push_back("the alert did not open");
    if (cut.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << lines(cut);
}

// Joins failures one per line, each ending in a newline; an empty list gives an empty string.
std::string lines(const std::vector<std::string>& failures) {
    std::string out;
    for (const std::string& f : failures) out += f + "\n";
    return out;
}

}  // namespace testsupport::fit
