#pragma once
// Correction of a few attributes of one declared project: name, kind (rescue or protection), the short work
// content and the provincially approved central funds.
#include <QString>

namespace kv {

struct ProjectRef
{
    QString unitCode;
    QString flag; // qjbh: "0" rescue, "1" protection
    qint64 serial = 0;
};

struct ProjectAttributes
{
    bool found = false;
    QString name;
    QString flag;
    QString summary;          // qjgznrjj
    QString amount;           // sjhdzyjf as shown ("" when NULL)
    qint64 workContentId = 0; // qjgznr
};

ProjectAttributes ReadProjectAttributes(const QString &year, const ProjectRef &project);

struct AttributeChange
{
    QString name;
    QString flag;
    QString summary;
    QString amount; // as typed; empty: no amount
};

// Checks and writes the change; returns an empty text on success, otherwise the message to show (a refused
// change writes nothing). `focus` names the control of a refused field.
QString ApplyProjectAttributes(const QString &year, const ProjectRef &project, const AttributeChange &change,
                               QString *focus = nullptr);

} // namespace kv
