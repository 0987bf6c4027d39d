#pragma once
// Drives a window as a user would, by the objectNames of its controls. Every step returns false and keeps a
// description when a control is missing, has another type or cannot be used, so that a test fails cleanly with
// that description instead of crashing on a null pointer:
//
//     WindowDriver d(&window);
//     DRIVE(d, fill(QStringLiteral("TXTXMMC"), QStringLiteral("甲")));
//     DRIVE(d, click(QStringLiteral("CMDBC")));
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

namespace kv::test {

class WindowDriver
{
public:
    // Where the entry windows keep a node's key values.
    static constexpr int DefaultKeyRole = Qt::UserRole + 64;

    explicit WindowDriver(QWidget *window) : m_window(window) {}

    const QString &failure() const { return m_failure; }

    // The child named `name` of type T.
    template <typename T> bool find(const QString &name, T **found)
    {
        *found = nullptr;
        auto *widget = m_window ? m_window->findChild<QWidget *>(name) : nullptr;
        if (!widget)
            return fail(QStringLiteral("no control named %1").arg(name));
        *found = qobject_cast<T *>(widget);
        if (!*found)
            return fail(QStringLiteral("%1 is a %2, not a %3")
                            .arg(name, QLatin1String(widget->metaObject()->className()),
                                 QLatin1String(T::staticMetaObject.className())));
        return true;
    }

    // Replaces the text of a line edit or an editable combo box.
    bool fill(const QString &name, const QString &text)
    {
        QWidget *widget = nullptr;
        if (!find(name, &widget))
            return false;
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            line->setText(text);
            return true;
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable()) {
            combo->setEditText(text);
            return true;
        }
        return fail(QStringLiteral("%1 takes no text").arg(name));
    }

    // Fills the fields in order; a missing value leaves its field empty.
    bool fill(const QStringList &names, const QStringList &texts)
    {
        for (int i = 0; i < names.size(); ++i) {
            if (!fill(names.at(i), texts.value(i)))
                return false;
        }
        return true;
    }

    bool text(const QString &name, QString *text)
    {
        QWidget *widget = nullptr;
        if (!find(name, &widget))
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            *text = combo->currentText();
        else
            *text = widget->property("text").toString();
        return true;
    }

    bool isEnabled(const QString &name, bool *enabled)
    {
        QWidget *widget = nullptr;
        if (!find(name, &widget))
            return false;
        *enabled = widget->isEnabled();
        return true;
    }

    // Clicks an enabled button; a disabled one fails the step, as a user could not click it.
    bool click(const QString &name)
    {
        QAbstractButton *button = nullptr;
        if (!find(name, &button))
            return false;
        if (!button->isEnabled())
            return fail(QStringLiteral("%1 is disabled").arg(name));
        button->click();
        QApplication::processEvents();
        return true;
    }

    // Sends a key stroke to a control and lets the window handle what it started.
    bool press(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *widget = nullptr;
        if (!find(name, &widget))
            return false;
        QTest::keyClick(widget, key, modifiers);
        QApplication::processEvents();
        return true;
    }

    // Makes the tree node whose key values are `key` current, as the mouse or the keyboard would.
    bool selectNode(const QString &treeName, const QVariantList &key, int role = DefaultKeyRole)
    {
        QTreeWidget *tree = nullptr;
        QTreeWidgetItem *node = nullptr;
        if (!find(treeName, &tree) || !findNode(tree, key, role, &node))
            return false;
        tree->setCurrentItem(node);
        QApplication::processEvents();
        return true;
    }

    // Clicks the node with the mouse (the window must be shown).
    bool clickNode(const QString &treeName, const QVariantList &key, int role = DefaultKeyRole)
    {
        QTreeWidget *tree = nullptr;
        QTreeWidgetItem *node = nullptr;
        if (!find(treeName, &tree) || !findNode(tree, key, role, &node))
            return false;
        if (!tree->isVisible())
            return fail(QStringLiteral("%1 is not shown").arg(treeName));
        tree->scrollToItem(node);
        const QPoint centre = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
        return true;
    }

    // The key values of the current node (empty for a node without a key).
    bool currentNodeKey(const QString &treeName, QVariantList *key, int role = DefaultKeyRole)
    {
        QTreeWidget *tree = nullptr;
        if (!find(treeName, &tree))
            return false;
        *key = tree->currentItem() ? tree->currentItem()->data(0, role).toList() : QVariantList();
        return true;
    }

    bool findNode(QTreeWidget *tree, const QVariantList &key, int role, QTreeWidgetItem **node)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (sameKey((*it)->data(0, role).toList(), key)) {
                *node = *it;
                return true;
            }
        }
        return fail(QStringLiteral("no node with the key %1").arg(keyText(key)));
    }

private:
    static bool sameKey(const QVariantList &a, const QVariantList &b)
    {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a.at(i).toString() != b.at(i).toString())
                return false;
        }
        return true;
    }

    static QString keyText(const QVariantList &key)
    {
        QStringList parts;
        for (const QVariant &value : key)
            parts << value.toString();
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    bool fail(const QString &what)
    {
        m_failure = what;
        return false;
    }

    QWidget *m_window;
    QString m_failure;
};

} // namespace kv::test

// Runs one driver step; a failing step fails the test function with the driver's description.
#define DRIVE(driver, step) QVERIFY2((driver).step, qPrintable((driver).failure()))
