#include "asking_dialog.h"

namespace ui {

void AskingDialog::reject()
{
    // A second way of closing while the question is open (a queued Esc) waits for its answer.
    if (asking_)
        return;
    asking_ = true;
    const bool close = mayClose();
    asking_ = false;
    if (close)
        QDialog::reject();
}

} // namespace ui
