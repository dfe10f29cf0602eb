// The page printer on Qt: QPainter on a QPrinter, either the system's default printer or, when none
// is installed, the PDF printer that writes the jobs of a print command into one file.
#include "qt_print_surface.h"

#include "printers.h"
#include "ui_service.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <unordered_map>

namespace printer {

namespace {

QPageSize::PageSizeId PageSizeOf(int code)
{
    switch (code) {
    case kPaperA3: return QPageSize::A3;
    case kPaperA4: return QPageSize::A4;
    case kPaperB4: return QPageSize::JisB4;
    case kPaperLetter: return QPageSize::Letter;
    default: return QPageSize::Custom;
    }
}

int CodeOf(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::A3: return kPaperA3;
    case QPageSize::A4: return kPaperA4;
    case QPageSize::JisB4:
    case QPageSize::B4: return kPaperB4;
    case QPageSize::Letter: return kPaperLetter;
    default: return 256; // a user-defined size
    }
}

// Margins of the PDF printer, as an office printer's printable area has them.
constexpr double kPdfMarginMm = 6.35;

class QtPrinterSurface : public Surface {
public:
    explicit QtPrinterSurface(bool pdfOnly) : pdfOnly_(pdfOnly) { followDefaultPrinter(); }
    ~QtPrinterSurface() override
    {
        if (painter_.isActive())
            painter_.end();
    }

    double textWidth(const QString& text) override { return advance(text) * twipsPerPixelX(); }

    void leadingWidths(const QString& text, std::vector<double>& widths) override
    {
        // One layout of the whole text answers for every leading part when each character adds its
        // own advance to it (no kerning, ligature, mark or reordering between characters): a part
        // then measures alone what it measures in the whole. Where they do not add up, or where the
        // metrics would stop at a length separator, each part is measured on its own.
        const qsizetype n = text.size();
        widths.resize(static_cast<size_t>(n));
        if (n == 0)
            return;
        if (!text.contains(QChar(0x9C))) {
            QTextLayout layout(text, font(), printer_.get());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(1e7); // pixels: wider than any line, within the layout's fixed-point range
            layout.endLayout();
            double sum = 0;
            qsizetype k = 0;
            for (; k < n; ++k) {
                sum += advance(QString(text[k]));
                if (line.cursorToX(static_cast<int>(k + 1)) != sum)
                    break;
                widths[static_cast<size_t>(k)] = sum * twipsPerPixelX();
            }
            if (k == n)
                return;
        }
        Surface::leadingWidths(text, widths);
    }
    // A line is one em high, as the form's boxes are sized for the faces they name.
    double textHeight(const QString& text) override
    {
        const int lines = static_cast<int>(text.count(u'\n')) + 1;
        return lines * fontSize() * 20;
    }

    void printText(double x, double y, const QString& text) override
    {
        if (!openJob())
            return;
        const QFont f = font();
        painter_.setFont(f);
        painter_.setPen(foreColor());
        if (text.isEmpty())
            return;
        const QFontMetricsF& fm = metrics();
        // Line breaks in the text move down a line, as on the printer object.
        QString normal = text;
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        const QStringList lines = normal.split(u'\n');
        const double lineHeight = fontSize() * 20 / twipsPerPixelY();
        for (int i = 0; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                painter_.drawText(QPointF(x / twipsPerPixelX(), y / twipsPerPixelY() + fm.ascent() + i * lineHeight),
                                  lines[i]);
    }

    void line(double x1, double y1, double x2, double y2) override
    {
        if (!openJob())
            return;
        painter_.setPen(QPen(Qt::black, lineWidth(), Qt::SolidLine, Qt::SquareCap));
        painter_.drawLine(QPointF(x1 / twipsPerPixelX(), y1 / twipsPerPixelY()),
                          QPointF(x2 / twipsPerPixelX(), y2 / twipsPerPixelY()));
    }

    void box(double x, double y, double w, double h) override
    {
        if (!openJob())
            return;
        painter_.setPen(QPen(Qt::black, lineWidth(), Qt::SolidLine, Qt::SquareCap));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(x / twipsPerPixelX(), y / twipsPerPixelY(), w / twipsPerPixelX(),
                                 h / twipsPerPixelY()));
    }

