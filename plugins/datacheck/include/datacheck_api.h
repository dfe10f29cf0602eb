/* The calls between Quenlow and its data-check component (a shared library loaded by name).
   Texts are UTF-8. Every call answers 0 on success, else an error number with its text in `error`.
   The component's entries are reached through the table its factory returns, never by name. The
   factory's form and the table's first two fields stay the same in every version, so a host can
   refuse a component of another version before it calls any entry. */
#ifndef QL_DATACHECK_API_H
#define QL_DATACHECK_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QlDataCheckError {
    int32_t number;
    char text[512];
} QlDataCheckError;

/* The host's post service: message m to the window of a 32-bit handle. */
typedef void (*QlPostMessage)(void* context, int32_t windowHandle, int32_t message);

typedef struct QlDataCheck QlDataCheck;

/* Raised whenever an entry is added, removed or changes its form. */
#define QL_DATACHECK_VERSION 2

typedef struct QlDataCheckEntries {
    uint32_t version; /* QL_DATACHECK_VERSION of the component's build */
    uint32_t size;    /* sizeof(QlDataCheckEntries) of the component's build */
    /* Checks the database named by the connection text and lists its findings until its window
       closes; choosing a finding writes checkinfodjk.xml into the program folder and posts 602. */
    int32_t (*CheckData)(QlDataCheck* self, int32_t arg1, int32_t arg2, const char* systemName,
                         const char* connectionText, const char* text5, const char* text6,
                         const char* programFolder, const char* provincePrefix, int32_t* windowHandle,
                         QlDataCheckError* error);
    /* Lets the user switch indicators on and off; they are kept in the program folder. */
    int32_t (*CustomizeIndicators)(QlDataCheck* self, int32_t arg1, int32_t arg2, const char* systemName,
                                   const char* programFolder, QlDataCheckError* error);
    void (*Release)(QlDataCheck* self);
} QlDataCheckEntries;

struct QlDataCheck {
    const QlDataCheckEntries* entries;
};

/* The exported factory. */
#define QL_DATACHECK_FACTORY "ql_create_data_check"
typedef QlDataCheck* (*QlCreateDataCheck)(QlPostMessage post, void* postContext);

#ifdef __cplusplus
}
#endif

#endif
