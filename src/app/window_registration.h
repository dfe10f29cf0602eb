#pragma once

// Registers every subsystem's windows and procedures with the main window's registry.
void RegisterAllWindows();
