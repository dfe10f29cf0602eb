#pragma once
// Where a label's one-line caption is inked on screen.
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

namespace testing_support {

// The caption's line placed by the label's alignment, from the top of its highest glyph to the bottom
// of its lowest, in the coordinates of the label's parent.
inline QRect LabelInkRect(const QLabel* label)
{
    const QFontMetrics fm(label->font());
    const QString text = label->text();
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           QSize(fm.horizontalAdvance(text), fm.height()), room);
    const QRect tight = fm.tightBoundingRect(text);
    const int baseline = line.top() + fm.ascent();
    return QRect(QPoint(line.left(), baseline + tight.top()), QPoint(line.right(), baseline + tight.bottom()))
        .translated(label->pos());
}

} // namespace testing_support
