#pragma once
// A dialog with one way out for input that is not saved: Esc (whatever control has the focus), the
// close box, the window's own exit button and reject() from code all end in reject(), which asks the
// window's question first. Cancel keeps the dialog open with everything typed.
#include <QDialog>

namespace ui {

class AskingDialog : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override;

protected:
    // The window's question before it closes without saving; true lets it close.
    virtual bool mayClose() { return true; }

private:
    bool asking_ = false;
};

} // namespace ui
