#pragma once
// Memory that a long list fills at once.
#include <cstddef>
#include <memory>
#include <new>

namespace platform {

// Asks the system to back the whole 2 MB stretches of this fresh, still untouched range with large
// pages, so that filling it costs a few page faults instead of one for every 4 KB (each zeroed and
// accounted on its own). Advice only: nothing changes where the system has no such pages.
void AdviseLargePages(const void* data, size_t bytes);

// Zeroed memory of `bytes` for a table or an array that a long list fills: from 2 MB on, fresh from
// the system in whole large pages from a 2 MB boundary on, advised as above, so that filling it
// faults once per 2 MB instead of once per 4 KB; less comes from the heap. Null when there is no
// memory. Given back with FreeZeroedPages and the same size.
void* AllocateZeroedPages(size_t bytes);
void FreeZeroedPages(void* data, size_t bytes);

// For the arrays of a long list: room of 2 MB or more comes from AllocateZeroedPages, so that a
// first build fills it a large page at a time from its first byte to its last; less from the heap.
template <typename T>
struct LargePagesAllocator {
    using value_type = T;
    static constexpr size_t kFromPages = size_t{2} << 20;

    LargePagesAllocator() = default;
    template <typename U>
    LargePagesAllocator(const LargePagesAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kFromPages)
            return std::allocator<T>().allocate(n);
        void* const p = AllocateZeroedPages(bytes);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n * sizeof(T) < kFromPages)
            std::allocator<T>().deallocate(p, n);
        else
            FreeZeroedPages(p, n * sizeof(T));
    }
    template <typename U>
    bool operator==(const LargePagesAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace platform
