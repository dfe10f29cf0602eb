#pragma once
// The editor frame's layout in twips: navigation panel, splitter, tab strip, page viewport and the
// two scroll bars. Pure arithmetic, so that every rule can be checked without a window.
#include <QRect>
#include <QString>

namespace editor {

struct FrameInputs {
    int innerWidth = 0;      // the editor window's client area
    int innerHeight = 0;
    int pic3Width = 1965;    // the navigation panel keeps its width; the splitter changes it
    int pic3Border = 0;      // frame thickness of the navigation panel, each side
    int comboHeight = 315;
    int command6Height = 375;
    int tabHeight = 360;
    int splitterWidth = 85;
    int hScrollHeight = 255;
    int vScrollWidth = 255;
    QString mode;            // the navigation mode in cobNavigate
    int pageOuterWidth = 8250;
    int pageOuterHeight = 9000;
    int pageInnerWidth = 8250;
    int pageInnerHeight = 9000;
    QRect tvDataList;        // the trees as the navigation left them, for the other modes
    bool tvDataListVisible = false;
    QRect tvmDataList;
    bool tvmDataListVisible = true;
};

// The navigation panel's controls inside the panel (twips, in the frame).
struct PanelLayout {
    QRect cobNavigate, command6, tvDataList, tvmDataList;
    bool tvDataListVisible = false;
    bool tvmDataListVisible = true;
};

struct FrameLayout : PanelLayout {
    QRect pic3, tempPic, tab1, pic1, hScroll, vScroll;
    bool hScrollVisible = false;
    bool vScrollVisible = false;
    int hScrollMax = 0;
    int vScrollMax = 0;
};

// The window's own minimum: 8600 wide, 6000 high (outer size).
inline constexpr int kMinWidth = 8600;
inline constexpr int kMinHeight = 6000;

FrameLayout LayOutFrame(const FrameInputs& in);

// The navigation panel's controls inside the panel `pic3`: the part of LayOutFrame that the panel
// redoes when a builder changes the trees' layout.
PanelLayout LayOutPanel(const QRect& pic3, const FrameInputs& in);

// The maximum of a scroll bar that shows a page of `pageInner` in a viewport of `viewInner`.
int ScrollMax(int pageInner, int viewInner);

// The navigation panel's width after the splitter is dropped at `newEdge` (its left + the pointer's x).
int SplitterDropWidth(int newEdge, int pic3Left, int windowOuterWidth);

// The scroll bar's value after one wheel message: 300 towards the minimum for a forward turn
// (positive delta), towards the maximum otherwise, clamped.
int WheelScrollValue(int value, int min, int max, int delta);
// Whether a point (client pixels) lies strictly inside the page viewport given in twips.
bool OverPageArea(double x, double y, const QRect& pic1Twips, double twipsPerPixelX, double twipsPerPixelY);

} // namespace editor
