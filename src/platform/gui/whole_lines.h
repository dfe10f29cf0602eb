#pragma once
// A multi-line box of a fixed height that shows whole lines only: the room a line does not fill goes
// to even margins above and below, never to the top half of a line that cannot be read.
#include <QPlainTextEdit>

namespace ui {

class WholeLinesEdit : public QPlainTextEdit {
public:
    explicit WholeLinesEdit(QWidget* parent = nullptr);
    // The height of one line of the box's text, in pixels.
    int lineHeight() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void fit();
};

} // namespace ui
