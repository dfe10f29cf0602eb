/*
 * Computes the geometry of the main window in twips, without touching a widget. LayOutFrame places
 * the navigation panel, has LayOutPanel arrange its contents, then gives the remaining width to
 * the tab strip, the page viewport and its scroll bars. The other functions turn a splitter drop,
 * a wheel turn or a mouse position into a value or an answer.
 */
#include "frame_layout.h"

#include <algorithm>

namespace editor {

// Leaves 200 twips to scroll beyond the page: a page of 11000 in a view of 9000 gives 2200. A page
// much smaller than the view gives a negative value.
int ScrollMax(int pageInner, int viewInner)
{
    // Scroll bars hold 16-bit values.
    return std::clamp(pageInner - viewInner + 200, -32768, 32767);
}

PanelLayout LayOutPanel(const QRect& pic3, const FrameInputs& in)
{
    PanelLayout out;
    const int pic3InnerWidth = pic3.width() - 2 * in.pic3Border;
    const int pic3InnerHeight = pic3.height() - 2 * in.pic3Border;
    out.cobNavigate = QRect(0, pic3.top(), pic3InnerWidth, in.comboHeight);
    out.command6 = QRect(0, pic3InnerHeight - in.command6Height, pic3InnerWidth, in.command6Height);

    // Starting from the given state means that a mode matching neither branch below keeps the
    // tops, heights and visibility of both lists.
    out.tvDataList = in.tvDataList;
    out.tvmDataList = in.tvmDataList;
    out.tvDataListVisible = in.tvDataListVisible;
    out.tvmDataListVisible = in.tvmDataListVisible;
    const int listTop = out.cobNavigate.top() + out.cobNavigate.height();
    if (in.mode == QStringLiteral("登记号")) {
        out.tvmDataListVisible = true;
        out.tvDataListVisible = false;
        // The top goes first: QRect::setTop keeps the bottom edge and so alters the height, which
        // setHeight then puts right.
        out.tvmDataList.setTop(listTop);
        out.tvmDataList.setHeight(out.command6.top() - listTop);
    } else if (in.mode == QStringLiteral("行政区-->登记号")) {
        out.tvmDataListVisible = out.tvDataListVisible = true;
        out.tvDataList.setTop(listTop);
        out.tvDataList.setHeight(3855);
        out.tvmDataList.setTop(listTop + 3855);
        out.tvmDataList.setHeight(out.command6.top() - (listTop + 3855));
    }
    for (QRect* r : {&out.tvDataList, &out.tvmDataList}) {
        const int top = r->top(), height = r->height();
        *r = QRect(0, top, pic3InnerWidth - 50, height);
    }
    return out;
}

FrameLayout LayOutFrame(const FrameInputs& in)
{
    FrameLayout out;
    // Navigation panel.
    out.pic3 = QRect(150, 50, in.pic3Width, in.innerHeight - 50 - 100);
    static_cast<PanelLayout&>(out) = LayOutPanel(out.pic3, in);
    out.tab1 = QRect(out.pic3.left() + out.pic3.width() + 100, 50, 0, in.tabHeight);

    // Splitter and page viewport.
    out.tempPic = QRect(out.pic3.left() + out.pic3.width(), out.pic3.top(), in.splitterWidth, out.pic3.height());
    int pic1Width = in.innerWidth - out.pic3.left() - out.pic3.width() - 150;
    int pic1Height = out.pic3.height() - in.tabHeight;
    // Set before the vertical bar is taken off, so the tab strip also spans the width above that
    // bar.
    out.tab1.setWidth(pic1Width);
    const int pic1Top = out.tab1.top() + out.tab1.height();
    // Both choices use the full size, before either bar takes its share, so showing one bar does
    // not bring up the other.
    out.vScrollVisible = pic1Height - 200 < in.pageOuterHeight;
    out.hScrollVisible = pic1Width - 200 < in.pageOuterWidth;
    if (out.hScrollVisible)
        pic1Height -= in.hScrollHeight;
    if (out.vScrollVisible)
        pic1Width -= in.vScrollWidth;
    out.pic1 = QRect(out.tempPic.left() + out.tempPic.width(), pic1Top, pic1Width, pic1Height);
    out.hScroll = QRect(out.pic1.left(), out.pic1.top() + pic1Height, pic1Width, in.hScrollHeight);
    out.vScroll = QRect(out.pic1.left() + pic1Width, out.pic1.top(), in.vScrollWidth, pic1Height);
    out.hScrollMax = ScrollMax(in.pageInnerWidth, pic1Width);
    out.vScrollMax = ScrollMax(in.pageInnerHeight, pic1Height);
    return out;
}

// With the panel at 150 and a window of 15000, an edge at 4150 gives 4000, one at 1000 gives the
// minimum 1500, and one at 12000 gives 10000.
int SplitterDropWidth(int newEdge, int pic3Left, int windowOuterWidth)
{
    const int width = newEdge - pic3Left;
    if (width <= 1500)
        return 1500;
    if (newEdge <= windowOuterWidth - 5000)
        return width;
    return windowOuterWidth - 5000;
}

// Only the sign of delta counts; each call moves 300 and stops at the limit. From 200 with a
// minimum of 0, a positive delta gives 0.
int WheelScrollValue(int value, int min, int max, int delta)
{
    if (delta == 0)
        return value;
    if (delta > 0)
        return value - 300 > min ? value - 300 : min;
    return value + 300 < max ? value + 300 : max;
}

bool OverPageArea(double x, double y, const QRect& pic1, double tppx, double tppy)
{
    // The rectangle is in twips and the mouse in pixels: a left edge of 3000 at 15 twips per pixel
    // is 200, and x = 200 itself is outside. Left plus width is used because QRect::right() is one
    // less.
    const double left = pic1.left() / tppx;
    const double right = (pic1.left() + pic1.width()) / tppx;
    const double top = pic1.top() / tppy;
    const double bottom = (pic1.top() + pic1.height()) / tppy;
    return left < x && x < right && top < y && y < bottom;
}

} // namespace editor
