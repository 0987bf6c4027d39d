#include "core/Session.h"

namespace kv {

SessionValues &Session()
{
    static SessionValues values;
    return values;
}

void SetStandardColours()
{
    Session().StandardColours = {QColor(200, 221, 246), QColor(255, 255, 255), QColor(255, 255, 255),
                                 QColor(212, 212, 200), QColor(227, 216, 183), QColor(255, 0, 0),
                                 QColor(0, 0, 0)};
}

} // namespace kv
