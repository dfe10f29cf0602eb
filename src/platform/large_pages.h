#pragma once
// Memory that a long list fills at once.
#include <cstddef>

namespace platform {

// Asks the system to back the whole 2 MB stretches of this fresh, still untouched range with large
// pages, so that filling it costs a few page faults instead of one for every 4 KB (each zeroed and
// accounted on its own). Advice only: nothing changes where the system has no such pages.
void AdviseLargePages(const void* data, size_t bytes);

} // namespace platform
