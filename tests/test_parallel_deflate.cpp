// Large package entries are compressed on every core; they must still read
// back as one ordinary zlib stream, through plain zlib and through the player's
// reader, with progress in order and cancel between blocks.
#include "format/COMPRESSFUNCTION.h"
#include "format/JobHooks.h"
#include "format/PackageFormat.h"
#include "format/PackageReader.h"
#include "format/ParallelDeflate.h"
#include "platform/Platform.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

using namespace ff;
namespace pk = ff::package;

namespace {
// Job hooks that the tests install with setCurrentJob. Every value passed to CsProgress is
// recorded in call order. Once the number of reports reaches cancelAtBlock, cancelled() starts
// returning true, so a run can be stopped after a chosen number of reports. CSjiaprogress is
// ignored.
struct CountingJob : JobHooks {
    // -1 never cancels. With 3, cancel is set on the third CsProgress call.
    int64_t cancelAtBlock = -1;
    std::vector<int64_t> consumed;
    bool cancel = false;
    bool cancelled() const override { return cancel; }
    void CSjiaprogress(int64_t) override {}
    void CsProgress(int64_t c) override
    {
        consumed.push_back(c);
        // The check uses >=, so cancel stays set for every later report too.
        if (cancelAtBlock >= 0 && int64_t(consumed.size()) >= cancelAtBlock)
            cancel = true;
    }
};

// Half noise, half text: blocks that compress well and blocks that do not.
QByteArray mixed(qsizetype n, quint32 seed)
{
    // Uses a fixed seed, so the same size and seed always give the same bytes.
    QByteArray b(n, '\0');
    QRandomGenerator r(seed);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = (i / 100000) % 2 ? char(r.generate()) : char('a' + (i * 7 + i / 13) % 26);
    return b;
}

// Returns an empty array when the file cannot be opened, so a missing output fails the later
// comparisons instead of throwing.
QByteArray readAll(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& p, const QByteArray& b)
{
    QFile f(p);
    // True only when the open succeeded and the whole buffer was written.
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// Plain zlib, as any reader of the format would inflate an entry.
QByteArray inflateAll(const QByteArray& stream, qsizetype expected)
{
    // uncompress needs the destination sized up front, so the buffer is given the expected
    // inflated length.
    QByteArray out(expected, '\0');
    uLongf len = uLongf(expected);
    // Any zlib error, and any inflated length other than expected, gives an empty result.
    // Truncated streams and streams that inflate to more data both fail the comparison with the
    // source.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(stream.constData()),
                   uLong(stream.size())) != Z_OK || len != uLongf(expected))
        return {};
    return out;
}

QByteArray singleStream(const QByteArray& in)
{
    // compressBound is zlib's worst-case output size for this input, so compress2 has room. The
    // buffer is then cut to the length compress2 reports.
    uLongf len = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(in.constData()),
              uLong(in.size()), pk::kZlibLevel);
    out.resize(qsizetype(len));
    return out;
}
} // namespace

class TestParallelDeflate : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The temporary directory lives as long as the test object, so names like "src" and "out" are
    // reused and overwritten by each call.
    QString p(const QString& n) { return dir.filePath(n); }

    // Compresses one source the way a package entry is written.
    QByteArray compressEntry(const QByteArray& data, CountingJob* job = nullptr)
    {
        // The source must be on disk, because CopyChunked reads from an ExclusiveFile rather than
        // from memory.
        writeFile(p("src"), data);
        platform::ExclusiveFile source, target;
        if (!source.open(p("src"), platform::ExclusiveFile::ReadOnly) ||
            !target.open(p("out"), platform::ExclusiveFile::CreateTruncate))
            return {};
        // The job is current only around CopyChunked, so its progress and cancel hooks see just
        // this copy. It is cleared straight after so no later call reports into it.
        setCurrentJob(job);
        CopyChunked(source, target, data.size());
        setCurrentJob(nullptr);
        // Closed before reading back so the bytes written through the ExclusiveFile are in the
        // file readAll opens.
        target.close();
        return readAll(p("out"));
    }

