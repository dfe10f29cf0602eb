#pragma once
// The link to the outside data-check component: running its two commands, and showing the
// registration it reports (checkinfodjk.xml and the message 602).
#include "datacheck_api.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ModMCD {

// The last report read from checkinfodjk.xml.
struct CheckInfoT {
    int16_t nd = 0;
    QString djh;
    QString kqbh;
    QString ssksbh;
    QString ksbh;
    QString tablename;
    QString fieldname;
};

struct Vars {
    CheckInfoT CheckInfo;
    void reset() { *this = Vars(); }
};

extern Vars vars;

// "DataCheckComponent" in the program folder.
inline const char* kComponentName = "DataCheckComponent";

// Makes a component object; by default the library's factory, loaded by name. Tests inject theirs.
using ComponentFactory = std::function<QlDataCheck*(QlPostMessage post, void* context)>;
void SetComponentFactory(ComponentFactory factory); // empty: the library's

// Mode 1 checks the registration database, mode 2 customises the indicators; other modes do nothing.
// A library that will not load or a call that fails shows the standard error box naming the library.
void RunDataCheck(int16_t mode, const QString& systemName);

// Reads checkinfodjk.xml of the program folder into CheckInfo; shows "读取配置信息失败" on failure.
void ReadCheckInfoXml();

// The main window's handling of the message 602.
void OnCheckInfoMessage();

} // namespace ModMCD

namespace checks {
// "RunDataCheck:1", "RunDataCheck:2" and the handler of the message 602.
void RegisterDataCheckLink();
} // namespace checks
