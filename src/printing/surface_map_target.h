/*
 * Lets the sketch map drawing code paint on a print surface by forwarding its calls there. Only
 * PageX and PageY use the job, turning form positions into page positions; the drawing calls pass
 * their coordinates on unchanged, so the caller has to map them first.
 */
#pragma once
// The print surface as the sketch map's target in printer mode, with the job's page mapping.
#include "map_target.h"
#include "print_job.h"
#include "print_surface.h"

namespace Module_PrintTable {

class SurfaceMapTarget : public coords::MapTarget {
public:
    // Both arguments are kept as references and must outlive this object.
    SurfaceMapTarget(printer::Surface& s, const printing::PrintJob& job) : s_(s), job_(job) {}
    // Does nothing, so the map is drawn over what the page already carries.
    void Clear() override {}
    void FillPolygon(const QPolygon& points, coords::MapBrush brush, const QColor& color) override
    {
        // Every brush other than Solid and FDiagonal ends up as the backward diagonal.
        s_.fillPolygon(points,
                       brush == coords::MapBrush::Solid       ? printer::Brush::Solid
                       : brush == coords::MapBrush::FDiagonal ? printer::Brush::ForwardDiagonal
                                                              : printer::Brush::BackwardDiagonal,
                       color);
    }
    void Polyline(const QPolygon& points, const QColor& color) override { s_.polyline(points, color, 1); }
    double FontSize() const override { return s_.fontSize(); }
    // Font and colour setters change the surface itself, and nothing here restores the earlier
    // values.
    void SetFontSize(double points) override { s_.setFontSize(points); }
    bool Italic() const override { return s_.fontItalic(); }
    void SetItalic(bool on) override { s_.setFontItalic(on); }
    QColor TextColor() const override { return s_.foreColor(); }
    void SetTextColor(const QColor& color) override { s_.setForeColor(color); }
    void PrintText(double x, double y, const QString& text) override { s_.printText(x, y, text); }
    double TextWidth(const QString& text) const override { return s_.textWidth(text); }
    double TwipsPerPixelX() const override { return s_.twipsPerPixelX(); }
    double TwipsPerPixelY() const override { return s_.twipsPerPixelY(); }
    int PageX(int formX) const override { return job_.PageX(formX); }
    int PageY(int formY) const override { return job_.PageY(formY); }

private:
    printer::Surface& s_;
    const printing::PrintJob& job_;
};

} // namespace Module_PrintTable
