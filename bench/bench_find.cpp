// Time to the first hit of a word found only on the last page of a 300-page
// document: the real player, from the moment the search is asked for to the
// match shown, against `pdftotext` + `grep` on the same PDF in its own
// process. Both in the same run, median of several rounds.
#include "bench/BenchFigures.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using ff::bench::median;
using ff::bench::nowNs;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without pdftotext on the PATH the baseline cannot run, so the benchmark stops before
    // building anything.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        std::printf("pdftotext not found (poppler-utils)\n");
        return 1;
    }
    QTemporaryDir tmp;
    // "--keep <folder>": leave the PDF and the output there, for profiling.
    const bool keep = argc == 3 && qstrcmp(argv[1], "--keep") == 0;
    // With --keep, the named folder holds everything and survives the run; otherwise the temporary
    // folder is removed at exit.
    const QDir dir(keep ? QString::fromLocal8Bit(argv[2]) : tmp.path());
    const QString word = QStringLiteral("Quetzalcoatlus");
    ff::testing::TestPdfLayout layout;
    layout.pages = 300;
    layout.outline = false;
    // The word is only in this note, so a search that finds it has passed the 299 pages before it.
    layout.lastPageNote = QStringLiteral("The last page names the ") + word + QStringLiteral(" once.");
    const QByteArray pdf = ff::testing::MakeTestPdf(layout);
    const QString pdfPath = dir.filePath(QStringLiteral("long.pdf"));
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
    // An empty path means the output could not be built.
    const QString exe = ff::testing::BuildTestOutput(dir.path(), QStringLiteral("long"), out);
    if (exe.isEmpty()) {
        std::printf("could not build the output\n");
        return 1;
    }
    std::printf("PDF: %d pages, %.1f MB; the word \"%s\" only on the last page\n", layout.pages,
                pdf.size() / 1048576.0, qPrintable(word));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    const QString state = dir.filePath(QStringLiteral("state.txt"));
    // The player writes its timing lines to this file, which is read back after each run.
    env.insert(QStringLiteral("FOLIOFORGE_PLAYER_STATE"), state);
    // The player is handed the lowercase word while the PDF has it capitalised, so the hit is only
    // found if matching ignores case.
    env.insert(QStringLiteral("FOLIOFORGE_PLAYER_FIND"), word.toLower()); // case does not matter

    const int rounds = 5;
    std::vector<double> player, launch, baseline;
    // Six runs: round 0 only warms the cache and is dropped at the continue below, leaving five
    // samples per list.
    for (int i = 0; i < rounds + 1; ++i) { // the first round warms the file cache
        QProcess p;
        p.setProcessEnvironment(env);
        const qint64 t0 = nowNs();
        p.start(exe, {});
        // Each run has two minutes; a timeout or a nonzero exit ends the whole benchmark with 1.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::printf("player run failed\n");
            return 1;
        }
        QFile f(state);
        f.open(QIODevice::ReadOnly);
        qint64 start = 0, hit = 0;
        int page = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Reads "find_ns <start> <hit>", two monotonic nanosecond stamps; "find_ns 1000 5000"
            // would give a search time of 4000 ns.
            if (line.startsWith("find_ns ")) {
                start = line.split(' ').value(1).toLongLong();
                hit = line.split(' ').value(2).toLongLong();
            }
            // In "find page N", field 2 is N, the page where the hit was shown.
            if (line.startsWith("find page "))
                page = line.split(' ').value(2).toInt();
        }
        // A run counts only if both stamps are set, the hit comes after the start, and it is on
        // page 300.
        if (hit <= start || start == 0 || page != layout.pages) {
            std::printf("player found no hit on the last page\n");
            return 1;
        }

        // pdftotext must read every page before grep sees the last one, as the search must.
        QProcess b;
        const qint64 t1 = nowNs();
        // The path and word go in as $0 and $1 of sh -c, so spaces in them need no quoting; -m1
        // stops grep at the first match, -F takes the word literally and -i ignores case.
        b.start(QStringLiteral("sh"), {"-c", QStringLiteral("pdftotext -q \"$0\" - | grep -m1 -i -F \"$1\""), pdfPath, word});
        if (!b.waitForFinished(120000) || b.exitCode() != 0) {
            std::printf("pdftotext | grep run failed\n");
            return 1;
        }
        const qint64 t2 = nowNs();
        if (i == 0)
            continue;
        // Nanoseconds are turned into milliseconds; this figure leaves out process start and
        // window setup.
        player.push_back((hit - start) / 1e6);
        // t0 was taken before the process started, so this figure includes launch, the window and
        // the first page.
        launch.push_back((hit - t0) / 1e6);
        baseline.push_back((t2 - t1) / 1e6);
    }
    // With five samples, the median is the third smallest.
    const double pm = median(player), bm = median(baseline);
    std::printf("player: find asked -> first hit shown (page %d): median %.1f ms, best %.1f ms (%d rounds)\n",
                layout.pages, pm, *std::min_element(player.begin(), player.end()), rounds);
    std::printf("player: launch -> first hit shown, window and first page included: median %.1f ms\n", median(launch));
    std::printf("baseline: pdftotext | grep, own process: median %.1f ms, best %.1f ms\n", bm,
                *std::min_element(baseline.begin(), baseline.end()));
    std::printf("ratio: %.2fx (target <= 2x); from launch: %.2fx\n", pm / bm, median(launch) / bm);
    return 0;
}
