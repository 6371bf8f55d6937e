// Launch of an output executable carrying a 50 MB PDF until its first page is
// rendered, against loading the same PDF with Poppler and rendering its first
// page at the same resolution in a bare process. Both are timed from process
// start, in the same run, median of several rounds.
#include "bench/BenchFigures.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <poppler-qt6.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using ff::bench::median;
using ff::bench::nowNs;

namespace {

// The baseline process: load the file, render page 1, print the time.
int direct(const char* pdf, double dpi)
{
    // Runs in the child started with --direct, so its time includes process start just as the
    // player's does.
    auto doc = Poppler::Document::load(QString::fromLocal8Bit(pdf));
    if (!doc)
        return 1;
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    // Renders the first page at the dpi the player reported, so both sides draw the same number of
    // pixels.
    const QImage img = doc->page(0)->renderToImage(dpi, dpi);
    // Stamped after the render and before the print, so the printing itself is not counted.
    const qint64 done = nowNs();
    // Prints "<ns> <width>x<height>"; the parent reads only the first field.
    std::printf("%lld %dx%d\n", static_cast<long long>(done), img.width(), img.height());
    return img.isNull() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode: exactly "--direct <pdf> <dpi>" (argc 4) is handled before any Qt application
    // object is made.
    if (argc == 4 && qstrcmp(argv[1], "--direct") == 0)
        return direct(argv[2], std::atof(argv[3]));

    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    // "--keep <folder>": leave the PDF and the output there, for profiling.
    const bool keep = argc == 3 && qstrcmp(argv[1], "--keep") == 0;
    const QDir dir(keep ? QString::fromLocal8Bit(argv[2]) : tmp.path());
    ff::testing::TestPdfLayout layout;
    layout.pages = 50;
    // 50 pages with 1 MiB of image data each give the 50 MB document this benchmark measures.
    layout.imageBytesPerPage = 1LL << 20;
    const QByteArray pdf = ff::testing::MakeTestPdf(layout);
    const QString pdfPath = dir.filePath(QStringLiteral("big.pdf"));
    {
        QFile f(pdfPath);
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
    }
    ff::testing::TestOutputContents out;
    out.pdf = pdf;
    ff::format::WinOptions options;
    options.title = QStringLiteral("Bench");
    options.allowPrint = true;
    options.printCountKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    options.openMode = -1;
    out.winOptions = options;
    const QString exe = ff::testing::BuildTestOutput(dir.path(), QStringLiteral("big"), out);
    if (exe.isEmpty()) {
        std::printf("could not build the output\n");
        return 1;
    }
    std::printf("PDF: %.1f MB, %d pages; output: %.1f MB\n", pdf.size() / 1048576.0, layout.pages,
                QFile(exe).size() / 1048576.0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString state = dir.filePath(QStringLiteral("state.txt"));
    env.insert(QStringLiteral("FOLIOFORGE_PLAYER_STATE"), state);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))); // not the user's settings

    const int rounds = 9;
    std::vector<double> player, baseline;
    double dpi = 0;
    int hits = 0; // first page rendered ahead, at the scale it was shown at
    // Ten runs in all; round 0 is dropped at the continue below, leaving nine samples.
    for (int i = 0; i < rounds + 1; ++i) { // the first round warms the file cache
        QProcess p;
        p.setProcessEnvironment(env);
        const qint64 t0 = nowNs();
        p.start(exe, {});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::printf("player run failed\n");
            return 1;
        }
        QFile f(state);
        f.open(QIODevice::ReadOnly);
        qint64 first = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // "firstpage_ns " is 13 characters long, so mid(13) is the number after it.
            if (line.startsWith("firstpage_ns "))
                first = line.mid(13).toLongLong();
            // "render_dpi " is 11 characters; dpi is read before the baseline of the same round
            // runs, and the value from the last round is the one printed.
            if (line.startsWith("render_dpi "))
                dpi = line.mid(11).toDouble();
            if (line.startsWith("first_key ")) {
                const QList<QByteArray> k = line.split(' ');
                // Counts the run when fields 2 and 4 of the first_key line are the same.
                hits += k.value(2) == k.value(4) ? 1 : 0;
            }
        }
        // A missing line leaves first at 0, which is never after t0, so it fails this check.
        if (first <= t0) {
            std::printf("player reported no first page\n");
            return 1;
        }

        QProcess b;
        b.setProcessEnvironment(env);
        const qint64 t1 = nowNs();
        // Starts this same program in --direct mode with the dpi written to three decimals, under
        // the same offscreen environment as the player.
        b.start(QCoreApplication::applicationFilePath(), {"--direct", pdfPath, QString::number(dpi, 'f', 3)});
        if (!b.waitForFinished(120000) || b.exitCode() != 0) {
            std::printf("baseline run failed\n");
            return 1;
        }
        // The first space-separated field of the child's output is its nanosecond stamp.
        const qint64 done = b.readAllStandardOutput().split(' ').value(0).toLongLong();
        if (i == 0)
            continue;
        player.push_back((first - t0) / 1e6);
        baseline.push_back((done - t1) / 1e6);
    }
    // With nine samples, the median is the fifth smallest.
    const double pm = median(player), bm = median(baseline);
    const double pmin = *std::min_element(player.begin(), player.end());
    const double bmin = *std::min_element(baseline.begin(), baseline.end());
    std::printf("player: launch -> first page rendered: median %.1f ms, best %.1f ms (%d rounds, at %.0f dpi)\n", pm,
                pmin, rounds, dpi);
    std::printf("baseline: Poppler load + render of page 1 from the file, own process: median %.1f ms, best %.1f ms\n",
                bm, bmin);
    // Hits are counted in every run, the warm-up included, so the total is rounds + 1.
    std::printf("first page rendered while the window was built: %d of %d runs\n", hits, rounds + 1);
    // Ratios above 1 mean the player was slower than the bare Poppler render.
    std::printf("ratio player/baseline: median %.2f, best %.2f (target <= 1.30)\n", pm / bm, pmin / bmin);
    return 0;
}
