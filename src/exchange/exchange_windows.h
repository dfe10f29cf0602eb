#pragma once
// Makes the exchange dialogs reachable from the main window by their names.
namespace exchange {
void RegisterWindows();
}
