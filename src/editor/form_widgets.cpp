#include "form_widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace editor {

QString BoxText(const QWidget* box)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(box))
        return e->text();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(box))
        return m->toPlainText();
    if (const auto* c = qobject_cast<const QComboBox*>(box))
        return c->currentText();
    return {};
}

void SetBoxText(QWidget* box, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(box)) {
        // A text set from code is not typing: the typing limit lets it in whole.
        m->setProperty(kSettingText, true);
        m->setPlainText(text);
        m->setProperty(kSettingText, false);
    }
}

} // namespace editor
