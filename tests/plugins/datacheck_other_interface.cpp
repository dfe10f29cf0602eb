// A data-check component built for another interface than the program's, for the program's refusal:
// QL_OTHER_SHAPE 1 a newer version, 2 a larger table of the same version, 3 the table of the first
// build, which had no version and no size. Every entry counts its calls.
#include "datacheck_api.h"

#define QL_EXPORT extern "C" __attribute__((visibility("default")))

// Defined inside the linkage block: an initialised object declared extern is a definition that
// the compiler warns about.
extern "C" {
__attribute__((visibility("default"))) int ql_test_entry_calls = 0;
}

namespace {

int32_t CheckData(QlDataCheck*, int32_t, int32_t, const char*, const char*, const char*, const char*, const char*,
                  const char*, int32_t*, QlDataCheckError*)
{
    ++ql_test_entry_calls;
    return 0;
}
int32_t CustomizeIndicators(QlDataCheck*, int32_t, int32_t, const char*, const char*, QlDataCheckError*)
{
    ++ql_test_entry_calls;
    return 0;
}
void Release(QlDataCheck*) { ++ql_test_entry_calls; }

#if QL_OTHER_SHAPE == 1
const QlDataCheckEntries kEntries = {QL_DATACHECK_VERSION + 1, sizeof(QlDataCheckEntries), &CheckData,
                                     &CustomizeIndicators, &Release};
const void* const kTable = &kEntries;
#elif QL_OTHER_SHAPE == 2
struct Larger {
    QlDataCheckEntries entries;
    void (*More)(QlDataCheck*);
};
const Larger kEntries = {{QL_DATACHECK_VERSION, sizeof(Larger), &CheckData, &CustomizeIndicators, &Release}, &Release};
const void* const kTable = &kEntries;
#else
struct Unversioned {
    decltype(&CheckData) check;
    decltype(&CustomizeIndicators) customize;
    decltype(&Release) release;
};
const Unversioned kEntries = {&CheckData, &CustomizeIndicators, &Release};
const void* const kTable = &kEntries;
#endif

QlDataCheck g_component{static_cast<const QlDataCheckEntries*>(kTable)};

} // namespace

QL_EXPORT QlDataCheck* ql_create_data_check(QlPostMessage, void*) { return &g_component; }
