/*
 * Paints grid cells and header captions in two steps: the style draws an option whose text is
 * empty, then the painter writes the full text over it, clipped to the cell or section and between
 * save and restore. ShowWholeCellTexts puts the delegate on a view, while the header is a class of
 * its own that borrows the delegate's margin, so that cells and captions keep the same distance
 * from their edges. Painting and measuring a cell both pass its text through CellDisplayText, so
 * they agree on its lines.
 */
#include "cell_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

namespace ui {

QString CellDisplayText(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a\nb", where replacing the lone carriage return first
    // would leave two line feeds and an empty line between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void WholeTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = CellDisplayText(opt.text);
    const bool wrap = opt.features.testFlag(QStyleOptionViewItem::WrapText);
    // The style draws background, selection and focus; the text is drawn here, whole.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // The model's own text colour gives way on a selected cell, which keeps the palette's
    // highlighted text colour.
    if (const QVariant fg = index.data(Qt::ForegroundRole); fg.isValid() && !selected)
        painter->setPen(fg.value<QBrush>().color());
    const QRect r = opt.rect.adjusted(kMargin, 0, -kMargin, 0);
    painter->setClipRect(opt.rect);
    painter->drawText(r, static_cast<int>(opt.displayAlignment) | (wrap ? Qt::TextWordWrap : 0), text);
    painter->restore();
}

QSize WholeTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QFontMetrics fm(opt.font);
    // The huge rectangle and the absence of a wrap flag mean that only stored line breaks split
    // the text. The height below never drops under one font line, so an empty cell keeps a usable
    // row.
    const QRect text = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, CellDisplayText(opt.text));
    return {text.width() + 2 * kMargin, std::max(text.height(), fm.height()) + 2 * kMargin};
}

QFont WholeCaptionHeader::captionFont(int logicalIndex) const
{
    QFont f = font();
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const int room = sectionSize(logicalIndex) - 2 * WholeTextDelegate::kMargin;
    const int width = QFontMetrics(f).horizontalAdvance(text);
    // A width of 0 (no model or an empty caption) leaves here too, which keeps the division below
    // from dividing by zero.
    if (width <= room || width <= 0)
        return f;
    // Starts at the proportional estimate and steps down, since real glyph widths need not shrink
    // exactly in proportion. A caption 120 wide with room for 100 starts at 83; with room for 50
    // the estimate of 41 is raised to 80, tried once and kept, and paintSection clips what still
    // sticks out.
    for (int stretch = std::max(kMinStretch, 100 * room / width); stretch >= kMinStretch; --stretch) {
        f.setStretch(stretch);
        if (QFontMetrics(f).horizontalAdvance(text) <= room)
            break;
    }
    return f;
}

void WholeCaptionHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The style draws the section; the caption is drawn here, whole.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->save();
    painter->setFont(captionFont(logicalIndex));
    painter->setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::ButtonText));
    painter->setClipRect(rect);
    const int m = WholeTextDelegate::kMargin;
    painter->drawText(rect.adjusted(m, 0, -m, 0), Qt::AlignCenter, text);
    painter->restore();
}

void ShowWholeCellTexts(QAbstractItemView& view)
{
    view.setTextElideMode(Qt::ElideNone);
    // A repeated call keeps the delegate already there. The view is made the parent because
    // setItemDelegate does not take ownership.
    if (!dynamic_cast<WholeTextDelegate*>(view.itemDelegate()))
        view.setItemDelegate(new WholeTextDelegate(&view));
}

} // namespace ui