private slots:
    // Clears the current job even when a failed check ended a test early with a job still
    // installed, such as the cancel test before it resets it.
    void cleanup() { setCurrentJob(nullptr); }

    void largeEntriesInflateToTheirSource_data()
    {
        QTest::addColumn<qsizetype>("size");
        // The rows sit on both sides of the threshold and of the block size. One row is exactly
        // the threshold, one is a byte over, one is eleven full blocks plus a final block of one
        // byte, and one is five thresholds plus 12345 so the last block is partial.
        QTest::newRow("1 MiB exactly") << qsizetype(pk::kParallelThreshold);
        QTest::newRow("1 MiB + 1") << qsizetype(pk::kParallelThreshold + 1);
        QTest::newRow("final block of 1 byte") << qsizetype(pk::kParallelBlock * 11 + 1);
        QTest::newRow("odd size, many blocks") << qsizetype(5 * pk::kParallelThreshold + 12345);
    }
    void largeEntriesInflateToTheirSource()
    {
        QFETCH(qsizetype, size);
        // The size doubles as the seed, so each row has different but repeatable data.
        const QByteArray data = mixed(size, quint32(size));
        CountingJob job;
        const QByteArray stream = compressEntry(data, &job);
        // The output must open with the zlib header bytes an ordinary single stream starts with,
        // not with a container of its own.
        QCOMPARE(stream.left(2), QByteArray("\x78\x9C", 2));
        QCOMPARE(inflateAll(stream, size), data);
        // One progress report per full output block, in order, ending at most at the whole input.
        QCOMPARE(int64_t(job.consumed.size()), int64_t(stream.size() / pk::kDeflateBlock));
        // Reported input positions may repeat but never go backwards.
        QVERIFY(std::is_sorted(job.consumed.begin(), job.consumed.end()));
        QVERIFY(job.consumed.empty() || job.consumed.back() <= size);
    }

    void smallEntriesStayOneOrdinaryStream()
    {
        // One byte under the threshold, the result must be byte-for-byte what a single compress2
        // at pk::kZlibLevel gives.
        const QByteArray data = mixed(pk::kParallelThreshold - 1, 7);
        QCOMPARE(compressEntry(data), singleStream(data));
    }

    void thePlayersReaderReadsThem()
    {
        // The package is built the way a real output is: a stub executable, the PDF section
        // appended, then the package holding one entry above and one below the threshold.
        const QByteArray big = mixed(3 * pk::kParallelThreshold + 99, 11), small("small entry");
        writeFile(p("big.bin"), big);
        writeFile(p("small.txt"), small);
        writeFile(p("o.exe"), "STUB");
        writeFile(p("o.pdf"), "%PDF-1.4");
        QVERIFY(AppendPdfSection(p("o.pdf"), p("o.exe")));
        QVERIFY(AppendPackage(p("o.exe"), {p("big.bin"), p("small.txt")}, nullptr));
        PackageReader reader;
        QVERIFY2(reader.open(p("o.exe")), qPrintable(reader.errorString()));
        QCOMPARE(reader.read(QStringLiteral("big.bin")), big);
        QCOMPARE(reader.read(QStringLiteral("small.txt")), small);
    }

    void oneThreadAndManyWriteTheSameStream()
    {
        const QByteArray data = mixed(2 * pk::kParallelThreshold + 3, 5);
        // Runs ParallelDeflate on the same data with a given thread count. The read callback
        // serves consecutive slices from cursor at, and the write callback appends each piece in
        // the order it is called.
        auto run = [&](int threads) {
            QByteArray out;
            qsizetype at = 0;
            pk::ParallelDeflateIo io;
            io.read = [&](uint8_t* buf, int64_t n) {
                std::memcpy(buf, data.constData() + at, size_t(n));
                at += n;
                return n;
            };
            io.write = [&](const uint8_t* d, int64_t n) { out.append(reinterpret_cast<const char*>(d), n); };
            // Total input size, block size kDeflateBlock, the I/O pair, and the number of threads
            // to use.
            pk::ParallelDeflate(data.size(), pk::kDeflateBlock, io, threads);
            return out;
        };
        const QByteArray one = run(1);
        // Four threads must write exactly what one thread writes, so the output order does not
        // depend on which worker finishes first.
        QCOMPARE(run(4), one);
        QCOMPARE(inflateAll(one, data.size()), data);
    }

    void cancelBetweenBlocksLeavesNoPackage()
    {
        writeFile(p("c.exe"), "STUB");
        writeFile(p("c.pdf"), "%PDF-1.4");
        // Four thresholds of data, so there are many blocks and a cancel at the third report stops
        // well before the end.
        writeFile(p("c.bin"), mixed(4 * pk::kParallelThreshold, 3));
        QVERIFY(AppendPdfSection(p("c.pdf"), p("c.exe")));
        const qint64 before = QFileInfo(p("c.exe")).size();
        CountingJob job;
        job.cancelAtBlock = 3;
        setCurrentJob(&job);
        // A cancelled run must make AppendPackage report failure.
        QVERIFY(!AppendPackage(p("c.exe"), {p("c.bin")}, nullptr));
        QVERIFY(job.consumed.size() < 10); // stopped between blocks, long before the end
        setCurrentJob(nullptr);
        PackageReader reader;
        // The reader must refuse the file.
        QVERIFY(!reader.open(p("c.exe")));
        // Even so, the file has grown past its size before the package, so bytes were written
        // before the stop. The check is that no readable package remains, not that the file is
        // unchanged.
        QVERIFY(QFileInfo(p("c.exe")).size() > before);
    }
};

QTEST_GUILESS_MAIN(TestParallelDeflate)
#include "test_parallel_deflate.moc"
