/*
 * Keeps one process-wide set of session values, created on first use, and fills its standard
 * colour list.
 */
#include "core/Session.h"

namespace kv {

SessionValues &Session()
{
    static SessionValues values;
    return values;
}

void SetStandardColours()
{
    Session().StandardColours = {0xC8DDF6, 0xFFFFFF, 0xFFFFFF, 0xD4D4C8, 0xE3D8B7, 0xFF0000, 0x000000};
}

} // namespace kv
