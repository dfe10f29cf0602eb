#include "whole_lines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace ui {

WholeLinesEdit::WholeLinesEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    document()->setDocumentMargin(1);
    // Lines wrap at the box's width, so nothing scrolls sideways; a sideways bar would only take
    // the room of the lines.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fit();
}

int WholeLinesEdit::lineHeight() const
{
    // The plain text layout stacks lines of the font's line spacing, leading included.
    return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing()));
}

void WholeLinesEdit::resizeEvent(QResizeEvent* e)
{
    fit();
    QPlainTextEdit::resizeEvent(e);
}

void WholeLinesEdit::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fit();
    QPlainTextEdit::changeEvent(e);
}

// The room of the lines is the box without its frame and the document's margins.
void WholeLinesEdit::fit()
{
    const int line = lineHeight();
    const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
    const int room = height() - 2 * frameWidth() - 2 * margin;
    const int lines = std::max(1, room / line);
    const int spare = std::max(0, room - lines * line);
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

} // namespace ui
