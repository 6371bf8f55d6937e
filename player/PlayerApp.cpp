#include "player/PlayerApp.h"

#include "platform/Dialogs.h"
#include "player/CarriedFiles.h"
#include "player/FindBar.h"
#include "player/LastPosition.h"
#include "player/OwnPackage.h"
#include "player/PageRenderer.h"
#include "player/PageView.h"
#include "player/PlayerFeatures.h"
#include "player/PlayerWindow.h"
#include "player/PrintCountStore.h"
#include "player/StartEndImages.h"
#include "player/ThumbnailPanel.h"
#include "player/WebAddress.h"
#include "player/WorkFolder.h"
#include "platform/WindowIcon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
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
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What the package holds, for scripted checks of the container.
int writeReport(const QString& self, const QString& reportPath)
{
    QFile out(reportPath);
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    PackageReader reader;
    QByteArray pdf;
    QString error;
    if (!reader.open(self))
        error = reader.errorString();
    else if (pdf = reader.readPdf(); pdf.isNull())
        error = reader.errorString();
    // Our resources end where the image ends: before the PDF in an output, at
    // the end of a bare player.
    const QByteArray icon =
        "icon " + platform::iconFingerprint(platform::loadOwnWindowIcon(self, reader.stubSize() > 0 ? reader.stubSize() : -1)) + "\n";
    if (!error.isEmpty()) {
        out.write("error " + error.toUtf8() + "\n");
        out.write(icon);
        return 1;
    }
    out.write("pdf " + QByteArray::number(pdf.size()) + " " +
              QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex() + "\n");
    int status = 0;
    for (const auto& e : reader.entries()) {
        // Entry by entry in pieces: a huge stated size costs no memory.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        int64_t size = 0;
        const bool ok = reader.readInto(e, [&](const char* data, int64_t n) {
            hash.addData(QByteArrayView(data, qsizetype(n)));
            size += n;
            return true;
        });
        if (!ok) {
            out.write("error " + reader.errorString().toUtf8() + "\n");
            status = 1;
            continue;
        }
        out.write("entry " + e.name.toUtf8() + " " + QByteArray::number(size) + " " + hash.result().toHex() + "\n");
    }
    out.write(icon);
    return status;
}

