/*
 * Reads the character out of a key press and sounds the refusal signal, which a caller can swap
 * through one shared function object.
 */
#include "typed_keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

QChar TypedCharacter(const QKeyEvent& key)
{
    // Checked before the text, since a shortcut can carry printable text too, as Alt with a letter
    // does.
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

namespace {
std::function<void()> g_beep;
} // namespace

void Beep()
{
    if (g_beep)
        g_beep();
    else
        QApplication::beep();
}

std::function<void()> SetBeep(std::function<void()> beep)
{
    std::function<void()> previous = std::move(g_beep);
    g_beep = std::move(beep);
    return previous;
}

} // namespace ui
