#include "box_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>

namespace reserves {

void BoxKeys::Install(QWidget* box)
{
    static BoxKeys* filter = new BoxKeys(qApp);
    box->installEventFilter(filter);
}

bool BoxKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* box = qobject_cast<QWidget*>(watched);
    // Multi-line boxes translate no key. Esc is not taken in any box: it goes on to the dialog, which
    // asks before it drops what was typed.
    if (qobject_cast<QPlainTextEdit*>(watched))
        return false;
    int move = 0;
    if (key->key() == Qt::Key_Up)
        move = -1;
    else if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        move = 1;
    if (!move || !box)
        return false;
    QKeyEvent tab(QEvent::KeyPress, move > 0 ? Qt::Key_Tab : Qt::Key_Backtab,
                  move > 0 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(box->window(), &tab);
    return true;
}

} // namespace reserves