// A termination signal (logout, kill) ends the event loop, so the working
// folder is still removed; it is no closing by the reader, so no address is
// opened for it.
class SignalQuit {
public:
    SignalQuit()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char c;
            [[maybe_unused]] auto n = ::read(s_fds[1], &c, 1);
            QCoreApplication::exit(130);
        });
        struct sigaction sa {};
        sa.sa_handler = [](int) {
            char c = 1;
            [[maybe_unused]] auto n = ::write(s_fds[0], &c, 1);
        };
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
    }
    ~SignalQuit()
    {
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
    ScriptedRun()
        : m_statePath(qEnvironmentVariable("FOLIOFORGE_PLAYER_STATE")),
          m_shotPath(qEnvironmentVariable("FOLIOFORGE_PLAYER_SCREENSHOT")),
          m_findText(qEnvironmentVariable("FOLIOFORGE_PLAYER_FIND"))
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
        SetFileOpener([this](const QString& path) {
            QFile f(path);
            const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            append("openfile " + QFileInfo(path).fileName() + " " + QString::number(data.size()) + " " +
                   QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
            return true;
        });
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
            SetFileOpener(nullptr);
        }
    }
    bool active() const { return !m_statePath.isEmpty() || !m_shotPath.isEmpty(); }

    void watch(PlayerWindow* w, const WorkFolder& work, RenderKey predicted, bool blockScreenCopies,
               PlayerFeatures* features)
    {
        m_predicted = predicted;
        m_blockScreenCopies = blockScreenCopies;
        m_features = features;
        if (!active())
            return;
        const QString folder = work.path();
        QObject::connect(w->pageView(), &PageView::firstPageRendered, w, [this] { m_firstPageNs = monotonicNs(); });
        auto ready = [this, w, folder] {
            if (m_done || !w->pageView()->visiblePagesReady() || m_waitFind || m_waitThumbnails)
                return;
            m_done = true;
            // Let the rendered pages reach the screen first, and the work
            // started with the window come to its first result.
            QTimer::singleShot(50, w, [this, w, folder] { whenSettled(w, folder); });
        };
        QObject::connect(w->pageView(), &PageView::visiblePagesRendered, w, ready);
        // Thumbnails shown at the start are waited for as well.
        QObject::connect(w->thumbnailPanel(), &ThumbnailPanel::visibleThumbnailsRendered, w, [this, ready] {
            m_waitThumbnails = false;
            ready();
        });
        QTimer::singleShot(0, w, [this, w] { m_waitThumbnails = w->thumbnailsShown() && w->thumbnailPanel()->thumbnailCount() == 0; });
        // A text to find: the report waits for the first match, or for the end of a fruitless search.
        if (!m_findText.isEmpty()) {
            m_waitFind = true;
            auto found = [this, ready] {
                if (m_waitFind)
                    m_findHitNs = monotonicNs();
                m_waitFind = false;
                ready();
            };
            QObject::connect(w->findBar(), &FindBar::matchShown, w, found);
            QObject::connect(w->findBar(), &FindBar::searchFinished, w, found);
            QTimer::singleShot(0, w, [this, w] {
                m_findStartNs = monotonicNs();
                w->findBar()->find(m_findText);
            });
        }
    }

    // Steps of the start or end picture, stamped with the monotonic clock.
    SplashShow::Log splashLog(const QString& which)
    {
        if (!active())
            return {};
        return [this, which](const QString& event) { append(which + " " + QString::number(monotonicNs()) + " " + event); };
    }

    void append(const QString& line)
    {
        if (m_statePath.isEmpty())
            return;
        QFile f(m_statePath);
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

private:
    // Pages may be ready while a start picture still keeps the window closed.
    // FOLIOFORGE_PLAYER_CLICK=<x>,<y> clicks the page column's viewport there;
    // FOLIOFORGE_PLAYER_HOLD=<file> writes "shown" and waits for that file.
    void whenSettled(PlayerWindow* w, const QString& folder)
    {
        if (!w->isVisible()) {
            QTimer::singleShot(50, w, [this, w, folder] { whenSettled(w, folder); });
            return;
        }
        if (m_features && !m_features->settled()) {
            QObject::connect(m_features, &PlayerFeatures::settledChanged, w, [this, w, folder] {
                if (m_features->settled() && !std::exchange(m_settled, true))
                    whenSettled(w, folder);
            });
            return;
        }
        const QStringList click = qEnvironmentVariable("FOLIOFORGE_PLAYER_CLICK").split(QLatin1Char(','));
        if (click.size() == 2) {
            QWidget* vp = w->pageView()->viewport();
            const QPoint at(click[0].toInt(), click[1].toInt());
            QWidget* target = vp->childAt(at) ? vp->childAt(at) : vp;
            const QPointF local = target->mapFrom(vp, at);
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, local, target->mapToGlobal(local), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &e);
            }
        }
        if (const QString hold = qEnvironmentVariable("FOLIOFORGE_PLAYER_HOLD"); !hold.isEmpty()) {
            append(QStringLiteral("shown"));
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [this, w, folder, hold, poll] {
                if (QFileInfo::exists(hold)) {
                    poll->stop();
                    report(w, folder);
                }
            });
            poll->start(50);
            return;
        }
        report(w, folder);
    }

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
        append("page " + QString::number(v->currentPage() + 1));
        append("zoom " + ZoomModeName(v->zoomMode()) + " " + QString::number(v->zoom(), 'f', 3));
        append("outline " + QString::number(outline && !outline->isHidden() ? outline->topLevelItemCount() : 0) +
               " font " + QString::number(outline ? outline->font().pointSize() : 0));
        append("print " + QString::number(print && print->isVisible() && print->isEnabled() ? 1 : 0));
        append("navigate " + QString::number(visible("actionNavigate")));
        append("fullscreen " + QString::number(visible("actionFullScreen")));
        append("icon " + QString::fromLatin1(platform::iconFingerprint(w->windowIcon())));
        append("workfolder " + folder);
        if (!m_findText.isEmpty()) {
            const SearchMatches& m = w->findBar()->matches();
            append(QStringLiteral("find page %1 match %2 of %3").arg(m.current().page + 1).arg(m.ordinal()).arg(m.total()));
            append("findstatus " + w->findBar()->statusText());
            append(QStringLiteral("find_ns %1 %2").arg(m_findStartNs).arg(m_findHitNs));
        }
        append("thumbnails " + QString::number(w->thumbnailsShown() ? w->thumbnailPanel()->thumbnailCount() : -1));
        if (m_features)
            for (const QString& l : m_features->stateLines(w))
                append(l);
        append("render_dpi " + QString::number(v->devicePixelsPerPoint() * 72.0, 'f', 3));
        append("firstpage_ns " + QString::number(m_firstPageNs));
        append(QStringLiteral("first_key predicted %1 shown %2")
                   .arg(m_predicted.scaleKey)
                   .arg(ScaleKey(v->devicePixelsPerPoint())));
        // A scripted run may not take the screen copy the output forbids.
        if (!m_shotPath.isEmpty() && m_blockScreenCopies) {
            append(QStringLiteral("screenshot refused"));
        } else if (!m_shotPath.isEmpty()) {
            QPixmap shot;
            if (QScreen* s = w->screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
                shot = s->grabWindow(w->winId());
            if (shot.isNull())
                shot = w->grab();
            append(QStringLiteral("screenshot ") + (shot.save(m_shotPath) ? "ok" : "failed"));
        }
        append(QStringLiteral("done"));
        w->close();
    }

    QString m_statePath, m_shotPath, m_findText;
    bool m_waitFind = false;
    qint64 m_findStartNs = 0, m_findHitNs = 0;
    bool m_waitThumbnails = false;
    dialogs::Script m_script;
    qint64 m_firstPageNs = 0;
    RenderKey m_predicted;
    bool m_blockScreenCopies = false;
    PlayerFeatures* m_features = nullptr;
    bool m_done = false;
    bool m_settled = false;
};

} // namespace

