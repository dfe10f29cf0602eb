#pragma once
// Prints one page of the registration form from the editor's page panel: texts, check boxes, ruled
// lines and frames at their editor places mapped onto the sheet, steered by the controls' print
// tags; the coordinates page adds its map, grids and continuation pages, the second page its
// reserves table. Each call is one print job.
#include "form_template.h"

#include <QHash>
#include <QString>
#include <cstdint>

namespace printer {
class Surface;
}
namespace printing {
struct PrintJob;
}

namespace Module_PrintTable {

// Print-tag flags of a control's tag ("X,V10": underline; leading number 0).
struct PrintTags {
    bool spread = false;     // F
    bool underline = false;  // X
    bool noText = false;     // N
    bool shiftDown = false;  // V
    bool shiftRight = false; // H
    bool year = false;       // Y
    bool monthDay = false;   // M
    double number = 0;       // the leading number of the tag from its second character
};
PrintTags ParseTags(const QString& tag);

// While one lives (a print command, a batch of them), the form pages printed on one target fit each
// label's caption into its box once: the captions are the form's own, the same for every
// registration, and a fit depends only on the text, the box, the alignments and the font.
class SharedCaptionFits {
public:
    SharedCaptionFits();
    ~SharedCaptionFits();
    SharedCaptionFits(const SharedCaptionFits&) = delete;
    SharedCaptionFits& operator=(const SharedCaptionFits&) = delete;

    struct Key {
        const printer::Surface* target;
        QString text;
        int32_t boxWidth, boxHeight;
        int16_t hAlign, vAlign;
        QString fontName;
        double fontSize;
        bool bold, italic;
        bool operator==(const Key&) const = default;
    };
    // What MAINBAS::FitTextInBox answers, offsets from 0.
    struct Fit {
        QString text;
        int16_t lines = 0;
        double fontSize = 0;
        int32_t xOffset = 0, yOffset = 0;
    };

    // The fit of a caption in the target's current font, made at its first use.
    const Fit& fit(printer::Surface& target, const QString& text, int32_t boxWidth, int32_t boxHeight,
                   int16_t hAlign, int16_t vAlign);
    // The fits of the innermost one alive, or null.
    static SharedCaptionFits* innermost();

private:
    SharedCaptionFits* outer_;
    QHash<Key, Fit> fits_;
};
size_t qHash(const SharedCaptionFits::Key& key, size_t seed = 0);

// The page: "KNPIC" and the page index, the frame array whose members also print ("" for none),
// and whether it is the coordinates page; placed and scaled as the job says.
void PrintFormPage(printer::Surface& target, printing::PrintJob& job, FormSource& form, const QString& containerName,
                   int16_t pageIndex, const QString& frameName, bool isCoordinatesPage);
// The same on a template of one's own.
void PrintFormPage(printer::Surface& target, printing::PrintJob& job, FormSource& form,
                   const std::vector<PrintControl>& controls, const QString& containerName, int16_t pageIndex,
                   const QString& frameName, bool isCoordinatesPage);

// Steps of the coordinates page: its sketch map and the first rows of both grids, and the
// continuation pages that list every row.
void PrintCoordinateGrids(printer::Surface& target, printing::PrintJob& job, FormSource& form);
void PrintCoordinateContinuation(printer::Surface& target, const printing::PrintJob& job, FormSource& form);
// Continuation pages the coordinates page is followed by for grids of these row counts (below the header).
int ContinuationPageCount(int rows0, int rows1);
// The reserves table of the second page, read from the record's connection for its registration;
// ends the page's job. A table that showed an error marks the job's PrintoutError.
void PrintReserveTable(printer::Surface& target, printing::PrintJob& job, const FormRecord& record);

} // namespace Module_PrintTable
