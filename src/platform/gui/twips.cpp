/*
 * Converts between twips and pixels at the primary screen's logical resolution and sizes widgets
 * by it. SetTwipsGeometry converts and applies once. SetFixedTwipsSize also leaves a ControlHolder
 * on the window, which measures the controls again on later polish and show events and enlarges
 * the window where they need it.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Answers 96 when there is no primary screen or it reports no positive resolution, so the
// divisions below never divide by zero.
double dpi(bool x)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return 96.0;
    const double d = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return d > 0 ? d : 96.0;
}
} // namespace

double TwipsPerPixelX() { return 1440.0 / dpi(true); }
double TwipsPerPixelY() { return 1440.0 / dpi(false); }
// Rounds to the nearest pixel, so a round trip can shift a value: at 96 dpi 100 twips become 7
// pixels, and those give 105 twips.
int TwipsToPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
int PixelsToTwipsX(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixelX())); }
int PixelsToTwipsY(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixelY())); }

void SetTwipsGeometry(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

void SetTwipsGeometry(QWidget* widget, const QRect& twips)
{
    SetTwipsGeometry(widget, twips.left(), twips.top(), twips.width(), twips.height());
}

namespace {

// Grows its dialog to hold the dialog's controls each time the dialog is polished or shown, so the
// controls placed after the size was set count too.
class ControlHolder final : public QObject {
public:
    ControlHolder(QWidget* window, QSize least) : QObject(window), window_(window), least_(least)
    {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }
    static constexpr const char* kName = "ControlHolder";
    void setLeast(QSize least) { least_ = least; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Polish || event->type() == QEvent::Show))
            hold();
        return false;
    }
    void hold()
    {
        const int marginX = TwipsToPixelsX(kDialogMarginTwips), marginY = TwipsToPixelsY(kDialogMarginTwips);
        // Starts from the least size, not the current one, so growth does not add up over repeated
        // shows.
        int width = least_.width(), height = least_.height();
        const auto controls = window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // QRect's right and bottom are the last pixel inside, hence the 1 added. With a least
        // width of 400 at 96 dpi, a control at x 350 and 100 wide gives 450 + 8 = 458.
        for (const QWidget* c : controls) {
            if (c->isWindow() || c->isHidden())
                continue;
            // Bands and lines that start at the edge run across the dialog, whatever its size.
            if (c->x() > 0)
                width = std::max(width, c->geometry().right() + 1 + marginX);
            if (c->y() > 0)
                height = std::max(height, c->geometry().bottom() + 1 + marginY);
        }
        // ...and end at its edge.
        for (QWidget* c : controls)
            if (!c->isWindow() && c->x() <= 0 && c->geometry().right() + 1 >= least_.width())
                c->resize(width - c->x(), c->height());
        window_->setFixedSize(width, height);
    }

private:
    QWidget* window_;
    QSize least_;
};

} // namespace

void SetFixedTwipsSize(QWidget* window, int width, int height)
{
    const QSize least(TwipsToPixelsX(width), TwipsToPixelsY(height));
    window->setFixedSize(least);
    // Found by its name, so a second call changes the least size instead of adding another filter.
    // The window is the holder's parent and deletes it.
    if (auto* found = window->findChild<QObject*>(QString::fromLatin1(ControlHolder::kName), Qt::FindDirectChildrenOnly))
        static_cast<ControlHolder*>(found)->setLeast(least);
    else
        new ControlHolder(window, least);
}

} // namespace ui
