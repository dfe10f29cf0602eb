/*
 * Builds the picker widget and passes its events to the model. A command hands the selected rows
 * of both lists to the model, refreshes the view of the chosen list and then copies the enabled
 * flags to the buttons; a plain click needs only the flags. Selection signals are blocked while a
 * view is refreshed, so that a refresh cannot come back as a click. Two helpers build the group
 * boxes of the export dialogs.
 */
#include "number_chooser.h"

#include "qt_dialogs.h"
#include "twips.h"
#include "whole_items.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>

namespace exchange {

// ---- widget

RegistrationNumberChooser::RegistrationNumberChooser(ChooserVariant variant, QWidget* parent,
                                                     const QString& availableLabel, const QString& chosenLabel)
    : QWidget(parent), model_(variant)
{
    setObjectName(QStringLiteral("RegistrationNumberChooser"));
    using ui::SetTwipsGeometry;
    const QString labels[] = {availableLabel, chosenLabel};
    const int labelLeft[] = {330, 3750};
    const int listLeft[] = {240, 3690};
    for (int i = 0; i < 2; ++i) {
        Label[i] = new QLabel(labels[i], this);
        Label[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        SetTwipsGeometry(Label[i], labelLeft[i], 240, 1545, 225);
        List1[i] = new QListView(this);
        List1[i]->setObjectName(QStringLiteral("List1_%1").arg(i));
        // The list model is a child of its view, which deletes it. It reads model_ by reference,
        // and i says which of the two lists it shows.
        rows_[i] = new ChooserListModel(model_, i, List1[i]);
        List1[i]->setModel(rows_[i]);
        List1[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        List1[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Every row as high as the first: the view lays out 300,000 numbers without asking each.
        List1[i]->setUniformItemSizes(true);
        SetTwipsGeometry(List1[i], listLeft[i], 510, 1635, 1815);
        ui::ShowItemsWhole(List1[i]);
        ui::WidenToShowWhole(List1[i], ui::WidestRegistrationNumber());
        // An item view gets its mouse events on the viewport, so the filter is set there and not
        // on the list itself.
        List1[i]->viewport()->installEventFilter(this);
        // Keyboard moves select as clicks do. The current row a list takes when it gets the focus
        // selects nothing and is no click: the commands stay as the opening left them.
        connect(List1[i]->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, i] {
            if (List1[i]->selectionModel()->hasSelection())
                List1_Click(i);
        });
        connect(List1[i], &QListView::doubleClicked, this, [this, i] { List1_DblClick(i); });
    }
    const char* captions[] = {"→", "←", "全选", "全不选"};
    const int tops[] = {600, 1095, 1575, 2070};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // An auto-default button in a dialog can be pressed by the Enter key; these react to a
        // click or their own focus only.
        b->setAutoDefault(false);
        if (i < 2)
            b->setFont(QFont(QStringLiteral("宋体"), 12));
        SetTwipsGeometry(b, 2340, tops[i], 885, 255);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        // All four buttons exist in every variant, so sync() can go through them without a check;
        // XmlOne hides the last two.
        b->setVisible(i < model_.buttonCount());
        Command1[i] = b;
    }
    sync();
}

bool RegistrationNumberChooser::eventFilter(QObject* watched, QEvent* event)
{
    // A release also catches clicks that leave the current row as it was, such as one on the row
    // already current. A click on another row may reach List1_Click() twice, which does no harm
    // because the flags are set anew each time. The event still goes on to the view.
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 2; ++i)
            if (watched == List1[i]->viewport())
                List1_Click(i);
    return QWidget::eventFilter(watched, event);
}

std::vector<int> RegistrationNumberChooser::selectedRows(int list) const
{
    // From the selection's ranges: a selection of every row is one range, not a row object each.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : List1[list]->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    // Ranges need not come in row order: 7 to 8 followed by 2 gives 7, 8, 2, sorted here to 2, 7,
    // 8. The model relies on ascending rows, since Add appends in this order and the XML variant
    // takes the first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void RegistrationNumberChooser::sync(bool lists)
{
    // A reset drops the view's selection, so callers that changed only flags, or refreshed a list
    // themselves, pass false.
    if (lists)
        for (int i = 0; i < 2; ++i)
            resetList(i);
    for (int i = 0; i < 4; ++i)
        Command1[i]->setEnabled(model_.enabled(i));
}

void RegistrationNumberChooser::resetList(int list)
{
    // Losing the selection and the current row in the reset must not run List1_Click(), which
    // would overwrite the flags the model has just set.
    const QSignalBlocker block(List1[list]->selectionModel());
    rows_[list]->reset();
}

void RegistrationNumberChooser::load(NumberList numbers)
{
    model_.load(std::move(numbers));
    sync();
}

void RegistrationNumberChooser::opened()
{
    model_.opened();
    sync(false);
}

void RegistrationNumberChooser::Command1_Click(int index)
{
    const bool hourglass = index == RegistrationNumberChooserModel::All && model_.variant() != ChooserVariant::Import;
    // The optional lives until the function returns, so the wait pointer covers both the model's
    // work and the refresh of the view.
    std::optional<ui::WaitPointer> wait;
    if (hourglass)
        wait.emplace();
    // Both selections are read before the model changes, because the positions in the chosen list
    // are valid only for its old content.
    model_.command(index, selectedRows(0), selectedRows(1));
    if (index == RegistrationNumberChooserModel::Add) {
        // Appends only what is new: the chosen list keeps its selection, as it did.
        const QSignalBlocker block(List1[1]->selectionModel());
        rows_[1]->appended();
    } else {
        // The other commands can drop or reorder rows, which an append cannot express.
        resetList(1);
    }
    // No command changes the offered list, so its view is left alone and keeps its selection.
    sync(false);
}

void RegistrationNumberChooser::List1_Click(int index)
{
    model_.listClick(index);
    sync(false);
}

void RegistrationNumberChooser::List1_DblClick(int index)
{
    model_.listDoubleClick(index, selectedRows(0), selectedRows(1));
    // A number added by double-click comes with a reset, so here the chosen list loses its
    // selection, unlike after "→".
    resetList(1);
    sync(false);
}

ExportFileBox AddExportFileBox(QWidget* dialog, const QString& caption, const QRect& place)
{
    auto* frame = new QGroupBox(caption, dialog);
    frame->setObjectName(QStringLiteral("Frame2"));
    ui::SetTwipsGeometry(frame, place.x(), place.y(), place.width(), place.height());
    // The struct holds plain pointers: the frame owns both widgets and the dialog owns the frame,
    // so they are valid as long as the dialog lives.
    ExportFileBox box;
    box.path = new QLineEdit(frame);
    box.path->setObjectName(QStringLiteral("Text1"));
    ui::SetTwipsGeometry(box.path, 120, 240, 4815, 285);
    box.browse = new QPushButton(QStringLiteral("..."), frame);
    box.browse->setObjectName(QStringLiteral("Command3"));
    box.browse->setAutoDefault(false);
    ui::SetTwipsGeometry(box.browse, 4950, 240, 495, 300);
    return box;
}

RegistrationNumberChooser* AddExportChooserFrame(QWidget* dialog, ChooserVariant variant, int left, int top)
{
    auto* frame = new QGroupBox(QStringLiteral("登记号选择"), dialog);
    frame->setObjectName(QStringLiteral("Frame1"));
    ui::SetTwipsGeometry(frame, left, top, 5565, 2685);
    auto* chooser = new RegistrationNumberChooser(variant, frame, QStringLiteral("可选储量登记号："),
                                                  QStringLiteral("已选储量登记号："));
    // The chooser covers the frame from its corner, so the positions of its lists and buttons
    // count from there.
    ui::SetTwipsGeometry(chooser, 0, 0, 5565, 2685);
    return chooser;
}

} // namespace exchange
