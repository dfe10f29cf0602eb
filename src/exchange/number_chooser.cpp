#include "number_chooser.h"

#include "qt_dialogs.h"
#include "twips.h"
#include "whole_items.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>

namespace exchange {

void RegistrationNumberChooserModel::load(const QStringList& numbers)
{
    available_ = numbers;
    chosen_.clear();
    chosenSet_.clear();
    if (variant_ == ChooserVariant::Import) {
        if (available_.isEmpty())
            setAll(false);
        else
            enabled_[All] = true;
    } else if (available_.isEmpty()) {
        setAll(false);
    }
}

void RegistrationNumberChooserModel::opened()
{
    if (variant_ == ChooserVariant::Export || variant_ == ChooserVariant::Delete) {
        setAll(false);
        enabled_[All] = !available_.isEmpty();
    } else {
        setAll(false);
    }
}

void RegistrationNumberChooserModel::append(const QString& number)
{
    chosen_ << number;
    chosenSet_.insert(number);
}

void RegistrationNumberChooserModel::command(int index, const std::vector<int>& selectedAvailable,
                                             const std::vector<int>& selectedChosen)
{
    const bool xml = variant_ == ChooserVariant::XmlOne;
    switch (index) {
    case Add:
        if (xml) {
            if (chosen_.isEmpty() && !selectedAvailable.empty())
                append(available_.at(selectedAvailable.front()));
            return;
        }
        for (int row : selectedAvailable)
            if (!chosenSet_.contains(available_.at(row)))
                append(available_.at(row));
        return;
    case Remove: {
        std::vector<int> rows = selectedChosen;
        std::sort(rows.rbegin(), rows.rend());
        for (int row : rows) {
            chosenSet_.remove(chosen_.at(row));
            chosen_.removeAt(row);
        }
        enabled_[Remove] = false;
        if (!xml)
            enabled_[None] = false;
        return;
    }
    case All:
        if (variant_ == ChooserVariant::Import) {
            // Keeps what was chosen and its order; adds the others.
            for (const QString& n : available_)
                if (!chosenSet_.contains(n))
                    append(n);
            enabled_[Add] = false;
            enabled_[All] = false;
            return;
        }
        chosen_ = available_;
        chosenSet_ = QSet<QString>(available_.begin(), available_.end());
        enabled_[Add] = false;
        enabled_[All] = false;
        enabled_[None] = true;
        return;
    case None:
        chosen_.clear();
        chosenSet_.clear();
        enabled_[Remove] = false;
        enabled_[None] = false;
        if (variant_ != ChooserVariant::Import)
            enabled_[All] = true;
        return;
    default:
        return;
    }
}

void RegistrationNumberChooserModel::listClick(int list)
{
    setAll(false);
    if (list == 0 && !available_.isEmpty()) {
        enabled_[Add] = true;
        if (variant_ != ChooserVariant::XmlOne)
            enabled_[All] = true;
    } else if (list == 1 && !chosen_.isEmpty()) {
        enabled_[Remove] = true;
        if (variant_ != ChooserVariant::XmlOne)
            enabled_[None] = true;
    }
}

void RegistrationNumberChooserModel::listDoubleClick(int list, const std::vector<int>& selectedAvailable,
                                                     const std::vector<int>& selectedChosen)
{
    if (variant_ == ChooserVariant::Export || variant_ == ChooserVariant::Import)
        command(list, selectedAvailable, selectedChosen);
}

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
        List1[i] = new QListWidget(this);
        List1[i]->setObjectName(QStringLiteral("List1_%1").arg(i));
        List1[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        List1[i]->setUniformItemSizes(true);
        SetTwipsGeometry(List1[i], listLeft[i], 510, 1635, 1815);
        ui::ShowItemsWhole(List1[i]);
        ui::WidenToShowWhole(List1[i], ui::WidestRegistrationNumber());
        List1[i]->viewport()->installEventFilter(this);
        // Keyboard moves select as clicks do. The current row a list takes when it gets the focus
        // selects nothing and is no click: the commands stay as the opening left them.
        connect(List1[i], &QListWidget::currentRowChanged, this, [this, i] {
            if (List1[i]->selectionModel()->hasSelection())
                List1_Click(i);
        });
        connect(List1[i], &QListWidget::itemDoubleClicked, this, [this, i] { List1_DblClick(i); });
    }
    const char* captions[] = {"→", "←", "全选", "全不选"};
    const int tops[] = {600, 1095, 1575, 2070};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setAutoDefault(false);
        if (i < 2)
            b->setFont(QFont(QStringLiteral("宋体"), 12));
        SetTwipsGeometry(b, 2340, tops[i], 885, 255);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        b->setVisible(i < model_.buttonCount());
        Command1[i] = b;
    }
    sync();
}

bool RegistrationNumberChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 2; ++i)
            if (watched == List1[i]->viewport())
                List1_Click(i);
    return QWidget::eventFilter(watched, event);
}

std::vector<int> RegistrationNumberChooser::selectedRows(int list) const
{
    std::vector<int> rows;
    for (const QModelIndex& ix : List1[list]->selectionModel()->selectedRows())
        rows.push_back(ix.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RegistrationNumberChooser::sync(bool lists)
{
    if (lists) {
        for (int i = 0; i < 2; ++i) {
            const QSignalBlocker block(List1[i]);
            const QStringList& items = i == 0 ? model_.available() : model_.chosen();
            List1[i]->clear();
            List1[i]->addItems(items);
        }
    }
    for (int i = 0; i < 4; ++i)
        Command1[i]->setEnabled(model_.enabled(i));
}

void RegistrationNumberChooser::load(const QStringList& numbers)
{
    model_.load(numbers);
    {
        const QSignalBlocker block(List1[0]);
        List1[0]->clear();
        List1[0]->addItems(numbers);
    }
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
    std::optional<ui::WaitPointer> wait;
    if (hourglass)
        wait.emplace();
    const int before = model_.chosen().size();
    model_.command(index, selectedRows(0), selectedRows(1));
    const QSignalBlocker block(List1[1]);
    if (index == RegistrationNumberChooserModel::Add && model_.chosen().size() > before) {
        // Appends only what is new, so adding a few numbers to a long list stays quick.
        List1[1]->addItems(model_.chosen().mid(before));
    } else if (index != RegistrationNumberChooserModel::Add) {
        List1[1]->clear();
        List1[1]->addItems(model_.chosen());
    }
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
    {
        const QSignalBlocker block(List1[1]);
        List1[1]->clear();
        List1[1]->addItems(model_.chosen());
    }
    sync(false);
}

ExportFileBox AddExportFileBox(QWidget* dialog, const QString& caption, const QRect& place)
{
    auto* frame = new QGroupBox(caption, dialog);
    frame->setObjectName(QStringLiteral("Frame2"));
    ui::SetTwipsGeometry(frame, place.x(), place.y(), place.width(), place.height());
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
    ui::SetTwipsGeometry(chooser, 0, 0, 5565, 2685);
    return chooser;
}

} // namespace exchange
