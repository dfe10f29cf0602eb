#pragma once
// A map target that records every call as a line of text, exact in twips and device pixels. Text
// widths are 90 twips a character so that label positions can be worked out by hand; in printer mode
// it maps the form onto the sheet as the printing does.
#include "map_target.h"
#include "print_job.h"

#include <QStringList>

namespace coords_testing {

class RecordingMapTarget : public coords::MapTarget {
public:
    explicit RecordingMapTarget(double tppX = 15, double tppY = 15) : tppX_(tppX), tppY_(tppY) {}

    QStringList ops;

    void Clear() override { ops << QStringLiteral("clear"); }
    void FillPolygon(const QPolygon& points, coords::MapBrush brush, const QColor& color) override
    {
        static const char* const names[] = {"solid", "fdiag", "bdiag"};
        ops << QStringLiteral("fill %1 %2 %3").arg(QString::fromUtf8(names[static_cast<int>(brush)]), Rgb(color), Points(points));
    }
    void Polyline(const QPolygon& points, const QColor& color) override
    {
        ops << QStringLiteral("line %1 %2").arg(Rgb(color), Points(points));
    }
    double FontSize() const override { return fontSize_; }
    void SetFontSize(double points) override
    {
        fontSize_ = points;
        ops << QStringLiteral("size %1").arg(points);
    }
    bool Italic() const override { return italic_; }
    void SetItalic(bool on) override
    {
        italic_ = on;
        ops << QStringLiteral("italic %1").arg(on ? 1 : 0);
    }
    QColor TextColor() const override { return color_; }
    void SetTextColor(const QColor& color) override
    {
        color_ = color;
        ops << QStringLiteral("color %1").arg(Rgb(color));
    }
    void PrintText(double x, double y, const QString& text) override
    {
        ops << QStringLiteral("text %1,%2 %3").arg(x).arg(y).arg(text);
    }
    double TextWidth(const QString& text) const override { return 90.0 * text.size(); }
    double TwipsPerPixelX() const override { return tppX_; }
    double TwipsPerPixelY() const override { return tppY_; }
    int PageX(int formX) const override { return job.PageX(formX); }
    int PageY(int formY) const override { return job.PageY(formY); }

    // The print job whose page mapping printer mode uses.
    printing::PrintJob job;

    // The recorded lines that start with the prefix.
    QStringList starting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& op : ops)
            if (op.startsWith(prefix))
                out << op;
        return out;
    }

    static QString Rgb(const QColor& c) { return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()); }
    static QString Points(const QPolygon& points)
    {
        QStringList out;
        for (const QPoint& p : points)
            out << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        return out.join(u' ');
    }

private:
    double tppX_, tppY_;
    double fontSize_ = 9;
    bool italic_ = false;
    QColor color_{Qt::black};
};

} // namespace coords_testing
