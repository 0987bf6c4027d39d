#pragma once
// The units whose rows a unit's package carries, as conditions on dwbm: the unit itself, or for an X unit the
// units one and then two levels below it (its own rows stay at home). The writer, the merger and the upload
// checks share them, so that a receiver deletes exactly the units a package was written for.
#include <QList>
#include <QString>
#include <QVariantList>

namespace kv {

struct UnitCondition
{
    QString sql; // "dwbm = ?" or "dwbm in (...)"
    QVariantList values;
};

class UnitScope
{
public:
    static QList<UnitCondition> conditions(const QString &unitCode);
};

} // namespace kv
