#pragma once
// The link to the outside data-check component: showing the registration it reports
// (checkinfodjk.xml and the message 602). Running its commands: data_check_component.h.
#include <QString>
#include <cstdint>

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

// Reads checkinfodjk.xml of the program folder into CheckInfo; shows "读取配置信息失败" on failure.
void ReadCheckInfoXml();

// The main window's handling of the message 602.
void OnCheckInfoMessage();

} // namespace ModMCD
