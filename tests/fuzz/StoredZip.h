// A ZIP archive of uncompressed members with correct checksums, built in memory.
#pragma once

#include <QByteArray>
#include <QList>

struct StoredZipMember
{
    QByteArray name;
    QByteArray data;
};

QByteArray StoredZip(const QList<StoredZipMember> &members);
