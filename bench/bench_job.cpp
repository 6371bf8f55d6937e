// Converts a 200 MB PDF with a 100 MB additional file through the real job and
// compares the time with the bare container operations on the same files
// (player stub, PDF section, package of the same file), alternating runs.
#include "format/COMPRESSFUNCTION.h"
#include "conversion/Unit2.h"
#include "resources/CarriedStub.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Processor time of this process (user + system), steadier than wall time on a
// busy machine.
double cpuSeconds()
{
    // Adds user and system time; 1 s 500,000 µs user plus 0 s 250,000 µs system gives 1.75 s.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Same layout as the container benchmark's generator, but with a seed argument so the PDF and the
// extra file hold different bytes.
void makeFile(const QString& path, qint64 size, quint32 seed)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 'a');
    QRandomGenerator rng(seed);
    for (qint64 done = 0; done < size; done += block.size()) {
        for (int i = 0; i < block.size() / 2; i += 4)
            *reinterpret_cast<quint32*>(block.data() + i) = rng.generate();
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    }
}

// Discards status and progress text, prints errors to stderr, and counts each pump call so the
// number of progress updates of a job run can be reported.
class CountingView : public ff::JobView {
public:
    int pumps = 0;
    void setStatus(const QString&) override {}
    void setProgress(int32_t, int32_t) override {}
    void setPercent(const QString&) override {}
    void pump() override { ++pumps; }
    void showError(const QString& m) override { std::fprintf(stderr, "error: %s\n", qPrintable(m)); }
};
} // namespace

int main()
{
    ff::registerCarriedStub();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("big.pdf"), extra = dir.filePath("extra.bin");
    makeFile(pdf, 200LL << 20, 1);
    makeFile(extra, 100LL << 20, 2);

    // Each best-of starts at 1e9 so that the first measured value replaces it through std::min.
    double bare = 1e9, job = 1e9, bareCpu = 1e9, jobCpu = 1e9;
    bool ok = true;
    int pumps = 0;
    const auto runBare = [&] {
        QElapsedTimer t;
        t.start();
        const double c = cpuSeconds();
        const QString b = dir.filePath("bare.exe");
        // Extracts a stub, appends the PDF section and then packs the extra file into bare.exe;
        // the && chain stops at the first step that returns false.
        ok = ok && ff::ExtractStubResource("exefile", "head1", b) && ff::AppendPdfSection(pdf, b) &&
             ff::AppendPackage(b, {extra}, nullptr);
        // Keeps the smallest wall time and the smallest CPU time over the rounds, taken
        // separately, so the two minima can come from different rounds.
        bare = std::min(bare, t.elapsed() / 1000.0);
        bareCpu = std::min(bareCpu, cpuSeconds() - c);
    };
    const auto runJob = [&] {
        ff::ConversionSettings s;
        s.packageadditionalfiles = true;
        s.additionalfiles = {extra};
        // Each job run gets a fresh view, so pumps ends up holding the count from the last job
        // round only.
        CountingView view;
        ff::ConversionJob j(s, view);
        QElapsedTimer t;
        t.start();
        const double c = cpuSeconds();
        j.RunConversion(pdf, dir.filePath("job.exe"));
        job = std::min(job, t.elapsed() / 1000.0);
        jobCpu = std::min(jobCpu, cpuSeconds() - c);
        ok = ok && j.t;
        pumps = view.pumps;
    };
    // Rounds 0 and 2 run bare first and rounds 1 and 3 run the job first, so each side runs first
    // twice and neither always gets the warmer cache.
    for (int round = 0; round < 4; ++round) {
        if (round % 2) {
            runJob();
            runBare();
        } else {
            runBare();
            runJob();
        }
    }
    std::printf("bare container operations: %.3f s wall, %.3f s cpu (best of 4)\n", bare, bareCpu);
    std::printf("conversion job:            %.3f s wall, %.3f s cpu (best of 4, %d progress updates)\n", job, jobCpu, pumps);
    // Ratios above 1 mean the job took longer than the bare operations.
    std::printf("ratio job/bare: wall %.3f, cpu %.3f (%s)\n", job / bare, jobCpu / bareCpu, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
