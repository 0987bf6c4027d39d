// The read-ahead thread hands over what its source gives, in order, ends as the source ends or fails, reads only
// a bounded number of chunks ahead, and is stopped and joined when its reader gives up early.
#include "exchange/ReadAhead.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <limits>

using namespace kv;

namespace {

char patternAt(qint64 i)
{
    return char((i * 7 + 3) % 251);
}

// `total` bytes of the pattern in pieces of at most `piece`, then 0; -1 instead once `failAt` bytes were given.
struct PatternSource
{
    qint64 total = 0;
    qint64 piece = 0;
    qint64 failAt = -1;
    qint64 given = 0;
    std::atomic<int> calls = 0;

    qint64 operator()(char *buffer, qint64 size)
    {
        ++calls;
        if (failAt >= 0 && given >= failAt)
            return -1;
        const qint64 limit = failAt >= 0 ? failAt : total;
        const qint64 n = std::min({size, piece, limit - given});
        for (qint64 i = 0; i < n; ++i)
            buffer[i] = patternAt(given + i);
        given += n;
        return n;
    }
};

} // namespace

class TestReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void handsOverTheSource_data();
    void handsOverTheSource();
    void readerStoppingEarly();
};

void TestReadAhead::handsOverTheSource_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("piece");   // the most the source gives at a call
    QTest::addColumn<qint64>("failAt");  // -1: the source ends without failing
    QTest::addColumn<qint64>("request"); // the most the reader asks for at a call
    QTest::newRow("empty source") << qint64(0) << qint64(100) << qint64(-1) << qint64(64);
    QTest::newRow("reads larger than chunks") << qint64(100000) << qint64(4096) << qint64(-1) << qint64(10000);
    QTest::newRow("reads smaller than chunks") << qint64(100000) << qint64(1000) << qint64(-1) << qint64(37);
    QTest::newRow("fails at once") << qint64(100000) << qint64(1000) << qint64(0) << qint64(512);
    QTest::newRow("fails after many chunks") << qint64(100000) << qint64(999) << qint64(54321) << qint64(777);
}

void TestReadAhead::handsOverTheSource()
{
    QFETCH(qint64, total);
    QFETCH(qint64, piece);
    QFETCH(qint64, failAt);
    QFETCH(qint64, request);
    PatternSource source{total, piece, failAt};
    ReadAhead ahead([&source](char *buffer, qint64 size) { return source(buffer, size); }, 1024, 3);
    QByteArray got;
    std::vector<char> buffer(size_t(request), 0);
    qint64 n = 0;
    while ((n = ahead.read(buffer.data(), request)) > 0)
        got.append(buffer.data(), qsizetype(n));
    const qint64 expectedBytes = failAt >= 0 ? failAt : total;
    QCOMPARE(got.size(), expectedBytes);
    for (qint64 i = 0; i < got.size(); ++i)
        QCOMPARE(got.at(i), patternAt(i));
    const qint64 end = failAt >= 0 ? -1 : 0;
    QCOMPARE(n, end);
    QCOMPARE(ahead.read(buffer.data(), request), end); // the end stays
    QCOMPARE(ahead.failedAtReader(), failAt >= 0);
}

void TestReadAhead::readerStoppingEarly()
{
    PatternSource endless{std::numeric_limits<qint64>::max(), 1000};
    {
        ReadAhead ahead([&endless](char *buffer, qint64 size) { return endless(buffer, size); }, 1000, 2);
        char buffer[1500];
        QCOMPARE(ahead.read(buffer, sizeof buffer), qint64(1000));
        QCOMPARE(ahead.read(buffer, sizeof buffer), qint64(1000));
        QTRY_COMPARE(endless.calls.load(), 4); // two read, two waiting: then the thread waits for room
        QTest::qWait(50);
        QCOMPARE(endless.calls.load(), 4);
        QVERIFY(!ahead.failedAtReader());
    } // stopped and joined here, although the source never ends
    QCOMPARE(endless.calls.load(), 4);
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_read_ahead.moc"
