#pragma once
// What both programs set up first, once the application object stands.
#include "qt_dialogs.h"

namespace ui {

// The program's name (application name, window titles, error source), the form font, Qt's Chinese
// dialogs, the dialogs service on real windows and the help window. The dialogs service is withdrawn
// when this goes, whichever way the run ends.
class ProgramStart {
public:
    explicit ProgramStart(const char* name); // a literal: the titles keep pointing at it
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

private:
    QtDialogs dialogs_;
};

} // namespace ui
