#pragma once
// Installs the coordinate functions the registration editor calls through its page services.

namespace coords {

void RegisterServices();

} // namespace coords
