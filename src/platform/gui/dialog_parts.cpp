/*
 * Builds the common pieces of fixed dialogs as child widgets, owned by the parent they are given,
 * and places them by twips rather than by a layout. AddDialogHeader combines the band and line
 * helpers, and CenterFixedDialog turns a client size into an outer size before it hands over to
 * CenterOnScreen.
 */
#include "dialog_parts.h"

#include "twips.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace ui {

QWidget* AddWhiteBand(QWidget* parent, int left, int top, int width, int height)
{
    auto* band = new QWidget(parent);
    // A child widget does not fill its own background by default; without this the white set below
    // would not show.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    SetTwipsGeometry(band, left, top, width, height);
    return band;
}

QFrame* AddLine(QWidget* parent, int left, int top, int width, int height, QFrame::Shadow shadow)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(shadow);
    SetTwipsGeometry(line, left, top, width, height);
    return line;
}

QLabel* AddStandardIcon(QWidget* parent, QStyle::StandardPixmap icon, int left, int top, int size)
{
    auto* picture = new QLabel(parent);
    picture->setPixmap(parent->style()->standardIcon(icon).pixmap(TwipsToPixelsX(size), TwipsToPixelsY(size)));
    SetTwipsGeometry(picture, left, top, size, size);
    return picture;
}

void SetUpFixedDialog(QDialog* dialog, const QString& name, const QString& title, int clientWidth, int clientHeight)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    SetFixedTwipsSize(dialog, clientWidth, clientHeight);
}

DialogHeader AddDialogHeader(QWidget* dialog, int width, int height, const QString& title, const QRect& titlePlace,
                             const std::optional<QFont>& titleFont)
{
    DialogHeader header{};
    header.band = AddWhiteBand(dialog, 0, 0, width, height);
    // The title is a child of the band, so titlePlace counts from the band's corner; the line
    // belongs to the dialog and starts at height, directly below the band.
    header.title = new QLabel(title, header.band);
    QFont font = titleFont.value_or(header.title->font());
    font.setBold(true);
    header.title->setFont(font);
    SetTwipsGeometry(header.title, titlePlace);
    header.line = AddLine(dialog, 0, height, width, 30);
    return header;
}

void CenterOnScreen(QWidget* window, int outerWidth, int outerHeight, ScreenArea area)
{
    QWidget* parent = window->parentWidget();
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = area == ScreenArea::Available ? screen->availableGeometry() : screen->geometry();
    // The screen's own left and top are added because a screen beside the primary one does not
    // start at 0,0. Twips are converted before the subtraction, as the screen rectangle is in
    // pixels.
    window->move(r.left() + (r.width() - TwipsToPixelsX(outerWidth)) / 2,
                 r.top() + (r.height() - TwipsToPixelsY(outerHeight)) / 2);
}

namespace {

// What a fixed dialog's borders and title bar add to its client area.
constexpr int kFixedFrameWidth = 90;
constexpr int kFixedFrameHeight = 405;

} // namespace

void CenterFixedDialog(QWidget* dialog, int clientWidth, int clientHeight, ScreenArea area)
{
    // For example, a client area of 6000 by 3000 twips is centred as a window of 6090 by 3405.
    CenterOnScreen(dialog, clientWidth + kFixedFrameWidth, clientHeight + kFixedFrameHeight, area);
}

} // namespace ui
