#pragma once
// The three settings files of the program folder: djk.ini, tjk.ini, view.ini.
#include "ui_service.h"

#include <QString>

namespace MAINBAS {

// Readers: a missing file leaves the variables as they are.
void ReadDjkIni(const QString& path);  // DbFolder, then DbFileName
void ReadTjkIni(const QString& path);  // TjkFolder, then TjkFileName
void ReadViewIni(const QString& path); // NavViewMode: the last line reading "1" or "0"

// Writers: create or overwrite the file with the current values; false when it cannot be written.
bool WriteDjkIni(const QString& path);
bool WriteTjkIni(const QString& path);
bool WriteViewIni(const QString& path);

// The settings file's path in the program folder.
QString SettingsPath(const char* fileName);

// The box that says a settings file could not be written, naming it.
ui::Notice UnwritableSettings(const QString& path);

} // namespace MAINBAS
