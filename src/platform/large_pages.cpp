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

namespace {

// Whole large pages: the last one too is filled a large page at a time.
size_t WholeLargePages(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

} // namespace

void* AllocateZeroedPages(size_t bytes)
{
    if (bytes < kLargePage) // a short list's table: from the heap, as before
        return bytes == 0 ? nullptr : std::calloc(bytes, 1);
    // Mapped a large page longer, then cut to start on a boundary: the mapping itself may start anywhere.
    const size_t whole = WholeLargePages(bytes);
    const size_t mapped = whole + kLargePage;
    void* const raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (start > begin)
        munmap(raw, start - begin);
    const uintptr_t end = begin + mapped;
    if (end > start + whole)
        munmap(reinterpret_cast<void*>(start + whole), end - (start + whole));
    AdviseLargePages(reinterpret_cast<void*>(start), whole);
    return reinterpret_cast<void*>(start);
}

void FreeZeroedPages(void* data, size_t bytes)
{
    if (bytes < kLargePage)
        std::free(data);
    else if (data != nullptr)
        munmap(data, WholeLargePages(bytes));
}

#else

void* AllocateZeroedPages(size_t bytes) { return bytes == 0 ? nullptr : std::calloc(bytes, 1); }

void FreeZeroedPages(void* data, size_t) { std::free(data); }

#endif

} // namespace platform
