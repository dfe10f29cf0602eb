#pragma once
// Fixture pieces the printing tests share: the printer settings every test starts from, and the
// editor printing into a PDF file.
#include "pdf_probe.h"
#include "qt_print_surface.h"
#include "program_state.h"
#include "qt_dialogs.h"

#include "../editor/editor_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace print_testing {

// One installed printer with the scales the expected positions were taken at.
inline void SetTestPrinter()
{
    myvbs::vars.PrintScaleX = 1.2f;
    myvbs::vars.PrintScaleY = 1.5f;
    myvbs::vars.PrinterCount = 1;
}

// The program state cleared, then the test printer.
inline void ResetToTestPrinter()
{
    myvbs::vars.reset();
    SetTestPrinter();
}

// The editor over a test database, printing into a PDF file; skipped without the PDF reader.
class EditorToPdf : public editor_testing::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ui::InstallFontSubstitutes();
        if (!pdf_probe::Available())
            GTEST_SKIP() << "poppler-utils is not installed";
        SetTestPrinter();
        pdf = printer::MakePdfPrinter();
        previous = printer::SetCurrent(pdf.get());
    }
    void TearDown() override
    {
        printer::SetCurrent(previous);
        EditorTest::TearDown();
    }
    std::unique_ptr<printer::Surface> pdf;
    printer::Surface* previous = nullptr;
};

} // namespace print_testing
