// Pictures of the real player window at its three initial views, and one
// with the find bar's highlights and the thumbnail panel. Run under an X
// server (make screenshots uses Xvfb): builds an output executable per view,
// runs it with the screenshot hook and writes <folder>/player-<view>.png.
#include "player/LastPosition.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(outDir);
    QTemporaryDir work;
    ff::testing::TestPdfLayout pdf;
    pdf.pages = 12;
    const QByteArray doc = ff::testing::MakeTestPdf(pdf);
    struct View {
        int openMode;
        const char* file;
        const char* find = nullptr; // a text to find, with the thumbnails shown
    };
    int failures = 0;
    int n = 0;
    for (const View& v : {View{0, "player-actual-size.png"}, View{1, "player-whole-page.png"},
                          View{-1, "player-fit-width.png"}, View{-1, "player-find-thumbnails.png", "results"}}) {
        // Settings of its own for every picture: no view remembered from the one before.
        const QString config = work.filePath(QStringLiteral("config%1").arg(++n));
        if (v.find) {
            ff::player::ViewPosition start;
            start.thumbnails = true;
            ff::player::LastPositionStore(config + QStringLiteral("/zelmora/folioforge-player.ini"))
                .save(QStringLiteral("00112233445566778899AABBCCDDEEFF"), start);
        }
        ff::testing::TestOutputContents contents;
        contents.pdf = doc;
        ff::format::WinOptions options;
        options.title = QStringLiteral("Annual Report 2026 - Zelmora");
        options.allowPrint = true;
        options.navigateButton = true;
        options.fullScreenButtons = true;
        options.navigateAddress = QStringLiteral("https://example.com");
        options.printCountKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        options.statusText = QStringLiteral("Sample document made with Zelmora Folioforge Pro");
        options.openMode = v.openMode;
        options.outlineFontSize = 10;
        contents.winOptions = options;
        const QString exe = ff::testing::BuildTestOutput(work.path(), QStringLiteral("Report"), contents);
        const QString png = QDir(outDir).absoluteFilePath(QLatin1String(v.file));
        const QString state = work.filePath(QStringLiteral("state.txt"));
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOFORGE_PLAYER_SCREENSHOT"), png);
        env.insert(QStringLiteral("FOLIOFORGE_PLAYER_STATE"), state);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        if (v.find)
            env.insert(QStringLiteral("FOLIOFORGE_PLAYER_FIND"), QString::fromLatin1(v.find));
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(exe, {});
        const bool finished = proc.waitForFinished(60000);
        QFile s(state);
        s.open(QIODevice::ReadOnly);
        const QByteArray lines = s.readAll();
        const bool ok = finished && proc.exitCode() == 0 && lines.contains("screenshot ok");
        QByteArray keys;
        for (const QByteArray& l : lines.split('\n'))
            if (l.startsWith("first_key ") || l.startsWith("zoom ") || l.startsWith("findstatus ") ||
                l.startsWith("thumbnails "))
                keys += " (" + l + ")";
        std::printf("%s: %s%s\n", qPrintable(png), ok ? "ok" : "FAILED", keys.constData());
        if (!ok) {
            std::printf("%s\n", lines.constData());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
