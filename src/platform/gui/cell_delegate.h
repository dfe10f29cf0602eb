#pragma once
// Cells of the program's grids show their whole text: never shortened with "…", 1 pixel from the
// cell's edges, wrapped over the cell's height with the font's own line spacing when the grid wraps.
#include <QHeaderView>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace ui {

class WholeTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kMargin = 1; // pixels left and right of the text

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A grid header that shows each caption whole on its one line: 1 pixel from the section's edges, the
// font narrowed where a caption is wider than its section (never below kMinStretch per cent).
class WholeCaptionHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    static constexpr int kMinStretch = 80;

    // The font the caption of a section is drawn in.
    QFont captionFont(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// A stored carriage return breaks the line on screen as a line feed does.
QString CellDisplayText(QString text);
// Gives a grid the delegate above, and no elision anywhere.
void ShowWholeCellTexts(QAbstractItemView& view);

} // namespace ui