    void fillPolygon(const QPolygon& points, Brush brush, const QColor& color) override
    {
        if (!openJob())
            return;
        const Qt::BrushStyle style = brush == Brush::Solid              ? Qt::SolidPattern
                                     : brush == Brush::ForwardDiagonal ? Qt::FDiagPattern
                                                                       : Qt::BDiagPattern;
        painter_.save();
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(QBrush(color, style));
        painter_.drawPolygon(points, Qt::OddEvenFill);
        painter_.restore();
    }

    void polyline(const QPolygon& points, const QColor& color, int width) override
    {
        if (!openJob())
            return;
        painter_.save();
        painter_.setPen(QPen(color, width));
        painter_.drawPolyline(points);
        painter_.restore();
    }

    void newPage() override
    {
        if (!openJob())
            return;
        if (!printer_->newPage())
            fail(QStringLiteral("打印机“%1”无法开始新页").arg(deviceName()));
    }

    void endDoc() override
    {
        if (!jobOpen_)
            return;
        jobOpen_ = false;
        if (pdf_ && inCommand_)
            return; // the file is written when the command ends
        finishPainter();
        if (!inCommand_)
            clearCommandFile();
    }

    void beginCommand() override
    {
        clearError();
        inCommand_ = true;
        clearCommandFile();
    }

    bool endCommand() override
    {
        if (jobOpen_)
            endDoc();
        if (pdf_ && painter_.isActive())
            finishPainter();
        inCommand_ = false;
        clearCommandFile();
        return ok();
    }

    double pageWidth() const override { return std::round(layout().fullRect(QPageLayout::Millimeter).width() / 25.4 * 1440); }
    double pageHeight() const override { return std::round(layout().fullRect(QPageLayout::Millimeter).height() / 25.4 * 1440); }
    double twipsPerPixelX() const override { return 1440.0 / printer_->resolution(); }
    double twipsPerPixelY() const override { return 1440.0 / printer_->resolution(); }
    QString deviceName() const override { return device_; }

    bool printerExists(const QString& name) const override
    {
        if (name == QString::fromUtf8(printers::kPdfPrinterName))
            return true;
        return !QPrinterInfo::printerInfo(name).isNull();
    }

    int paperSize() const override { return CodeOf(printer_->pageLayout().pageSize().id()); }
    bool setPaperSize(int code) override
    {
        const QPageSize::PageSizeId id = PageSizeOf(code);
        if (id == QPageSize::Custom)
            return false;
        if (!printer_->setPageSize(QPageSize(id)))
            return false;
        return CodeOf(printer_->pageLayout().pageSize().id()) == code;
    }
    int orientation() const override
    {
        return printer_->pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    }
    bool setOrientation(int code) override
    {
        if (code != kPortrait && code != kLandscape)
            return false;
        return printer_->setPageOrientation(code == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }

    void followDefaultPrinter() override
    {
        if (painter_.isActive())
            return; // a job is running on the current printer
        const QPrinterInfo info = pdfOnly_ ? QPrinterInfo() : QPrinterInfo::defaultPrinter();
        const QString wanted = info.isNull() ? QString::fromUtf8(printers::kPdfPrinterName) : info.printerName();
        if (printer_ && wanted == device_)
            return;
        // The paper setting stays with the printer object, as it does when the default printer is followed.
        const bool hadPrinter = printer_ != nullptr;
        const int paper = hadPrinter ? paperSize() : kPaperA4;
        const int orient = hadPrinter ? orientation() : kPortrait;
        device_ = wanted;
        pdf_ = info.isNull();
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        metrics_.reset();
        fontAdvances_.clear();
        if (pdf_) {
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                     QPageLayout::Millimeter);
        } else {
            printer_->setPrinterName(wanted);
        }
        setPaperSize(paper);
        setOrientation(orient);
    }

private:
    QFont font() const
    {
        QFont f(fontName());
        f.setPointSizeF(fontSize() > 0 ? fontSize() : 1);
        f.setBold(fontBold());
        f.setItalic(fontItalic());
        return f;
    }

