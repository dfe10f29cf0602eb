#include "large_pages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

} // namespace

void AdviseLargePages(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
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

#if defined(__linux__)

void* AllocateZeroedPages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Mapped a large page longer, then cut to start on a boundary: the mapping itself may start anywhere.
    const size_t mapped = bytes + kLargePage;
    void* const raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (start > begin)
        munmap(raw, start - begin);
    const uintptr_t end = begin + mapped;
    const uintptr_t used = (start + bytes + 4095) & ~uintptr_t{4095};
    if (end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
    AdviseLargePages(reinterpret_cast<void*>(start), used - start);
    return reinterpret_cast<void*>(start);
}

void FreeZeroedPages(void* data, size_t bytes)
{
    if (data != nullptr)
        munmap(data, bytes);
}

#else

void* AllocateZeroedPages(size_t bytes) { return bytes == 0 ? nullptr : std::calloc(bytes, 1); }

void FreeZeroedPages(void* data, size_t) { std::free(data); }

#endif

} // namespace platform
