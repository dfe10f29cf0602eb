#include "typed_keys.h"

#include <QKeyEvent>

namespace ui {

QChar TypedCharacter(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = key.text();
    if (text.isEmpty())
        return {};
    const QChar c = text.front();
    // Tab, Enter, Esc, Backspace and Delete carry control characters as their text.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return {};
    return c;
}

} // namespace ui
