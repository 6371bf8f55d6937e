/*
 * Runs the player from its own executable: it either writes a report of the package and exits, or
 * opens the carried PDF in a PlayerWindow and runs the event loop. RunPlayer sets up, in this
 * order, the scripted-run hooks, signal handling, the working folder, the package and the
 * document. It starts rendering the predicted first page before the window exists, then shows the
 * window. ScriptedRun routes dialogs to a state file, writes the window's state once the visible
 * pages are rendered, and then closes the window. SignalQuit turns termination signals into a
 * normal event-loop exit, so the destructors still run.
 */
#include "player/PlayerApp.h"

#include "player/ClipboardGuard.h"
#include "platform/Dialogs.h"
#include "player/OwnPackage.h"
#include "player/PageRenderer.h"
#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/PrintCountStore.h"
#include "player/WebAddress.h"
#include "player/WorkFolder.h"
#include "platform/WindowIcon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>
#include <poppler-qt6.h>

#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

namespace ff::player {

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // CLOCK_MONOTONIC is not moved by wall-clock changes; seconds are scaled to nanoseconds, so 2
    // s and 5 ns give 2000000005.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What the package holds, for scripted checks of the container.
int writeReport(const QString& self, const QString& reportPath)
{
    // Returns 3 when the report file cannot be created, 1 when the package or its PDF cannot be
    // read, and 0 otherwise. Each report line is a keyword followed by values.
    QFile out(reportPath);
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    PackageReader reader;
    QByteArray pdf;
    QString error;
    // A null array from readPdf counts as a failure; an empty but non-null one does not.
    if (!reader.open(self))
        error = reader.errorString();
    else if (pdf = reader.readPdf(); pdf.isNull())
        error = reader.errorString();
    // Our resources end where the image ends: before the PDF in an output, at
    // the end of a bare player.
    const QByteArray icon =
        "icon " + platform::iconFingerprint(platform::loadOwnWindowIcon(self, reader.stubSize() > 0 ? reader.stubSize() : -1)) + "\n";
    // The icon line is written even on failure, so a bare player with no package still reports its
    // icon.
    if (!error.isEmpty()) {
        out.write("error " + error.toUtf8() + "\n");
        out.write(icon);
        return 1;
    }
    // Sizes and SHA-256 digests let a script compare contents without the report holding the
    // bytes.
    out.write("pdf " + QByteArray::number(pdf.size()) + " " +
              QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex() + "\n");
    for (const auto& e : reader.entries()) {
        const QByteArray data = reader.read(e);
        out.write("entry " + e.name.toUtf8() + " " + QByteArray::number(data.size()) + " " +
                  QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n");
    }
    out.write(icon);
    return 0;
}

// A termination signal (logout, kill) ends the event loop, so the working
// folder is still removed; it is no closing by the reader, so no address is
// opened for it.
class SignalQuit {
public:
    // A signal handler may only make async-signal-safe calls such as write. It therefore writes
    // one byte to s_fds[0], and the notifier on s_fds[1] calls exit from inside the event loop. If
    // socketpair fails, no handler is installed and the signals keep their default action.
    SignalQuit()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char c;
            [[maybe_unused]] auto n = ::read(s_fds[1], &c, 1);
            // 130 is the exit code for any of the three signals.
            QCoreApplication::exit(130);
        });
        struct sigaction sa {};
        // A captureless lambda converts to a plain function pointer, which is why the descriptors
        // are static and not members.
        sa.sa_handler = [](int) {
            char c = 1;
            [[maybe_unused]] auto n = ::write(s_fds[0], &c, 1);
        };
        sigemptyset(&sa.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing with
        // EINTR.
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
    }
    ~SignalQuit()
    {
        // Default handlers are restored before the descriptors close, so a later signal cannot
        // write to a closed descriptor.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::signal(sig, SIG_DFL);
        m_notifier.reset();
        if (s_fds[0] >= 0) {
            ::close(s_fds[0]);
            ::close(s_fds[1]);
        }
    }

private:
    static inline int s_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Scripted runs: errors, opened addresses and the window's state go to a
// file instead of the screen and the desktop.
class ScriptedRun {
public:
    // Active only when the state or screenshot variable is set; otherwise nothing is installed,
    // and watch() only keeps the predicted key.
    ScriptedRun()
        : m_statePath(qEnvironmentVariable("FOLIOFORGE_PLAYER_STATE")),
          m_shotPath(qEnvironmentVariable("FOLIOFORGE_PLAYER_SCREENSHOT"))
    {
        if (!active())
            return;
        // Print dialogs are cancelled; shell opens are reported as done.
        m_script.onRequest = [this](const dialogs::Request& r) {
            if (r.kind == dialogs::Kind::Error || r.kind == dialogs::Kind::Message)
                append("error " + r.text);
            else if (r.kind == dialogs::Kind::ShellOpen)
                append("open " + r.text);
        };
        dialogs::setScript(&m_script);
        // append() opens in append mode, so removing the file first leaves only this run's lines.
        if (!m_statePath.isEmpty())
            QFile::remove(m_statePath);
        // A run that never shows its pages still ends.
        QTimer::singleShot(120000, qApp, [this] {
            append(QStringLiteral("error timeout"));
            QCoreApplication::exit(2);
        });
    }
    ~ScriptedRun()
    {
        if (active()) {
            dialogs::setScript(nullptr);
        }
    }
    bool active() const { return !m_statePath.isEmpty() || !m_shotPath.isEmpty(); }

