#pragma once
// The keyboard of the reserve dialogs' field boxes: Up moves to the previous control as Shift+Tab
// does, Down and Enter to the next as Tab does (Enter makes a new line in multi-line boxes). Esc is
// left to the dialog, whose close asks about unsaved input.
#include <QObject>

namespace reserves {

class BoxKeys : public QObject {
public:
    using QObject::QObject;
    // Installs one shared filter on a box.
    static void Install(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace reserves
