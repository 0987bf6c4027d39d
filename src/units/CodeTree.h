#pragma once
// Builds the code trees of the pickers: nodes keyed "a" + code with the text "code - name", attached under
// their parent whatever order the rows arrive in.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

struct CodeTreeRow
{
    QString code;
    QString name;
    QString parentCode; // empty or unknown: the row hangs under the root
};

class CodeTree
{
public:
    // Clears `tree` and adds the root (key "a0", text `rootText`) with every row below it. A row whose parent is
    // not among the rows, or whose parent chain leads back to itself, hangs under the root. Children keep the
    // order of `rows`.
    static QTreeWidgetItem *build(QTreeWidget *tree, const QString &rootText, const QList<CodeTreeRow> &rows);
    // The unit tree: root "单位" (expanded) and the units of tbldw under their upper units, summarising units
    // first and painted red; with `summaryOnly` only the summarising units (dwlx '1').
    static QTreeWidgetItem *buildUnits(QTreeWidget *tree, bool summaryOnly = false);
    // The division tree: the divisions of tblxzqh under their upper divisions, below an expanded root.
    static QTreeWidgetItem *buildDivisions(QTreeWidget *tree, const QString &rootText);

    // The upper division of a division code among `known` codes: a county's city, else its province; a
    // province, or a division whose upper ones are unknown, has none ("").
    static QString parentDivision(const QString &code, const QSet<QString> &known);
    static QString keyOf(const QTreeWidgetItem *item);  // "a" + code
    static QString codeOf(const QTreeWidgetItem *item); // the key without its leading "a"
    // The first node (depth first, root included) whose code equals `code`, or nullptr.
    static QTreeWidgetItem *find(QTreeWidget *tree, const QString &code);
    // Every node depth first, root first.
    static QList<QTreeWidgetItem *> allItems(QTreeWidget *tree);
};

} // namespace kv
