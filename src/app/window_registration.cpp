#include "window_registration.h"

#include "frm_code.h"
#include "main_window_port.h"
#include "new_tab.h"

void RegisterAllWindows()
{
    shell::Windows().clear();
    shell::RegisterCodeBrowser();
    editor::RegisterWindows();
}