    QPageLayout layout() const { return printer_->pageLayout(); }

    // A text's advance in device pixels. A single character's is kept per font: fitting a box asks
    // for each of its characters at each size it tries.
    double advance(const QString& text)
    {
        const QFontMetricsF& fm = metrics();
        if (text.size() != 1)
            return fm.horizontalAdvance(text);
        const char16_t c = text.front().unicode();
        const auto known = charAdvances_->find(c);
        if (known != charAdvances_->end())
            return known->second;
        const double a = fm.horizontalAdvance(text);
        charAdvances_->emplace(c, a);
        return a;
    }

    // The current font's metrics on the printer, made anew only when the font or the printer changed:
    // fitting a box measures its characters and lines at each size it tries.
    const QFontMetricsF& metrics()
    {
        FontKey key{fontName(), fontSize(), fontBold(), fontItalic()};
        if (!metrics_ || key != metricsKey_) {
            metrics_.emplace(font(), printer_.get());
            if (fontAdvances_.size() > 256)
                fontAdvances_.clear();
            charAdvances_ = &fontAdvances_[key];
            metricsKey_ = std::move(key);
        }
        return *metrics_;
    }

    // Opens the job at the first drawing after EndDoc: the PDF printer asks for its file once per
    // command, and a later job of the same command starts on a new page of the same file.
    bool openJob()
    {
        if (cancelled() || !errorText().isEmpty())
            return false;
        if (jobOpen_)
            return true;
        if (pdf_ && painter_.isActive()) {
            if (!printer_->newPage()) {
                fail(QStringLiteral("文件“%1”无法写入").arg(file_));
                return false;
            }
            jobOpen_ = true;
            return true;
        }
        if (pdf_) {
            if (file_.isEmpty()) {
                file_ = ui::GetSaveFile(QStringLiteral("打印到文件"), QStringLiteral("登记书.pdf"),
                                        QStringLiteral("PDF 文件 (*.pdf)"));
                if (file_.isEmpty()) {
                    cancel();
                    return false;
                }
            }
            printer_->setOutputFileName(file_);
        }
        if (!painter_.begin(printer_.get())) {
            fail(pdf_ ? QStringLiteral("文件“%1”无法写入").arg(file_)
                      : QStringLiteral("打印机“%1”无法开始打印").arg(device_));
            return false;
        }
        jobOpen_ = true;
        return true;
    }

    void finishPainter()
    {
        if (painter_.isActive() && !painter_.end())
            fail(pdf_ ? QStringLiteral("文件“%1”无法写入").arg(file_)
                      : QStringLiteral("打印机“%1”无法完成打印").arg(device_));
        if (pdf_ && ok() && !file_.isEmpty() && !QFileInfo(file_).isFile())
            fail(QStringLiteral("文件“%1”无法写入").arg(file_));
    }

    void clearCommandFile() { file_.clear(); }

    std::unique_ptr<QPrinter> printer_;
    std::optional<QFontMetricsF> metrics_;
    // A font as the metrics know it: name, size, bold, italic.
    using FontKey = std::tuple<QString, double, bool, bool>;
    // Single characters' advances per font, and the current font's.
    std::map<FontKey, std::unordered_map<char16_t, double>> fontAdvances_;
    std::unordered_map<char16_t, double>* charAdvances_ = nullptr;
    FontKey metricsKey_; // the font metrics_ was made for
    QPainter painter_;
    QString device_;
    QString file_;
    bool pdf_ = true;
    bool jobOpen_ = false;
    bool inCommand_ = false;
    bool pdfOnly_ = false;
};

} // namespace

std::unique_ptr<Surface> MakeQtPrinter() { return std::make_unique<QtPrinterSurface>(false); }
std::unique_ptr<Surface> MakePdfPrinter() { return std::make_unique<QtPrinterSurface>(true); }

void InstallQtPrinters()
{
    SetPrinterMaker(MakeQtPrinter);
    printers::SetInstalledSource([] { return QPrinterInfo::availablePrinterNames(); });
}

} // namespace printer
