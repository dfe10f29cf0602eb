#pragma once
// The pieces the program's fixed-size dialogs share: their window flags, the white header band with
// its bold title, horizontal lines, standard icons and the centring on the screen. Positions and
// sizes are in twips.
#include <QFont>
#include <QFrame>
#include <QStyle>
#include <optional>

class QDialog;
class QLabel;
class QRect;
class QString;
class QWidget;

namespace ui {

// A dialog with a title bar and a close button only, which cannot be resized.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// A white area of the parent, for a header band.
QWidget* AddWhiteBand(QWidget* parent, int left, int top, int width, int height);

// A horizontal line of the parent.
QFrame* AddLine(QWidget* parent, int left, int top, int width, int height, QFrame::Shadow shadow = QFrame::Sunken);

// A square picture of one of the style's standard icons, at the given place and size.
QLabel* AddStandardIcon(QWidget* parent, QStyle::StandardPixmap icon, int left, int top, int size);

// The start of every fixed dialog's constructor: its object name (the window registry and the tests
// find it by that name), its title, and its client area of width by height twips (SetFixedTwipsSize).
void SetUpFixedDialog(QDialog* dialog, const QString& name, const QString& title, int clientWidth, int clientHeight);

// The white band across the top of a dialog, with its title in bold and a sunken line under it.
struct DialogHeader {
    QWidget* band;
    QLabel* title;
    QFrame* line;
};
// The band is width by height at the dialog's top left; the title is placed in it at titlePlace and
// takes titleFont in bold, or its own font in bold when none is given.
DialogHeader AddDialogHeader(QWidget* dialog, int width, int height, const QString& title, const QRect& titlePlace,
                             const std::optional<QFont>& titleFont = std::nullopt);

// The part of the screen a window is centred on: without the task bar and docks, or all of it.
enum class ScreenArea { Available, Whole };

// Centres a window of this outer size (title bar and borders included) on its parent's screen, or
// on the primary screen without a parent.
void CenterOnScreen(QWidget* window, int outerWidth, int outerHeight, ScreenArea area = ScreenArea::Available);

// Centres a fixed dialog of this client area by its outer size: its borders and title bar add 90
// twips across and 405 down.
void CenterFixedDialog(QWidget* dialog, int clientWidth, int clientHeight, ScreenArea area = ScreenArea::Available);

} // namespace ui
