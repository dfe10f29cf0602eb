#pragma once
// The link to the outside data-check component: showing the registration it reports
// (checkinfodjk.xml and the message 602). Running its commands: data_check_component.h.
#include <QString>
#include <cstdint>

namespace ModMCD {

// A report read from checkinfodjk.xml.
struct CheckInfoT {
    int16_t nd = 0;
    QString djh;
    QString kqbh;
    QString ssksbh;
    QString ksbh;
    QString tablename;
    QString fieldname;
};

// Reads checkinfodjk.xml of the program folder over `held`, the report held from before: each
// field read replaces its value, the others keep theirs. Shows "读取配置信息失败" on failure (the
// fields read before the failure keep their new values).
CheckInfoT ReadCheckInfoXml(CheckInfoT held);

// The main window's handling of the message 602: the report read over `CheckInfo`, the last one,
// which it updates; the open editor is moved to its registration.
void OnCheckInfoMessage(CheckInfoT& CheckInfo);

} // namespace ModMCD
