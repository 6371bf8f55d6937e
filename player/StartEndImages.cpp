/*
 * Turns a picture's option record into splash sequence settings, extracts and loads the picture,
 * and shows it in a frameless window whose opacity and closing are driven by a SplashSequence.
 * prepare() must succeed before start(), which does nothing otherwise. start() builds the sequence
 * and then the window, and wires the sequence's close and opacity signals to the window and the
 * log. waitUntilClosed() runs a local event loop until the sequence asks to close.
 */
#include "player/StartEndImages.h"

#include "format/PackageReader.h"
#include "player/OwnPackage.h"
#include "player/PlayerOptions.h"
#include "player/WorkFolder.h"
#include "util/PictureFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace ff::player {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Player", text);
}
} // namespace

bool SplashSettingsFor(const format::ImageOptions& options, SplashSettings& out, QString& error)
{
    // Resets out first, so no setting from an earlier picture survives a failure. A picture that
    // does not close by itself is closed by a click and keeps the default closetime.
    out = {};
    out.clickclose = !options.autoClose;
    if (options.autoClose) {
        const auto seconds = ParseHoldSeconds(options.seconds.text);
        if (!seconds) {
            error = tr("The picture's display time \"%1\" is not a whole number of seconds.").arg(options.seconds.text);
            return false;
        }
        out.closetime = *seconds;
    }
    // Fades are used only when the option asks for them and ShowsWithoutFades rejects the
    // picture's name.
    const bool fades = !ShowsWithoutFades(options.imageName);
    out.firsttrans = options.fadeIn && fades;
    out.secondtrans = options.fadeOut && fades;
    return true;
}

SplashWindow::SplashWindow(const QImage& picture, SplashBackground background, SplashSequence& sequence,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_sequence(sequence)
{
    setObjectName(QStringLiteral("splashWindow"));
    // Its closing is no reason for the program to end.
    setAttribute(Qt::WA_QuitOnClose, false);
    setCursor(Qt::PointingHandCursor);

    QImage shown = picture;
    // A picture larger than the screen is shown whole, scaled down.
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed 1280 by 900 area is used for scaling and centring.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    if (shown.width() > avail.width() || shown.height() > avail.height())
        shown = shown.scaled(avail.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QPixmap::fromImage(shown));
    // The label lets mouse events through, so releases over the picture reach
    // SplashWindow::mouseReleaseEvent.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setGeometry(0, 0, shown.width(), shown.height());
    setFixedSize(shown.size());
    ApplySplashBackground(this, background, shown);
    // Centres the window in the available area. This must come after setFixedSize so that rect()
    // already has the final size.
    move(avail.center() - rect().center());

    // Opacity runs from 0 to 255 in the sequence and from 0 to 1 on the window. The first value is
    // read here because start() starts the sequence before it builds the window.
    setWindowOpacity(sequence.effectiveOpacity() / 255.0);
    connect(&sequence, &SplashSequence::opacityChanged, this, [this](int value) { setWindowOpacity(value / 255.0); });
}

void SplashWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the window counts, so a press dragged off the picture and
    // released outside does not close it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_sequence.click();
}

SplashShow::SplashShow(Log log) : m_log(std::move(log)) {}

SplashShow::~SplashShow() = default;

bool SplashShow::prepare(PackageReader& reader, WorkFolder& work, format::ImageSlot slot, QString& error)
{
    QString readError;
    const format::ImageOptions options = ReadImageOptions(reader, slot, readError);
    if (!readError.isEmpty()) {
        error = readError;
        return false;
    }
    if (!SplashSettingsFor(options, m_settings, error))
        return false;
    // An empty name or a name the package lacks leaves bytes empty. That leads to the
    // missing-picture error below, as does a name the working folder cannot resolve or write.
    const PackageReader::Entry* entry = options.imageName.isEmpty() ? nullptr : reader.find(options.imageName);
    const QByteArray bytes = entry ? reader.read(*entry) : QByteArray();
    const auto path = work.resolve(options.imageName);
    if (bytes.isEmpty() || !path || !work.writeFile(options.imageName, bytes)) {
        error = tr("The picture \"%1\" is missing from this program.").arg(options.imageName);
        return false;
    }
    QString loadError;
    m_picture = LoadPicture(*path, &loadError);
    if (m_picture.isNull()) {
        error = tr("The picture \"%1\" cannot be shown: %2").arg(options.imageName, loadError);
        return false;
    }
    // The path is kept for start(), which chooses the window's background from it.
    m_path = *path;
    return true;
}

void SplashShow::start()
{
    // With nothing prepared, or with a window already made, start() returns at once, so it never
    // builds a second window.
    if (m_picture.isNull() || m_window)
        return;
    m_sequence = std::make_unique<SplashSequence>(m_clock);
    m_sequence->apply(m_settings);
    // The window takes its first opacity from the sequence, so a fade starts invisible.
    m_sequence->start();
    m_window = std::make_unique<SplashWindow>(m_picture, SplashBackgroundFor(m_path), *m_sequence);
    // m_closedBySequence tells waitUntilClosed() that the close came from the sequence and not
    // from its loop being ended some other way.
    QObject::connect(m_sequence.get(), &SplashSequence::closeRequested, m_window.get(), [this] {
        m_closedBySequence = true;
        if (m_log)
            m_log(QStringLiteral("closed"));
        m_window->close();
    });
    QObject::connect(m_sequence.get(), &SplashSequence::opacityChanged, m_window.get(), [this](int value) {
        if (value == 255 && m_log)
            m_log(QStringLiteral("opaque"));
    });
    // The hold is logged as -1 when a click closes the picture, and otherwise as its seconds.
    if (m_log)
        m_log(QStringLiteral("shown %1x%2 fades %3%4 hold %5")
                  .arg(m_window->width())
                  .arg(m_window->height())
                  .arg(m_settings.firsttrans ? 1 : 0)
                  .arg(m_settings.secondtrans ? 1 : 0)
                  .arg(m_settings.clickclose ? -1 : m_settings.closetime));
    m_window->show();
}

bool SplashShow::isRunning() const
{
    return m_sequence && !m_sequence->isClosed();
}

bool SplashShow::waitUntilClosed()
{
    // Nothing shown, or a sequence already closed, counts as closed normally.
    if (!isRunning())
        return true;
    QEventLoop loop;
    QObject::connect(m_sequence.get(), &SplashSequence::closeRequested, &loop, &QEventLoop::quit);
    // Another reason to end (a termination signal) ends this loop too.
    loop.exec();
    // When the loop ended for another reason, the window is closed here and false is returned.
    if (!m_closedBySequence)
        m_window->close();
    return m_closedBySequence;
}

} // namespace ff::player
