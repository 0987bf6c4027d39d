/*
 * Reads a source on a thread of its own into chunks, queuing at most m_maxChunks filled chunks
 * ahead of the reader. read() copies from the current chunk and takes the next one under the
 * mutex, and drained chunks go back through m_spare for reuse. A return of 0 from the source, or a
 * failure (negative, or an exception), sets m_ended and m_endCode. finish() stops and joins the
 * thread and must run before the source's own state is read.
 */
#include "exchange/ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace kv {

// Both limits are clamped to at least 1. The thread starts last, after every member is set.
ReadAhead::ReadAhead(Source source, qint64 chunkSize, int maxChunks)
    : m_source(std::move(source)), m_chunkSize(std::max<qint64>(chunkSize, 1)),
      m_maxChunks(size_t(std::max(maxChunks, 1)))
{
    m_thread = std::thread([this] { produce(); });
}

ReadAhead::~ReadAhead()
{
    finish();
}

void ReadAhead::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ReadAhead::produce()
{
    for (;;) {
        std::vector<char> chunk;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_full.size() < m_maxChunks; });
            if (m_stopping)
                return;
            if (!m_spare.empty()) {
                chunk = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        qint64 n = -1;
        // Any exception, such as an allocation failure in resize, ends reading as a failure.
        try {
            chunk.resize(size_t(m_chunkSize));
            n = m_source(chunk.data(), m_chunkSize);
        } catch (...) {
            n = -1; // out of memory: read as a failed source
        }
        {
            const std::lock_guard lock(m_mutex);
            if (n <= 0) {
                m_ended = true;
                m_endCode = n < 0 ? -1 : 0;
            } else {
                chunk.resize(size_t(n));
                m_full.push_back(std::move(chunk));
            }
        }
        m_changed.notify_all();
        if (n <= 0)
            return;
    }
}

bool ReadAhead::nextChunk()
{
    std::unique_lock lock(m_mutex);
    // Only chunks that hold storage are recycled, so the producer can reuse their buffers.
    if (m_current.capacity() > 0)
        m_spare.push_back(std::move(m_current));
    m_current = {};
    m_at = 0;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_full.empty() || m_ended || m_stopping; });
    if (m_full.empty()) {
        // A stop before the producer reached the end counts as a failure, since the rest was never
        // read.
        if (!m_ended) // finished before the end: the rest is not read
            m_endCode = -1, m_ended = true;
        return false;
    }
    m_current = std::move(m_full.front());
    m_full.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

qint64 ReadAhead::read(char *buffer, qint64 size)
{
    if (size <= 0)
        return 0;
    if (m_at >= m_current.size() && !nextChunk()) {
        const std::lock_guard lock(m_mutex);
        // Records whether this reader itself met the failure, as opposed to the producer finding
        // it after the reading stopped.
        m_failedAtReader = m_endCode < 0;
        return m_endCode;
    }
    const size_t n = std::min(size_t(size), m_current.size() - m_at);
    std::memcpy(buffer, m_current.data() + m_at, n);
    m_at += n;
    return qint64(n);
}

} // namespace kv
