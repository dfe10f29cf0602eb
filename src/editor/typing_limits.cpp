#include "typing_limits.h"

#include "form_widgets.h"
#include "text_rules.h"
#include "typed_keys.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <memory>

namespace editor {

namespace {

// Refuses an edit that makes the text longer than the limit, unless the text was longer already
// (a stored value): shortening such a text, or changing it in place, stays possible. A refused
// character is told with a beep, as the boxes that take digits only tell theirs.
class TypingLimit final : public QValidator {
public:
    TypingLimit(QLineEdit* box, int maxLength, bool blanksAround)
        : QValidator(box), box_(box), max_(maxLength), blanksAround_(blanksAround)
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { committed_ = counted(t); });
    }
    State validate(QString& input, int&) const override
    {
        const qsizetype size = counted(input);
        if (size <= max_ || size <= committed_)
            return Acceptable;
        // A text set from code (a load) is checked too, but with the box unmodified: nothing was typed.
        if (box_->isModified())
            ui::Beep();
        return Invalid;
    }

private:
    qsizetype counted(const QString& text) const { return blanksAround_ ? textrules::Trim(text).size() : text.size(); }

    const QLineEdit* box_;
    int max_;
    bool blanksAround_;
    qsizetype committed_ = 0;
};

} // namespace

void LimitTyping(QLineEdit* box, int maxLength, bool blanksAround)
{
    if (maxLength > 0)
        box->setValidator(new TypingLimit(box, maxLength, blanksAround));
}

void LimitTyping(QPlainTextEdit* box, int maxLength)
{
    if (maxLength <= 0)
        return;
    // The same rule as for one-line boxes: what goes past the limit (typed or pasted, always just
    // before the cursor) is taken out again; a longer stored text may still shrink or change.
    auto committed = std::make_shared<qsizetype>(0);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength, committed] {
        const qsizetype size = box->document()->characterCount() - 1;
        if (box->property(kSettingText).toBool()) {
            *committed = size;
            return;
        }
        const qsizetype allowed = std::max<qsizetype>(maxLength, *committed);
        if (size <= allowed) {
            *committed = size;
            return;
        }
        const qsizetype over = size - allowed;
        ui::Beep();
        const qsizetype end = std::max<qsizetype>(box->textCursor().position(), over);
        QTextCursor cut(box->document());
        cut.setPosition(static_cast<int>(end - over));
        cut.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    });
}

} // namespace editor
