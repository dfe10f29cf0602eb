#pragma once
// Program-wide variables, one struct per module, each with reset() for tests.
#include "db.h"
#include "errors.h"

#include <QString>
#include <array>
#include <cstdint>

class QWidget;

namespace myvbs {

struct SysConfigT {
    QString DbFolder;   // folder of the registration database, without a trailing separator
    QString DbFileName; // its file name
    int32_t ProvinceCode = 0;
};

struct TjkConfigT {
    QString TjkFolder; // both empty: no statistics database
    QString TjkFileName;
};

struct ViewConfigT {
    QString NavViewMode; // "1" names, "0" numbers, empty as "1"
};

struct MapOptionsT {
    bool Fill = false;
    bool ShowAll = false;
    bool ShowCorners = false;
    bool ShowLabels = false;
    bool OnlyMineralRight = false;
    bool OnlyReserves = false;
};

// Longitude and latitude extent of a coordinate grid's points.
struct CoordExtent {
    double LonFrom = 0;
    double LonTo = 0;
    double LatFrom = 0;
    double LatTo = 0;
};

struct Vars {
    QString HelpFilePath;
    uint8_t ActiveEditorSlot = 0;
    SysConfigT SysConfig;
    TjkConfigT TjkConfig;
    ViewConfigT ViewConfig;
    MapOptionsT MapOptions;
    bool ReserveEditorOpen = false; // set by the reserve editors while they are open
    QWidget* MainHwnd = nullptr;      // the main window, once loaded
    QWidget* XmlParentHwnd = nullptr; // parent window of the XML library's calls
    QString RunOnlyDbPath;            // the main window's tag: a registration database connected for this run only

    void reset() { *this = Vars(); }
};

extern Vars vars;

// The registration database's path: DbFolder, the separator and DbFileName.
QString RegistrationDbPath();
// The backup of the registration database written before each database import, in the program folder.
QString RegistrationBackupPath();

// The folder the exports propose, "导出数据" in the program folder; part of the program folder,
// which the build and every start make when it is missing.
QString ExportFolder();
// Makes the export folder when it is missing; false when it cannot be made.
bool MakeExportFolder();

} // namespace myvbs

namespace MAINBAS {

struct Vars {
    db::ConnectionPtr AdoConn; // the shared connection to the registration database

    void reset() { *this = Vars(); }
};

extern Vars vars;

// The shared connection for the windows tied to it, which hand it to the logic they call. With no
// registration database open it throws AppError 3709 rather than leave a null to dereference.
db::Connection& SharedConnection();
// The one error of every window that needs the registration database while none is open: 3709, the
// connection cannot be used, saying which database to set up.
platform::AppError NoDatabaseOpen();

} // namespace MAINBAS
