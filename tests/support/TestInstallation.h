#pragma once
// A fresh installation in a temporary folder for one test, made from the repository's data folder.
#include "core/Interaction.h"

#include <QStringList>
#include <QTemporaryDir>

namespace kv::test {

class TestInstallation
{
public:
    // Creates the installation with the given report years (the last one current); with `open`, sets it as the
    // program's home and opens both connections. Check ok() (QVERIFY) before use.
    explicit TestInstallation(const QStringList &years = {QStringLiteral("2008"), QStringLiteral("2009")},
                              bool open = true);
    ~TestInstallation();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString home() const { return m_dir.path(); }
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// Runs statements on the main (or survey) connection; QFAIL-style helpers return false with the error printed.
bool Exec(const QString &sql, const QVariantList &values = {}, bool survey = false);

} // namespace kv::test
