// Pictures of the real player window at its three initial views, with the find
// bar's highlights and the thumbnail panel, and with each form of watermark.
// Run under an X server (make screenshots uses Xvfb):
// builds an output executable per picture, runs it with the screenshot hook
// and writes <folder>/player-<name>.png.
#include "player/LastPosition.h"
#include "settings/FontDescriptor.h"
#include "tests/support/TestOutput.h"
#include "tests/support/TestPdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// Writes each picture into the folder named by the first argument, or into "docs" when there is
// none, and exits with 1 if any picture failed.
int main(int argc, char** argv)
{
    // The badge further down is drawn onto a QImage with text, and Qt needs a QGuiApplication to
    // exist for that.
    QGuiApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(outDir);
    // The built executables, the settings folders and the state file all live in this temporary
    // folder, which is deleted when main returns.
    QTemporaryDir work;
    // One 12-page test PDF is made once and shared by every picture.
    ff::testing::TestPdfLayout pdf;
    pdf.pages = 12;
    const QByteArray doc = ff::testing::MakeTestPdf(pdf);
    int failures = 0;
    // Counts the shots, so that each one gets a settings folder with a different name.
    int n = 0;
    // `find`: a text to find, with the thumbnails shown.
    auto shoot = [&](const ff::testing::TestOutputContents& contents, const char* file, const char* find = nullptr) {
        // Settings of its own for every picture: no view remembered from the one before.
        const QString config = work.filePath(QStringLiteral("config%1").arg(++n));
        // With a text to find, a view with thumbnails switched on is stored in advance. It is
        // saved under the same string that report() gives as printCountKey.
        if (find) {
            ff::player::ViewPosition start;
            start.thumbnails = true;
            // This path lies under the folder that is passed as XDG_CONFIG_HOME below, so the
            // stored view and the player's settings share one place.
            ff::player::LastPositionStore(config + QStringLiteral("/zelmora/folioforge-player.ini"))
                .save(QStringLiteral("00112233445566778899AABBCCDDEEFF"), start);
        }
        const QString exe = ff::testing::BuildTestOutput(work.path(), QStringLiteral("Report"), contents);
        const QString png = QDir(outDir).absoluteFilePath(QLatin1String(file));
        const QString state = work.filePath(QStringLiteral("state.txt"));
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOFORGE_PLAYER_SCREENSHOT"), png);
        env.insert(QStringLiteral("FOLIOFORGE_PLAYER_STATE"), state);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        if (find)
            env.insert(QStringLiteral("FOLIOFORGE_PLAYER_FIND"), QString::fromLatin1(find));
        proc.setProcessEnvironment(env);
        // The child's error output goes straight to this console. Its standard output is captured
        // but never read.
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(exe, {});
        // Waits at most 60 seconds. A timeout leaves finished false, which counts as a failure.
        const bool finished = proc.waitForFinished(60000);
        QFile s(state);
        // The result of open is not checked. If the player wrote no state file, readAll gives
        // nothing, "screenshot ok" is absent and the shot fails.
        s.open(QIODevice::ReadOnly);
        const QByteArray lines = s.readAll();
        const bool ok = finished && proc.exitCode() == 0 && lines.contains("screenshot ok");
        QByteArray keys;
        // Echoes only the state lines with chosen prefixes, each in brackets; for example a line
        // "zoom …" prints as " (zoom …)".
        for (const QByteArray& l : lines.split('\n'))
            if (l.startsWith("first_key ") || l.startsWith("zoom ") || l.startsWith("watermark ") ||
                l.startsWith("findstatus ") || l.startsWith("thumbnails "))
                keys += " (" + l + ")";
        std::printf("%s: %s%s\n", qPrintable(png), ok ? "ok" : "FAILED", keys.constData());
        if (!ok) {
            std::printf("%s\n", lines.constData());
            ++failures;
        }
    };
    // Builds the same output for every shot except the opening view; the file names below pair 0,
    // 1 and -1 with actual size, whole page and fit width.
    auto report = [&](int openMode) {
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
        options.openMode = openMode;
        options.outlineFontSize = 10;
        contents.winOptions = options;
        return contents;
    };
    shoot(report(0), "player-actual-size.png");
    shoot(report(1), "player-whole-page.png");
    shoot(report(-1), "player-fit-width.png");
    shoot(report(-1), "player-find-thumbnails.png", "results");

    // A text watermark at the bottom right of the page column, with an address.
    ff::FontRecord font;
    font.name = QStringLiteral("DejaVu Sans");
    // White text, size 16, with the font given to the option lines through FontToDescriptor.
    font.colour = 0xFFFFFF;
    font.style = 1;
    font.setSize(16);
    ff::testing::TestOutputContents text = report(-1);
    // The watermark options are given as option-file lines in their file order.
    text.waterOptions = ff::format::WaterOptions::fromLines({"1", "https://www.zelmora.example", "CONFIDENTIAL - Zelmora",
                                                             "0", "0", "320", "48", "0", ff::FontToDescriptor(font),
                                                             "00603010", "1", "0", "2", "2"});
    shoot(text, "player-text-watermark.png");

    // An image watermark: a badge carried as JPEG, near the top left corner.
    QImage badge(220, 64, QImage::Format_RGB32);
    // A 220 by 64 badge: filled, framed 2 pixels inside its edge, with bold centred text.
    badge.fill(QColor(0xF4, 0xB4, 0x00));
    {
        QPainter p(&badge);
        p.setPen(QPen(QColor(0x40, 0x2A, 0x00), 3));
        p.drawRect(badge.rect().adjusted(2, 2, -3, -3));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.drawText(badge.rect(), Qt::AlignCenter, QStringLiteral("ZELMORA DRAFT"));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as JPEG at quality 92 into memory, so no file is needed.
    badge.save(&buffer, "JPEG", 92);
    ff::testing::TestOutputContents image = report(-1);
    image.waterOptions = ff::format::WaterOptions::fromLines({"2", "https://www.zelmora.example", "40", "40", "100"});
    // The JPEG travels as a package entry under the name given here.
    image.entries = {{QStringLiteral("option\\wateroptionimage.dll"), jpeg}};
    shoot(image, "player-image-watermark.png");
    return failures ? 1 : 0;
}
