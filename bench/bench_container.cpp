// Packs a 200 MB PDF and a 100 MB file through the container and compares the
// throughput with plain zlib level-6 deflate + copy of the same bytes.
#include "format/COMPRESSFUNCTION.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <zlib.h>

// Writes size bytes in 1 MiB blocks, the first half of each block refilled with random 32-bit
// words from the fixed seed 42 and the second half left as 'a', so every run makes the same bytes.
static void makeFile(const QString& path, qint64 size)
{
    // Half compressible text, half noise: closer to real documents than either.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 'a');
    QRandomGenerator rng(42);
    for (qint64 done = 0; done < size; done += block.size()) {
        // Steps 4 bytes at a time over the first 524,288 bytes, which is 131,072 random words per
        // block.
        for (int i = 0; i < block.size() / 2; i += 4)
            *reinterpret_cast<quint32*>(block.data() + i) = rng.generate();
        // The min cuts the last block short when size is not a whole number of MiB; 200 << 20 and
        // 100 << 20 are exact, so no block is cut here.
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    }
}

// Copies the PDF unchanged in 61,440-byte reads, then deflates the extra file into the same
// output, and returns the wall seconds for both steps together.
static double baseline(const QString& pdf, const QString& extra, const QString& out)
{
    QElapsedTimer t;
    t.start();
    QFile o(out);
    o.open(QIODevice::WriteOnly);
    QFile p(pdf);
    p.open(QIODevice::ReadOnly);
    while (!p.atEnd())
        o.write(p.read(61440));
    QFile e(extra);
    e.open(QIODevice::ReadOnly);
    z_stream z{};
    // Level 6 with windowBits 15 and memLevel 8 is the zlib-wrapped stream at zlib's default
    // settings.
    deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray outBuf(65536, '\0');
    for (;;) {
        QByteArray in = e.read(61440);
        // An empty read means the end of the file, so that pass is the one that asks zlib to
        // finish the stream.
        const int flush = in.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            z.avail_out = uInt(outBuf.size());
            rc = deflate(&z, flush);
            o.write(outBuf.constData(), outBuf.size() - z.avail_out);
        } while (z.avail_out == 0);
        // Leaves only once Z_FINISH has returned Z_STREAM_END; otherwise the next empty read
        // repeats Z_FINISH.
        if (flush == Z_FINISH && rc == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    return t.elapsed() / 1000.0;
}

int main()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("big.pdf"), extra = dir.filePath("extra.bin");
    makeFile(pdf, 200LL << 20);
    makeFile(extra, 100LL << 20);
    const double base = baseline(pdf, extra, dir.filePath("baseline.out"));
    QElapsedTimer t;
    t.start();
    const QString target = dir.filePath("out.exe");
    // Leaves an empty file at the target path before the two append calls write into it.
    QFile(target).open(QIODevice::WriteOnly);
    const bool ok = ff::AppendPdfSection(pdf, target) && ff::AppendPackage(target, {extra}, nullptr);
    const double ours = t.elapsed() / 1000.0;
    // 300 MB is the 200 MB PDF plus the 100 MB extra file, so both throughputs are counted on
    // input bytes.
    const double mb = 300.0;
    std::printf("container: %s, %.1f MB/s (%.2f s)\n", ok ? "ok" : "FAILED", mb / ours, ours);
    std::printf("baseline zlib-6 + copy: %.1f MB/s (%.2f s)\n", mb / base, base);
    // A value above 1 means the container took longer than the baseline.
    std::printf("ratio container/baseline time: %.3f\n", ours / base);
    return ok ? 0 : 1;
}
