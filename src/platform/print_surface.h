#pragma once
// The page printer the program draws on: positions and sizes in twips (1440 to the inch) from the
// top-left corner of the printable area, a current font and line width that outlast a job, and
// print jobs ended by EndDoc. One implementation prints through Qt (an installed printer or a PDF
// file), another records every call for tests and benchmarks.
#include <QColor>
#include <QPolygon>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace printer {

// Device-mode codes of paper size and orientation.
enum PaperCode : int { kPaperLetter = 1, kPaperA3 = 8, kPaperA4 = 9, kPaperB4 = 12 };
enum OrientationCode : int { kPortrait = 1, kLandscape = 2 };

enum class Brush { Solid, ForwardDiagonal, BackwardDiagonal };

class Surface {
public:
    virtual ~Surface() = default;

    // Line width in device pixels.
    int lineWidth() const { return lineWidth_; }
    void setLineWidth(int width) { lineWidth_ = width < 1 ? 1 : width; }

    // The current font; the size is read back exactly as it was set.
    const QString& fontName() const { return fontName_; }
    void setFontName(const QString& name) { fontName_ = name; }
    double fontSize() const { return fontSize_; }
    void setFontSize(double size) { fontSize_ = size; }
    bool fontBold() const { return bold_; }
    void setFontBold(bool bold) { bold_ = bold; }
    bool fontItalic() const { return italic_; }
    void setFontItalic(bool italic) { italic_ = italic; }
    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor& color) { foreColor_ = color; }

    // Width and height of a text in the current font, in twips.
    virtual double textWidth(const QString& text) = 0;
    virtual double textHeight(const QString& text) = 0;
    // The widths of a text's leading parts: element k is textWidth of its first k + 1 characters.
    // Measures each part; a surface that can answer them all from one layout of the text does so.
    virtual void leadingWidths(const QString& text, std::vector<double>& widths);

    // The text with its top-left corner at (x, y) twips; the first drawing after EndDoc opens a job
    // (an empty text included).
    virtual void printText(double x, double y, const QString& text) = 0;
    // A black line, and the outline of a rectangle, in the current line width.
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void box(double x, double y, double width, double height) = 0;
    // Device pixels: a polygon filled by the alternate rule, and a polyline with a solid pen.
    virtual void fillPolygon(const QPolygon& points, Brush brush, const QColor& color) = 0;
    virtual void polyline(const QPolygon& points, const QColor& color, int width) = 0;
    virtual void newPage() = 0;
    // Ends the job; no page comes out when nothing was drawn since the last end.
    virtual void endDoc() = 0;

    // A print command groups the jobs of one user command: the PDF printer asks for its file once
    // per command and writes all of its jobs into it. Calls outside a command are a command each.
    virtual void beginCommand() {}
    // Answers false when a job of the command failed or the command was cancelled.
    virtual bool endCommand() { return ok(); }

    // Whether the jobs so far went through; a refusal or a failed write is kept until cleared.
    bool ok() const { return error_.isEmpty() && !cancelled_; }
    bool cancelled() const { return cancelled_; }
    const QString& errorText() const { return error_; }
    void clearError()
    {
        error_.clear();
        cancelled_ = false;
    }

    // Page size of the current paper and orientation in twips, and twips per device pixel.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    virtual QString deviceName() const = 0;
    // Whether the spooler knows a printer of that name.
    virtual bool printerExists(const QString& name) const = 0;

    // Paper size and orientation as device-mode codes; a setting the printer refuses answers false.
    virtual int paperSize() const = 0;
    virtual bool setPaperSize(int code) = 0;
    virtual int orientation() const = 0;
    virtual bool setOrientation(int code) = 0;
    // Makes the surface print on the system's default printer.
    virtual void followDefaultPrinter() = 0;

protected:
    void fail(const QString& text)
    {
        if (error_.isEmpty())
            error_ = text;
    }
    void cancel() { cancelled_ = true; }

private:
    int lineWidth_ = 1;
    QString fontName_ = QStringLiteral("宋体");
    double fontSize_ = 9;
    bool bold_ = false;
    bool italic_ = false;
    QColor foreColor_ = Qt::black;
    QString error_;
    bool cancelled_ = false;
};

// Keeps every call, for exact tests and benchmarks.
class RecordingSurface : public Surface {
public:
    enum class Op { Text, Line, Box, Polygon, Polyline, NewPage, EndDoc };
    struct Call {
        Op op;
        double x = 0, y = 0, x2 = 0, y2 = 0; // Box: x2, y2 are width and height
        QString text;
        QString fontName;
        double fontSize = 0;
        bool bold = false;
        bool italic = false;
        int lineWidth = 0;
        QColor color;
        QPolygon points;
        Brush brush = Brush::Solid;
        int page = 0; // 0-based page of the job the call lands on
        int job = 0;  // 0-based job
    };
    using Metric = std::function<double(const Surface&, const QString&)>;

    RecordingSurface();

    // Defaults: a character outside ASCII is as wide as the font is high (size × 20 twips), ASCII half
    // that; a line is size × 20 high.
    Metric width;
    Metric height;

    double textWidth(const QString& text) override { return width(*this, text); }
    double textHeight(const QString& text) override { return height(*this, text); }
    void printText(double x, double y, const QString& text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void box(double x, double y, double width, double height) override;
    void fillPolygon(const QPolygon& points, Brush brush, const QColor& color) override;
    void polyline(const QPolygon& points, const QColor& color, int width) override;
    void newPage() override;
    void endDoc() override;
    void beginCommand() override { ++commands; }

    double pageWidth() const override;
    double pageHeight() const override;
    double twipsPerPixelX() const override { return tppX; }
    double twipsPerPixelY() const override { return tppY; }
    QString deviceName() const override { return device; }
    bool printerExists(const QString& name) const override { return available && name == device; }
    int paperSize() const override { return paper; }
    bool setPaperSize(int code) override;
    int orientation() const override { return orient; }
    bool setOrientation(int code) override;
    void followDefaultPrinter() override { ++followCalls; }

    // A fake printer: its name and state, what it refuses, and what was asked of it.
    QString device = QStringLiteral("Recorder");
    bool available = true;
    int paper = kPaperA4;
    int orient = kPortrait;
    bool refusePaper = false;
    bool refuseOrientation = false;
    double tppX = 1.2, tppY = 1.2;
    int followCalls = 0;
    int commands = 0;
    std::vector<std::pair<int, int>> paperChanges; // (paper, orientation) after each change

    std::vector<Call> calls;
    int jobs = 0;     // jobs ended so far
    int pages = 0;    // pages of all ended jobs
    bool jobOpen() const { return open_; }

    // The texts drawn, in order (empty texts left out).
    std::vector<const Call*> texts() const;
    const Call* findText(const QString& text) const;
    std::vector<const Call*> lines() const;

private:
    Call& add(Op op);
    bool open_ = false;
    int pageInJob_ = 0;
};

// The printer of the program: the one the maker makes (the Qt printer, see qt_print_surface.h)
// unless a test installs another.
Surface& Current();
// Installs a surface (null puts the program's printer back); the previous one is returned.
Surface* SetCurrent(Surface* surface);
// What makes the program's printer at its first use. The windows layer installs it at start, so
// that the logic draws on pages without linking the print support.
void SetPrinterMaker(std::function<std::unique_ptr<Surface>()> make);

} // namespace printer
