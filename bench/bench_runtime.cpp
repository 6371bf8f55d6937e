// Launch of an output that carries the viewer's libraries against the same
// output using the system's libraries: process start until the first page is
// rendered. "First run" starts with an empty cache (the unpack counts);
// "later runs" find the runtime unpacked. Medians of several rounds, measured
// in the same run; also prints the sizes of both outputs.
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
// "--make-pdf <file>" writes a sample document instead.
#include "bench/BenchFigures.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using ff::bench::median;
using ff::bench::nowNs;

namespace {

// Milliseconds from start to the first page, or a negative value on failure.
double launch(const QString& exe, const QString& cache, const QString& state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FOLIOFORGE_PLAYER_STATE"), state);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    QFile::remove(state);
    QProcess p;
    p.setProcessEnvironment(env);
    const qint64 t0 = nowNs();
    p.start(exe, {});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    QFile f(state);
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("firstpage_ns "))
            return (line.mid(13).toLongLong() - t0) / 1e6;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "--make-pdf <file>": a sample document, for the portable check.
    if (argc == 3 && qstrcmp(argv[1], "--make-pdf") == 0) {
        ff::testing::TestPdfLayout sample;
        sample.pages = 12;
        QFile f(QString::fromLocal8Bit(argv[2]));
        const QByteArray pdf = ff::testing::MakeTestPdf(sample);
        return f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size() ? 0 : 1;
    }
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    ff::testing::TestPdfLayout layout;
    layout.pages = 3;
    ff::testing::TestOutputContents out;
    out.pdf = ff::testing::MakeTestPdf(layout);
    ff::format::WinOptions options;
    options.title = QStringLiteral("Bench");
    options.allowPrint = true;
    options.printCountKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    options.openMode = 1;
    out.winOptions = options;
    const QString system = ff::testing::BuildTestOutput(dir.path(), QStringLiteral("system"), out);
    out.stub = QStringLiteral("head2");
    const QString carried = ff::testing::BuildTestOutput(dir.path(), QStringLiteral("carried"), out);
    if (system.isEmpty() || carried.isEmpty()) {
        std::printf("could not build the outputs\n");
        return 1;
    }
    const double systemKb = QFile(system).size() / 1024.0, carriedMb = QFile(carried).size() / 1048576.0;
    std::printf("tiny PDF (%lld bytes): output without runtime %.0f KB, with runtime %.1f MB (runtime adds %.1f MB)\n",
                static_cast<long long>(out.pdf.size()), systemKb, carriedMb, carriedMb - systemKb / 1024.0);

    const QString state = dir.filePath(QStringLiteral("state.txt"));
    const QString shared = dir.filePath(QStringLiteral("cache-shared"));
    const int rounds = 7;
    std::vector<double> base, first, later;
    // The first round warms the file cache for both.
    if (launch(system, shared, state) < 0 || launch(carried, shared, state) < 0) {
        std::printf("an output did not start\n");
        return 1;
    }
    for (int i = 0; i < rounds; ++i) {
        const double b = launch(system, shared, state);
        const QString fresh = dir.filePath(QStringLiteral("cache-%1").arg(i));
        const double f = launch(carried, fresh, state);
        const double l = launch(carried, shared, state);
        QDir(fresh).removeRecursively();
        if (b < 0 || f < 0 || l < 0) {
            std::printf("an output did not start\n");
            return 1;
        }
        base.push_back(b);
        first.push_back(f);
        later.push_back(l);
    }
    const double bm = median(base), fm = median(first), lm = median(later);
    std::printf("system libraries: launch -> first page: median %.1f ms (%d rounds)\n", bm, rounds);
    std::printf("carried runtime, first run (unpack included): median %.1f ms = %.2fx (target <= 1.5x)\n", fm, fm / bm);
    std::printf("carried runtime, later runs: median %.1f ms = %.2fx (target <= 1.1x)\n", lm, lm / bm);
    return 0;
}