    void watch(PlayerWindow* w, const WorkFolder& work, RenderKey predicted)
    {
        m_predicted = predicted;
        if (!active())
            return;
        const QString folder = work.path();
        QObject::connect(w->pageView(), &PageView::firstPageRendered, w, [this] { m_firstPageNs = monotonicNs(); });
        // visiblePagesRendered can fire again after scrolling or zooming; m_done makes the report
        // run only once.
        QObject::connect(w->pageView(), &PageView::visiblePagesRendered, w, [this, w, folder] {
            if (m_done)
                return;
            m_done = true;
            // Let the rendered pages reach the screen first.
            QTimer::singleShot(50, w, [this, w, folder] { report(w, folder); });
        });
    }

    // Each line opens, writes and closes the file, so lines already appended stay even if the run
    // is ended early.
    void append(const QString& line)
    {
        if (m_statePath.isEmpty())
            return;
        QFile f(m_statePath);
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

private:
    // Finds the outline tree and actions by object name, so a name changed in PlayerWindow would
    // be reported as 0 here. render_dpi is device pixels per point times 72: 2.0 gives 144.000.
    void report(PlayerWindow* w, const QString& folder)
    {
        PageView* v = w->pageView();
        auto* outline = w->findChild<QTreeWidget*>(QStringLiteral("outlineTree"));
        auto* print = w->findChild<QAction*>(QStringLiteral("actionPrint"));
        auto visible = [w](const char* name) {
            auto* a = w->findChild<QAction*>(QLatin1String(name));
            return a && a->isVisible() ? 1 : 0;
        };
        append("title " + w->windowTitle());
        append("status " + w->statusText());
        append("pages " + QString::number(v->pageCount()));
        append("zoom " + ZoomModeName(v->zoomMode()) + " " + QString::number(v->zoom(), 'f', 3));
        // The outline count is 0 when the tree is hidden or missing.
        append("outline " + QString::number(outline && !outline->isHidden() ? outline->topLevelItemCount() : 0) +
               " font " + QString::number(outline ? outline->font().pointSize() : 0));
        append("print " + QString::number(print && print->isVisible() && print->isEnabled() ? 1 : 0));
        append("navigate " + QString::number(visible("actionNavigate")));
        append("fullscreen " + QString::number(visible("actionFullScreen")));
        append("icon " + QString::fromLatin1(platform::iconFingerprint(w->windowIcon())));
        append("workfolder " + folder);
        append("render_dpi " + QString::number(v->devicePixelsPerPoint() * 72.0, 'f', 3));
        append("firstpage_ns " + QString::number(m_firstPageNs));
        append(QStringLiteral("first_key predicted %1 shown %2")
                   .arg(m_predicted.scaleKey)
                   .arg(ScaleKey(v->devicePixelsPerPoint())));
        if (!m_shotPath.isEmpty()) {
            QPixmap shot;
            // On the X11 platform the screen area of the window is grabbed. Elsewhere, or when
            // that gives nothing, the widget renders itself.
            if (QScreen* s = w->screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
                shot = s->grabWindow(w->winId());
            if (shot.isNull())
                shot = w->grab();
            append(QStringLiteral("screenshot ") + (shot.save(m_shotPath) ? "ok" : "failed"));
        }
        append(QStringLiteral("done"));
        // Closing the last window ends the event loop, because quit-on-last-window-closed is set.
        w->close();
    }

    QString m_statePath, m_shotPath;
    dialogs::Script m_script;
    qint64 m_firstPageNs = 0;
    RenderKey m_predicted;
    bool m_done = false;
};

} // namespace

int RunPlayer(QApplication& app)
{
    const QString self = QCoreApplication::applicationFilePath();
    if (const QString report = qEnvironmentVariable("FOLIOFORGE_PLAYER_REPORT"); !report.isEmpty())
        return writeReport(self, report);

    app.setQuitOnLastWindowClosed(true);
    // Made first so that errors from every later step already reach the state file. Locals are
    // destroyed in reverse order, so the window goes before the package and the working folder.
    ScriptedRun scripted;
    SignalQuit signalQuit;
    const QString appName = QFileInfo(self).completeBaseName();
    // Every early failure shows an error and ends the run with exit code 1.
    auto fail = [&](const QString& text) {
        dialogs::showError(nullptr, appName, text);
        return 1;
    };

    // Removed on every way out of this function.
    WorkFolder work;
    if (!work.isValid())
        return fail(work.errorString());
    OwnPackage package;
    if (!LoadOwnPackage(self, package))
        return fail(package.error);
    OpenedDocument doc = OpenDocument(package.pdf);
    // A locked document would also fail usable(); it is checked first so it gets the password
    // message.
    if (doc.doc && doc.doc->isLocked())
        return fail(QObject::tr("The document is protected by a password and cannot be opened."));
    if (!doc.usable())
        return fail(QObject::tr("The document could not be opened: it is damaged or not a PDF document."));

    // Start image, carried fonts, additional files and the watch over listed
    // programs are prepared here, in `work`.

    // The first page is rendered while the window is being built.
    QScreen* screen = QGuiApplication::primaryScreen();
    // 1280 by 900 is used when no screen is reported.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    // Nine tenths of the available area, capped at 1400 by 1000: a 1920 by 1040 area gives 1400 by
    // 936.
    const QSize windowSize(std::min(1400, avail.width() * 9 / 10), std::min(1000, avail.height() * 9 / 10));
    auto renderer = std::make_unique<PageRenderer>();
    const RenderKey predicted = PlayerWindow::predictedFirstKey(package.options, doc.doc.get(), windowSize);
    // The renderer opens the same PdfSource again through its own device. If it cannot take the
    // document, the window is given no renderer.
    if (renderer->setDocument(package.pdf)) {
        renderer->request({predicted});
    } else {
        renderer.reset();
    }

    PrintCountStore printCounts;
    // The opened document moves into the window, which owns it from here on; doc is empty
    // afterwards.
    PlayerWindow window(package.options, std::move(doc), package.pdf, &printCounts, appName, std::move(renderer));
    if (!window.isReady())
        return fail(QObject::tr("The document could not be opened: it is damaged or not a PDF document."));
    // The icon is not needed for the first picture; it follows right after.
    const int64_t imageEnd = package.reader.stubSize();
    // A zero-delay timer runs once the event loop starts, after the window's first paint is
    // queued. self and imageEnd are captured by copy, and app outlives the loop.
    QTimer::singleShot(0, &app, [&app, self, imageEnd] { app.setWindowIcon(platform::loadOwnWindowIcon(self, imageEnd)); });
    std::unique_ptr<ClipboardGuard> clipboardGuard;
    // The guard lives until RunPlayer returns, which covers the whole event loop.
    if (package.options.blockScreenCopies)
        clipboardGuard = std::make_unique<ClipboardGuard>();

    window.resize(windowSize);
    // Connected before show(), so the render signals of the first paint are not missed.
    scripted.watch(&window, work, predicted);
    window.show();
    return app.exec();
}

} // namespace ff::player
