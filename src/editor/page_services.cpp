/*
 * Keeps the one PageServices that Services() hands to every caller by reference.
 */
#include "page_services.h"

namespace editor {

PageServices& Services()
{
    static PageServices services;
    return services;
}

} // namespace editor
