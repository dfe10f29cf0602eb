#include "window_registration.h"

#include "main_window_port.h"

void RegisterAllWindows()
{
    shell::Windows().clear();
}
