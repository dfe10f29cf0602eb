#include "large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

void AdviseLargePages(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (begin + bytes) & ~(kLargePage - 1);
    if (data != nullptr && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // refused: ordinary pages
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace platform
