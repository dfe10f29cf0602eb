// The XML exchange library. It reads and writes registrations of a database file in an XML format of
// its own: each table's rows with every value typed, so Null stays apart from the empty text, doubles
// come back exactly and long texts keep their line breaks.
//
// key.sys names, per system, the key column and the tag it travels under, then the table that holds
// a registration's common row and, per first digit of the key, the table of its main row
// ("DJK;登记号;DJH;登记;1=查明;2=占用;3=停办;4=压覆"), then the tables that hold one row at most
// (";报告;坐标"); value.sys names the format and its version ("tallyport-xml;1"). Without either, a
// call fails; an import also fails without the tables.
//
// A registration travels whole and sound: its number and one-row tables as the program's own rule
// has them (registration_shape.h), every value within its column. The export refuses to write what
// the import would refuse, and both tell why through xmlrefusal. A caller may install a progress hook
// (xmlprogress) that the import calls while it reads and writes; a non-zero answer stops it.
//
// Both functions take the caller's window handle, then NUL-terminated UTF-8 texts, and last a
// one-character buffer holding "1" that is set to "0" when the call fails. The import sets "2" when
// the database holds the registration already and "3" when another connection kept the database
// locked past the wait: the file is sound in both cases. Both set "5" when the registration breaks
// its rule (xmlrefusal says how) and "6" when the caller's hook stopped the call.
//
// The entry points are here; tallyport_core.h holds what every call shares, xml_document.h the
// registration read from a file and checked, xml_transfer.h the export and the import.
#include "tallyport_core.h"
#include "xml_document.h"
#include "xml_reader.h"
#include "xml_transfer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>

#define TALLYPORT_API extern "C" __attribute__((visibility("default")))

using namespace tallyport;

namespace {

void fail(char* result)
{
    if (result)
        result[0] = '0';
}

void set(char* result, char c)
{
    if (result)
        result[0] = c;
}

// A call starts with no stop asked and no refusal kept.
void startCall()
{
    stopAsked = false;
    lastRefusal.clear();
}


// The answer of a call to the failure being handled: a refused registration ("5", its reason kept),
// a stop ("6"), anything else "0".
int failedCall(char* result)
{
    try {
        throw;
    } catch (const Refused& r) {
        lastRefusal = QStringList{r.code, r.table, r.detail, r.number}.join(u';').toUtf8();
        set(result, '5');
        return 5;
    } catch (const Stopped&) {
        set(result, '6');
        return 6;
    } catch (...) {
        fail(result);
        return 0;
    }
}

} // namespace

TALLYPORT_API int exporttoxml(intptr_t /*parent*/, const char* connection, const char* /*programFolder*/,
                              const char* /*dbKind*/, const char* system, const char* xmlPath, const char* keyPath,
                              const char* valuePath, const char* tables, const char* queryTemplate, const char* number,
                              const char* header, char* result)
{
    startCall();
    try {
        exportXml(arg(connection), arg(system), arg(xmlPath), arg(keyPath), arg(valuePath), arg(tables),
                  arg(queryTemplate), arg(number), arg(header));
        return 1;
    } catch (...) {
        return failedCall(result);
    }
}

TALLYPORT_API int xmlimport(intptr_t /*parent*/, const char* connection, const char* /*programFolder*/,
                            const char* /*dbKind*/, const char* system, const char* xmlPath, const char* keyPath,
                            const char* valuePath, const char* tables, const char* keyFields, char* result)
{
    startCall();
    try {
        importXml(arg(connection), arg(system), arg(xmlPath), arg(keyPath), arg(valuePath), arg(tables), arg(keyFields));
        return 1;
    } catch (const NumberHeld&) {
        set(result, '2');
        return 2;
    } catch (const DatabaseBusy&) {
        set(result, '3');
        return 3;
    } catch (const WriteFailed& e) {
        // Rolled back; the program names the fault from the engine's code it gets back.
        set(result, '4');
        return e.code;
    } catch (...) {
        return failedCall(result);
    }
}

// Installs the progress hook the calls beat (nullptr: none); a non-zero answer stops the call.
TALLYPORT_API void xmlprogress(int (*hook)(void*), void* context)
{
    progressHook = hook;
    progressContext = context;
}

// Why the last call of this thread refused its registration, as UTF-8 "code;table;detail;number"
// (the number last: it may hold anything, ";" too); 0 when it
// refused none or the text does not fit the buffer.
TALLYPORT_API int xmlrefusal(char* text, int size)
{
    if (!text || lastRefusal.isEmpty() || size <= lastRefusal.size())
        return 0;
    std::memcpy(text, lastRefusal.constData(), static_cast<size_t>(lastRefusal.size()));
    text[lastRefusal.size()] = '\0';
    return 1;
}

TALLYPORT_API int xmlfilekey(const char* system, const char* xmlPath, const char* keyPath, const char* valuePath,
                             const char* tables, const char* keyFields, char* key, int keySize)
{
    startCall();
    try {
        const Format format = readFormat(arg(keyPath), arg(valuePath), arg(system));
        const QStringList keyParts = arg(keyFields).split(u';');
        if (!key || keyParts.size() < 2)
            return 0;
        const QByteArray k =
            readFile(arg(xmlPath), format, arg(system), keyParts[1], tableList(arg(tables)), nullptr, true).key.toUtf8();
        if (keySize <= k.size())
            return 0;
        std::memcpy(key, k.constData(), static_cast<size_t>(k.size()));
        key[k.size()] = '\0';
        return 1;
    } catch (...) {
        return 0;
    }
}
