/*
 * Builds QTreeWidget hierarchies from flat code, name and parent rows, and finds nodes again by
 * the code stored in each item. build creates every item first and links them in a second pass, so
 * the order of the rows does not matter. buildUnits and buildDivisions read tbldw and tblxzqh into
 * rows and hand them to build. Each item carries "a" plus its code under KeyRole; keyOf, codeOf
 * and find read it back. allItems gives the depth-first order that find and the pickers walk.
 */
#include "units/CodeTree.h"

#include "core/Database.h"
#include "core/Helpers.h"

#include <QBrush>
#include <QSet>
#include <QTreeWidget>

namespace kv {

namespace {

constexpr int KeyRole = Qt::UserRole;

QTreeWidgetItem *makeItem(const QString &code, const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    // codeOf strips the "a" prefix again. The root made by build gets the key "a0", so
    // codeOf(root) is "0".
    item->setData(0, KeyRole, QStringLiteral("a") + code);
    return item;
}

// True when following parents from `code` comes back to `code` (a broken hierarchy).
bool leadsToCycle(const QString &code, const QHash<QString, QString> &parentOf)
{
    QSet<QString> seen;
    // The walk also ends at a code that has no row or at a node already seen. So a loop that does
    // not pass through `code` returns false instead of spinning forever.
    QString current = parentOf.value(code);
    while (!current.isEmpty() && parentOf.contains(current) && !seen.contains(current)) {
        if (current == code)
            return true;
        seen.insert(current);
        current = parentOf.value(current);
    }
    return false;
}

} // namespace

QTreeWidgetItem *CodeTree::build(QTreeWidget *tree, const QString &rootText, const QList<CodeTreeRow> &rows)
{
    tree->clear();
    QTreeWidgetItem *root = makeItem(QStringLiteral("0"), rootText);
    tree->addTopLevelItem(root);

    // Every node first, then every link: a child read before its parent still finds it.
    QHash<QString, QTreeWidgetItem *> items;
    QHash<QString, QString> parentOf;
    QList<QPair<QTreeWidgetItem *, QString>> ordered;
    for (const CodeTreeRow &row : rows) {
        // The first row with a given code wins; later duplicates are dropped together with their
        // name and parent.
        if (items.contains(row.code))
            continue; // a code appears once
        QTreeWidgetItem *item = makeItem(row.code, row.code + QStringLiteral(" - ") + row.name);
        items.insert(row.code, item);
        parentOf.insert(row.code, row.parentCode);
        ordered.append({item, row.code});
    }
    for (const auto &[item, code] : ordered) {
        // An empty or unknown parent code finds no item and falls back to the root, and so does a
        // row that names itself as its parent.
        QTreeWidgetItem *parent = items.value(parentOf.value(code), nullptr);
        if (!parent || parent == item || leadsToCycle(code, parentOf))
            parent = root;
        parent->addChild(item);
    }
    // Nodes caught in a cycle attached each other; hang such groups under the root.
    for (const auto &[item, code] : ordered) {
        // Any item that the linking pass left without a parent is put under the root, so every
        // built item ends up in the tree.
        if (!item->parent() && item != root)
            root->addChild(item);
    }
    return root;
}

QString CodeTree::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString CodeTree::codeOf(const QTreeWidgetItem *item)
{
    return keyOf(item).mid(1);
}

QList<QTreeWidgetItem *> CodeTree::allItems(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    QList<QTreeWidgetItem *> stack;
    // Top-level items and children are both pushed in reverse, so popping from the end gives a
    // preorder in display order: root, its first child, that child's children, then the next
    // sibling.
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        stack.append(tree->topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        out.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.append(item->child(i));
    }
    return out;
}

QTreeWidgetItem *CodeTree::find(QTreeWidget *tree, const QString &code)
{
    for (QTreeWidgetItem *item : allItems(tree)) {
        // Codes are compared, not keys, and each call walks the whole tree; the root matches "0".
        if (codeOf(item) == code)
            return item;
    }
    return nullptr;
}

QTreeWidgetItem *CodeTree::buildUnits(QTreeWidget *tree, bool summaryOnly)
{
    // build keeps row order, so without summaryOnly the children appear with the higher dwlx rows
    // first and, within each kind, by dwbm.
    const QString sql = summaryOnly
                            ? QStringLiteral("select dwbm, dwmc, sjdwbm from tbldw where dwlx='1' order by dwbm")
                            : QStringLiteral("select dwbm, dwmc, sjdwbm from tbldw order by dwlx desc, dwbm asc");
    QList<CodeTreeRow> rows;
    Recordset rs;
    if (OpenRecordset(rs, sql)) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("dwbm")).trimmed();
            if (code.isEmpty())
                continue;
            QString upper = rs.text(QStringLiteral("sjdwbm")).trimmed();
            // An upper code of "0" is cleared, so that unit hangs under the root just as a unit
            // with an unknown parent does.
            if (upper == QLatin1String("0"))
                upper.clear();
            rows.append({code, rs.text(QStringLiteral("dwmc")), upper});
        }
    }
    QTreeWidgetItem *root = build(tree, QStringLiteral("单位"), rows);
    root->setExpanded(true);
    for (QTreeWidgetItem *item : allItems(tree)) {
        // The root is skipped because its code "0" is not a unit.
        if (item != root && IsXUnit(codeOf(item)))
            item->setForeground(0, QBrush(QColor(255, 0, 0)));
    }
    return root;
}

QTreeWidgetItem *CodeTree::buildDivisions(QTreeWidget *tree, const QString &rootText)
{
    QList<CodeTreeRow> rows;
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select xzqhbm, xzqhmc from tblxzqh order by xzqhbm"))) {
        QSet<QString> known;
        // A first pass collects every code, so parentDivision can test each candidate parent
        // against the full set, whatever order the rows come in.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            known.insert(rs.text(QStringLiteral("xzqhbm")).trimmed());
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("xzqhbm")).trimmed();
            if (!code.isEmpty())
                rows.append({code, rs.text(QStringLiteral("xzqhmc")), parentDivision(code, known)});
        }
    }
    QTreeWidgetItem *root = build(tree, rootText, rows);
    root->setExpanded(true);
    return root;
}

QString CodeTree::parentDivision(const QString &code, const QSet<QString> &known)
{
    // Example: "110105" tries "110100" and then "110000"; "110100" ends in "00" and only tries
    // "110000"; "110000" has no parent. A candidate missing from `known` is skipped, so a county
    // whose city is absent hangs under its province.
    if (code.endsWith(QLatin1String("0000")))
        return {};
    QStringList candidates;
    if (!code.endsWith(QLatin1String("00")))
        candidates << code.left(4) + QStringLiteral("00");
    candidates << code.left(2) + QStringLiteral("0000");
    for (const QString &candidate : candidates) {
        if (candidate != code && known.contains(candidate))
            return candidate;
    }
    return {};
}

} // namespace kv
