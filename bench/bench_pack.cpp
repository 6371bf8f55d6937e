// Packing at the speed of the hardware: converts a 200 MB PDF with a 100 MB
// incompressible and a 100 MB text additional file through the real job, and
// compares it with what the shell does for the same work in the same run:
// `cat` of the PDF plus `pigz -6 -p <cores>` of the two files into one output.
// Each side runs in a child process (best of 3 wall times), whose peak
// resident memory is reported too. Also: the scramble's throughput.
#include "format/PackageFormat.h"
#include "conversion/Unit2.h"
#include "resources/CarriedStub.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
enum class Fill { Pdf, Noise, Text };

void makeFile(const QString& path, qint64 size, Fill fill, quint32 seed)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 'a');
    QRandomGenerator rng(seed);
    static const char words[] = "the quick brown fox jumps over the lazy dog while packing pages of text ";
    for (qint64 done = 0; done < size; done += block.size()) {
        for (int i = 0; i < block.size(); ++i) {
            if (fill == Fill::Text)
                block[i] = words[(i + done / 7 + (i / 61) * 3) % (sizeof words - 1)];
        }
        const int noisy = fill == Fill::Noise ? block.size() : fill == Fill::Pdf ? block.size() / 2 : 0;
        for (int i = 0; i + 4 <= noisy; i += 4) {
            const quint32 v = rng.generate();
            std::memcpy(block.data() + i, &v, 4);
        }
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    }
}

struct Run {
    double seconds = 1e9;
    long peakKb = 0;
    bool ok = true;
};

// Runs work() in a child process; wall time and the child's peak memory.
template <class F> void measure(Run& r, F work)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    r.seconds = std::min(r.seconds, t.nsecsElapsed() / 1e9);
    r.peakKb = std::max(r.peakKb, u.ru_maxrss);
    r.ok = r.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The scramble over one read block of the PDF section (cache-resident, as in
// the converter) and over 256 MB (bound by memory bandwidth).
double scrambleGBs(size_t bytes)
{
    std::vector<uint8_t> buf(bytes, 0x5A);
    QElapsedTimer t;
    t.start();
    int rounds = 0;
    do {
        ff::package::scramble(buf.data(), int64_t(buf.size()), rounds);
        ++rounds;
    } while (t.elapsed() < 1000);
    return double(buf.size()) * rounds / (t.nsecsElapsed() / 1e9) / 1e9;
}

double memcpyGBs()
{
    std::vector<uint8_t> a(size_t(256) << 20, 1), b(a.size());
    QElapsedTimer t;
    t.start();
    int rounds = 0;
    do {
        std::memcpy(b.data(), a.data(), a.size());
        a[size_t(rounds) % a.size()] = b[7];
        ++rounds;
    } while (t.elapsed() < 1000);
    return double(a.size()) * rounds / (t.nsecsElapsed() / 1e9) / 1e9;
}
} // namespace

int main()
{
    ff::registerCarriedStub();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("big.pdf"), noise = dir.filePath("video.bin"), text = dir.filePath("text.txt");
    makeFile(pdf, 200LL << 20, Fill::Pdf, 1);
    makeFile(noise, 100LL << 20, Fill::Noise, 2);
    makeFile(text, 100LL << 20, Fill::Text, 3);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const QByteArray shell = QStringLiteral("cat '%1' > '%4' && cat '%2' '%3' | pigz -6 -p %5 >> '%4'")
                                 .arg(pdf, noise, text, dir.filePath("shell.out"))
                                 .arg(cores)
                                 .toLocal8Bit();

    Run job, base;
    for (int round = 0; round < 3; ++round) {
        auto runJob = [&] {
            measure(job, [&] {
                ff::ConversionSettings s;
                s.packageadditionalfiles = true;
                s.additionalfiles = {noise, text};
                struct Quiet : ff::JobView {
                    void setStatus(const QString&) override {}
                    void setProgress(int32_t, int32_t) override {}
                    void setPercent(const QString&) override {}
                    void pump() override {}
                } view;
                ff::ConversionJob j(s, view);
                j.RunConversion(pdf, dir.filePath("job.out"));
                return j.t;
            });
        };
        auto runBase = [&] { measure(base, [&] { return std::system(shell.constData()) == 0; }); };
        if (round % 2) {
            runBase();
            runJob();
        } else {
            runJob();
            runBase();
        }
    }
    std::printf("input: 200 MB PDF + 100 MB incompressible + 100 MB text, %u cores\n", cores);
    std::printf("conversion job:            %.3f s (best of 3), peak memory %ld MB\n", job.seconds, job.peakKb / 1024);
    std::printf("cat + pigz -6 -p %u:        %.3f s (best of 3)%s\n", cores, base.seconds,
                base.ok ? "" : "  (pigz missing or failed)");
    std::printf("ratio job/shell: %.3f (%s)\n", job.seconds / base.seconds, job.ok ? "ok" : "FAILED");
    const double block = scrambleGBs(size_t(ff::package::kChunkSize) * 16), large = scrambleGBs(size_t(256) << 20);
    const double m = memcpyGBs();
    std::printf("scramble: %.2f GB/s on a 960 KiB block, %.2f GB/s on 256 MB (memcpy of 256 MB: %.2f GB/s, ratio %.2f)\n",
                block, large, m, large / m);
    return job.ok && base.ok ? 0 : 1;
}
