#pragma once
// Fixture pieces the printing tests share: the print job every test starts from, and the editor
// printing into a PDF file.
#include "frm_print_select.h"
#include "pdf_probe.h"
#include "print_job.h"
#include "qt_print_surface.h"
#include "program_state.h"
#include "qt_dialogs.h"

#include "../editor/editor_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace print_testing {

// A job with one installed printer and the scales the expected positions were taken at.
struct TestJob : printing::PrintJob {
    TestJob()
    {
        PrintScaleX = 1.2f;
        PrintScaleY = 1.5f;
        PrinterCount = 1;
    }
};

// The program state cleared, "打印登记号" unticked in the dialogs.
inline void ResetProgramState()
{
    myvbs::vars.reset();
    Module_PrintTable::RegNumberChoice() = false;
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
    TestJob job;
};

} // namespace print_testing