// The file whose document the player shows: its own, or, when the launcher of
// an output that carries its libraries started it, that output.
QString OwnFile(const QStringList& args)
{
    if (args.size() >= 3 && args.at(1) == QLatin1String("--document"))
        return QFileInfo(args.at(2)).absoluteFilePath();
    return QCoreApplication::applicationFilePath();
}

int RunPlayer(QApplication& app)
{
    const QString self = OwnFile(QCoreApplication::arguments());
    if (const QString report = qEnvironmentVariable("FOLIOFORGE_PLAYER_REPORT"); !report.isEmpty())
        return writeReport(self, report);

    app.setQuitOnLastWindowClosed(true);
    ScriptedRun scripted;
    SignalQuit signalQuit;
    // The program's name: a Linux output is named after its PDF without an
    // extension ("Report.final"); a Windows-style name loses its ".exe".
    QString appName = QFileInfo(self).fileName();
    if (appName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        appName.chop(4);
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
    // Carried fonts must be in place before the document opens, and the
    // clipboard taken note of before anything of it shows.
    PlayerFeatures features(package.reader, self, work, package.options, package.switches);
    OpenedDocument doc = OpenDocument(package.pdf);
    if (doc.doc && doc.doc->isLocked())
        return fail(QObject::tr("The document is protected by a password and cannot be opened."));
    if (!doc.usable())
        return fail(QObject::tr("The document could not be opened: it is damaged or not a PDF document."));

    // The start picture shows while the window is being built; the window
    // opens when the picture has closed.
    SplashShow startImage(scripted.splashLog(QStringLiteral("startimage")));
    if (package.switches.startImage) {
        QString error;
        if (startImage.prepare(package.reader, work, format::ImageSlot::Start, error))
            startImage.start();
        else
            dialogs::showError(nullptr, appName, error);
    }

    // The first page is rendered while the window is being built.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    const QSize windowSize(std::min(1400, avail.width() * 9 / 10), std::min(1000, avail.height() * 9 / 10));
    auto renderer = std::make_unique<PageRenderer>();
    const RenderKey predicted = PlayerWindow::predictedFirstKey(package.options, doc.doc.get(), windowSize);
    if (renderer->setDocument(package.pdf)) {
        renderer->request({predicted});
    } else {
        renderer.reset();
    }

    PrintCountStore printCounts;
    PlayerWindow window(package.options, std::move(doc), package.pdf, &printCounts, appName, std::move(renderer));
    if (!window.isReady())
        return fail(QObject::tr("The document could not be opened: it is damaged or not a PDF document."));
    // The icon is not needed for the first picture; it follows right after.
    const int64_t imageEnd = package.reader.stubSize();
    QTimer::singleShot(0, &app, [&app, self, imageEnd] { app.setWindowIcon(platform::loadOwnWindowIcon(self, imageEnd)); });
    features.attach(&window);

    // Reopens where the reader left this output; line 15's view is for the first time only.
    LastPosition lastPosition(&window, LastPositionStore(), package.options.printCountKey);
    window.resize(windowSize);
    scripted.watch(&window, work, predicted, package.options.blockScreenCopies, &features);
    if (!startImage.waitUntilClosed())
        return 130; // ended by a termination signal
    scripted.append("window_ns " + QString::number(monotonicNs()));
    window.show();
    features.windowShown();
    const int code = app.exec();

    // The end picture, once the reader has closed the window.
    if (code == 0 && package.switches.endImage) {
        SplashShow endImage(scripted.splashLog(QStringLiteral("endimage")));
        QString error;
        if (endImage.prepare(package.reader, work, format::ImageSlot::End, error)) {
            endImage.start();
            endImage.waitUntilClosed();
        } else {
            dialogs::showError(nullptr, appName, error);
        }
    }
    return code;
}

} // namespace ff::player
