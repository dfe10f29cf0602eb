#pragma once
// The edit lock of the editor's pages and the state of the record commands (SAVE, DEL, PRINT on the
// main window's toolbar and their items of the registration menu), which every part of the editor
// sets. Without a main window the commands' state is not kept anywhere and reads as disabled.
#include "main_window_port.h"

class NewTab;

namespace editor {

// A toolbar button of the main window by its key ("SAVE", "DEL", "PRINT").
bool ButtonEnabled(const char* key);
void SetButtonEnabled(const char* key, bool enabled);
// An item of the registration menu.
void SetMenuEnabled(shell::RegistrationMenuItem item, bool enabled);
// PRINT is offered only when a print window is there to open.
void EnablePrint();
// 批量打印 follows PRINT, and needs its own window.
void SyncBatchPrintMenu();

} // namespace editor

namespace NAVIGATE {
// Locks (1) or unlocks (2) the data controls of the pages of `tab` with SAVE and DEL; other modes do
// nothing.
void SetEditMode(NewTab& tab, int mode);
} // namespace NAVIGATE

namespace KCUTIL {
// DEL and PRINT from the selected registration node of the list of `tab`, then the menu mirror.
void UpdateRecordButtons(NewTab& tab);
// 保存, 删除 and 打印 of the main menu take the enabled state of SAVE, DEL and PRINT.
void SyncRegMenuWithToolbar();
} // namespace KCUTIL
