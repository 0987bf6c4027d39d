#pragma once
// Reads a source on a thread of its own, a bounded number of chunks ahead of its reader, so that producing the
// bytes (decompressing a package member) overlaps with using them. The thread is the source's only user while
// it runs; it is stopped and joined by finish() or the destructor, whichever comes first, also when the reader
// gives up before the end.
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {

class ReadAhead
{
public:
    // Fills a buffer with up to `size` bytes: the count read, 0 at the end, -1 on an error.
    using Source = std::function<qint64(char *buffer, qint64 size)>;

    explicit ReadAhead(Source source, qint64 chunkSize = 256 * 1024, int maxChunks = 4);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // As the source would answer, in the same order: the bytes, then 0 at the end or -1 where it failed.
    qint64 read(char *buffer, qint64 size);
    // Stops the thread and waits for it; afterwards the source may be looked at again.
    void finish();
    // True once read() has answered -1: the reader got as far as the source's failure (the thread may have met
    // it earlier, while the reader stopped for reasons of its own).
    bool failedAtReader() const { return m_failedAtReader; }

private:
    void produce();
    bool nextChunk(); // false at the source's end or error (m_endCode)

    Source m_source;
    const qint64 m_chunkSize;
    const size_t m_maxChunks;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_full;   // read, waiting for the reader
    std::vector<std::vector<char>> m_spare; // handed back by the reader, refilled by the thread
    bool m_stopping = false;
    bool m_ended = false;
    qint64 m_endCode = 0;

    std::vector<char> m_current; // the reader's chunk
    size_t m_at = 0;
    bool m_failedAtReader = false;
    std::thread m_thread;
};

} // namespace kv
