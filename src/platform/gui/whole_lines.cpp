#include "whole_lines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The room of the lines: the box without its frame and the document's margins.
void Fit(QPlainTextEdit& box)
{
    const int line = BoxLineHeight(box);
    const int margin = static_cast<int>(std::ceil(box.document()->documentMargin()));
    const int room = box.height() - 2 * box.frameWidth() - 2 * margin;
    const int lines = std::max(1, room / line);
    const int spare = std::max(0, room - lines * line);
    box.setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

class Refit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            Fit(*static_cast<QPlainTextEdit*>(watched));
        return false;
    }
};

} // namespace

int BoxLineHeight(const QPlainTextEdit& box)
{
    // The plain text layout stacks lines of the font's line spacing, leading included.
    return static_cast<int>(std::ceil(QFontMetricsF(box.font()).lineSpacing()));
}

void ShowWholeLines(QPlainTextEdit& box)
{
    box.document()->setDocumentMargin(1);
    box.installEventFilter(new Refit(&box));
    Fit(box);
}

} // namespace ui
