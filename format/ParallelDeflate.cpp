#include "format/ParallelDeflate.h"

#include "format/PackageFormat.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#include <zlib.h>

namespace ff::package {

namespace {

struct Block {
    std::vector<uint8_t> input; // dictionary, then the block's own bytes
    size_t dictionary = 0;
    bool last = false;
    std::vector<uint8_t> output;
    uLong adler = 0;
    bool done = false;
    bool failed = false;
};

// Raw deflate of one block with the format's level, window and memory level.
void compressBlock(Block& b)
{
    z_stream z{};
    if (deflateInit2(&z, kZlibLevel, Z_DEFLATED, -kZlibWindowBits, kZlibMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        b.failed = true;
        return;
    }
    const uint8_t* data = b.input.data() + b.dictionary;
    const size_t size = b.input.size() - b.dictionary;
    if (b.dictionary > 0 && deflateSetDictionary(&z, b.input.data(), uInt(b.dictionary)) != Z_OK)
        b.failed = true;
    b.adler = adler32(adler32(0, nullptr, 0), data, uInt(size));
    // Room for the worst case plus the sync flush's empty stored block.
    b.output.resize(deflateBound(&z, uLong(size)) + 16);
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = uInt(size);
    z.next_out = b.output.data();
    z.avail_out = uInt(b.output.size());
    const int flush = b.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    while (!b.failed) {
        rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) {
            b.failed = true;
            break;
        }
        if (b.last ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))
            break;
        // Out of room (never expected with deflateBound): grow and go on.
        const size_t used = b.output.size() - z.avail_out;
        b.output.resize(b.output.size() * 2);
        z.next_out = b.output.data() + used;
        z.avail_out = uInt(b.output.size() - used);
    }
    b.output.resize(b.output.size() - z.avail_out);
    deflateEnd(&z);
    b.input.clear();
    b.input.shrink_to_fit();
}

// Worker threads that compress blocks in any order; the caller collects them in order.
class Pool {
public:
    explicit Pool(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ~Pool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    void submit(Block* b)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(b);
        }
        m_wake.notify_one();
    }
    void wait(Block* b)
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [b] { return b->done; });
    }

private:
    void run()
    {
        for (;;) {
            Block* b = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                b = m_queue.front();
                m_queue.pop_front();
            }
            compressBlock(*b);
            {
                std::lock_guard lock(m_mutex);
                b->done = true;
            }
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::deque<Block*> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

// Cuts the stream into output pieces of a fixed size; progress follows each full piece.
class Output {
public:
    Output(const ParallelDeflateIo& io, int64_t piece) : m_io(io), m_buf(size_t(piece)) {}
    void put(const uint8_t* data, size_t n, int64_t consumed)
    {
        while (n > 0) {
            const size_t take = std::min(n, m_buf.size() - m_used);
            std::copy_n(data, take, m_buf.data() + m_used);
            m_used += take;
            data += take;
            n -= take;
            if (m_used == m_buf.size()) {
                m_io.write(m_buf.data(), int64_t(m_used));
                m_used = 0;
                if (m_io.progress)
                    m_io.progress(consumed);
            }
        }
    }
    // The last, partial piece reports nothing.
    void finish()
    {
        if (m_used > 0)
            m_io.write(m_buf.data(), int64_t(m_used));
        m_used = 0;
    }

private:
    const ParallelDeflateIo& m_io;
    std::vector<uint8_t> m_buf;
    size_t m_used = 0;
};

} // namespace

bool ParallelDeflate(int64_t total, int64_t blockOut, const ParallelDeflateIo& io, int threads)
{
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Blocks in flight: enough to keep every core busy while the oldest is written.
    const size_t window = size_t(threads) * 2 + 2;
    std::deque<Block> blocks; // in input order; the front is the next to write
    Pool pool(threads);
    Output out(io, blockOut);

    // The zlib header for the format's level and window (as deflateInit2 writes it).
    const uint8_t header[2] = {0x78, 0x9C};
    static_assert(kZlibLevel == 6 && kZlibWindowBits == 15, "header bytes follow the format's level and window");
    uLong adler = adler32(0, nullptr, 0);
    int64_t readSoFar = 0, written = 0;
    std::vector<uint8_t> previousTail;
    bool headerDone = false;

    auto readNext = [&] {
        Block& b = blocks.emplace_back();
        const int64_t n = std::min(kParallelBlock, total - readSoFar);
        b.dictionary = previousTail.size();
        b.input.resize(b.dictionary + size_t(n));
        std::copy(previousTail.begin(), previousTail.end(), b.input.begin());
        if (io.read(b.input.data() + b.dictionary, n) != n)
            throw std::runtime_error("short read");
        readSoFar += n;
        b.last = readSoFar == total;
        const size_t keep = size_t(std::min<int64_t>(n, kParallelDictionary));
        previousTail.assign(b.input.end() - keep, b.input.end());
        pool.submit(&b);
    };

    while (written < total) {
        if (io.cancelled && io.cancelled())
            return false; // the pool's destructor waits for the blocks in flight
        while (blocks.size() < window && readSoFar < total)
            readNext();
        Block& b = blocks.front();
        pool.wait(&b);
        if (b.failed)
            throw std::runtime_error("Compression error");
        if (!headerDone) {
            out.put(header, 2, written);
            headerDone = true;
        }
        const int64_t blockSize = std::min(kParallelBlock, total - written);
        adler = adler32_combine(adler, b.adler, z_off_t(blockSize));
        written += blockSize;
        out.put(b.output.data(), b.output.size(), written);
        blocks.pop_front();
    }
    const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
    out.put(trailer, 4, written);
    out.finish();
    return true;
}

} // namespace ff::package
