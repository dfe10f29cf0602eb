#pragma once
// What a reserve editor hands to a dialog it opens over one of its grid rows, and what the dialog
// hands back when it closes. The editor owns the current overlap key and the digest of the rows it
// read; a dialog works on its own copy and returns what changed. ReserveEditorOpen stays in
// myvbs::vars, where the grade-name lookup and the printouts read it.
#include "ui_service.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace reserves {

struct ReserveContext {
    QString CurrentRegNumber; // the registration the editor shows
    int32_t EditRowMineralCode = 0;
    int16_t EditRowStatObject = 0;
    int32_t EditRowOreType = 0; // type and grade both 0: a row without them (an average-content record)
    int16_t EditRowOreGrade = 0;
    QString EditRowCombination;
    int16_t EditRowCombinationCode = 0;
    int16_t EditRowOrderBase = 0; // the editor row's number x 100
    int16_t ReserveEditMode = 0;  // 0 own reserves, 1 overlap reserves
    QString EditRowQualityMark;   // "平均含量", "有" or empty
    QString EditRowReserveMark;   // "有" or empty
    QString DeductAreaNumber;     // the overlap editor's current key
    QString DeductClassNumber;
    QString StatsYear;
    QByteArray LoadedDigest; // the registration's rows as the editor read them (reserve_guard.h)
};

// What a quality or reserve dialog leaves for the editor that opened it.
struct ReserveOutcome {
    QString EditRowQualityMark;
    QString EditRowReserveMark;
    QByteArray LoadedDigest; // as the dialog's own writes left it
    bool RowsReread = false; // the dialog gave up its edit and showed the stored rows: the editor reloads too
};

// The outcome of a dialog that changed nothing.
inline ReserveOutcome UnchangedOutcome(const ReserveContext& context)
{
    return {context.EditRowQualityMark, context.EditRowReserveMark, context.LoadedDigest, false};
}

inline const char* kAverageMark = "平均含量";
inline const char* kHaveMark = "有";
inline const char* kPromptTitle = "提示";
inline const char* kNotNumberText = "请填写数值型数据！";

// A typed quantity as stored: Null when empty after trimming blanks; a number when it reads as one,
// a trailing full stop allowed ("12." is 12); nothing when it does not read as a number.
struct TypedNumber {
    bool ok = true;
    bool null = true;
    double value = 0;
};
TypedNumber ReadTypedNumber(const QString& text);

// The live check of a quantity box: true when its text may stand (empty, ending in ".", a number;
// a leading "-" passes too where allowMinus is set).
bool LiveNumberAccepted(const QString& text, bool allowMinus);

// Closing a dialog whose save button is enabled asks first (OK closes without saving).
bool ConfirmClose(bool unsavedEdits, const QString& question, const ui::Ask& ask);

} // namespace reserves
