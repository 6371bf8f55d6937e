/*
 * Builds the package's extra features from its option entries and ties them to the player window.
 * The constructor reads the watermark, font, additional-file and program-list entries and installs
 * the fonts into the working folder at once. It creates the file extractor and the program closer
 * but does not start them. attach() adds the watermark overlay and print decoration, windowShown()
 * starts the two jobs, and settled() with settledChanged reports when both have a first result.
 */
#include "player/PlayerFeatures.h"

#include "format/PackageReader.h"
#include "player/CarriedFiles.h"
#include "player/ClipboardGuard.h"
#include "player/OwnPackage.h"
#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/PrivateFonts.h"
#include "player/ProgramCloser.h"
#include "player/WatermarkOverlay.h"


namespace ff::player {

namespace {
// Option files the player can do without read as empty.
QStringList linesOf(PackageReader& reader, const QString& name)
{
    // A missing or unreadable entry gives no lines, so each record is built from an empty file and
    // falls back to its defaults.
    QString error;
    const QByteArray bytes = ReadOptionEntry(reader, name, error);
    return error.isEmpty() ? format::OptionFileLines(bytes) : QStringList();
}
} // namespace

// The clipboard guard is made before anything is read, and fonts are installed here, before the
// document is opened.
PlayerFeatures::PlayerFeatures(PackageReader& reader, const QString& ownFile, WorkFolder& work,
                               const PlayerOptions& options, const format::WinSetBrower& switches)
{
    // Before anything of the document is read or shown.
    if (options.blockScreenCopies)
        m_clipboard = std::make_unique<ClipboardGuard>();

    using namespace format;
    const WatermarkOptions wm =
        WatermarkOptions::fromRecord(WaterOptions::fromLines(linesOf(reader, WaterOptions::archiveName())));
    QByteArray image;
    // The image entry is read only for an image watermark; a read error leaves image empty.
    if (wm.form == WatermarkForm::Image) {
        QString error;
        image = ReadOptionEntry(reader, WaterOptions::imageArchiveName(), error);
    }
    m_watermark = Watermark(wm, image);

    m_fonts = std::make_unique<PrivateFonts>();
    // This font list is read as file names.
    const FontList::Kind kind = FontList::Kind::FileNames;
    const FontList fonts = FontList::fromLines(linesOf(reader, FontList{kind, false, {}}.archiveName()), kind);
    m_fonts->install(reader, work, CarriedFontNames(fonts));

    if (options.restoreAdditionalFiles) {
        const QStringList names =
            AdditionalFileNames(AdditionalList::fromLines(linesOf(reader, AdditionalList::archiveName())));
        // No link handler is installed when no files are listed, and the destructor clears it only
        // when m_files exists.
        if (!names.isEmpty()) {
            m_files = std::make_unique<CarriedFiles>(ownFile, names, work);
            connect(m_files.get(), &CarriedFiles::finished, this, &PlayerFeatures::settledChanged);
            // The handler holds a raw pointer to m_files, which stays valid because the destructor
            // removes the handler. With open true it opens the linked file; with false it only
            // asks whether the file is carried.
            SetFileLinkHandler([files = m_files.get()](const QString& link, bool open) {
                return open ? files->openLink(link) : files->carries(link);
            });
        }
    }

    if (switches.closePrograms) {
        const ProgramWatch watch =
            ProgramWatch::fromRecords(AppList::fromLines(linesOf(reader, AppList::archiveName())),
                                      AppTime::fromLines(linesOf(reader, AppTime::archiveName())));
        if (!watch.names.isEmpty()) {
            m_closer = std::make_unique<ProgramCloser>(watch.names, watch.intervalSeconds);
            // checked fires after every check, but only the first one changes settled(), so
            // settledChanged is emitted once for it.
            connect(m_closer.get(), &ProgramCloser::checked, this, [this] {
                if (m_closer->checks() == 1)
                    emit settledChanged();
            });
        }
    }
}

PlayerFeatures::~PlayerFeatures()
{
    if (m_files)
        SetFileLinkHandler(nullptr);
}

void PlayerFeatures::attach(PlayerWindow* window)
{
    if (!m_watermark.isActive())
        return;
    // The overlay is a child of the view's viewport, which deletes it. m_overlay is a QPointer, so
    // it reads null after that.
    m_overlay = new WatermarkOverlay(m_watermark, window->pageView()->viewport());
    // Paper carries the watermark in the same place on the page.
    window->setPageDecoration([wm = m_watermark](QPainter& p, const QRect& page, double dotsPerInch) {
        wm.paintOnPage(p, page, dotsPerInch);
    });
}

void PlayerFeatures::windowShown()
{
    if (m_closer)
        m_closer->start();
    if (m_files)
        m_files->start();
}

bool PlayerFeatures::settled() const
{
    // A job that was never created counts as done; the closer counts once it has made at least one
    // check.
    return (!m_files || m_files->isFinished()) && (!m_closer || m_closer->checks() > 0);
}

QStringList PlayerFeatures::stateLines(QWidget* window) const
{
    QStringList out;
    if (m_overlay) {
        // Mapped into window coordinates, so the overlay and viewport rectangles can be compared
        // directly.
        const QRect r(m_overlay->mapTo(window, QPoint(0, 0)), m_overlay->size());
        const char* form = m_watermark.options().form == WatermarkForm::Image ? "image" : "text";
        out << QStringLiteral("watermark %1 %2 %3 %4 %5").arg(QLatin1String(form)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        const QWidget* vp = m_overlay->parentWidget();
        const QRect v(vp->mapTo(window, QPoint(0, 0)), vp->size());
        out << QStringLiteral("viewport %1 %2 %3 %4").arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height());
    }
    // The fonts line is always written, even when no font was installed.
    out << QStringLiteral("fonts ") + m_fonts->installed().join(QLatin1Char(' '));
    if (m_files)
        for (auto it = m_files->extracted().cbegin(); it != m_files->extracted().cend(); ++it)
            out << QStringLiteral("extracted %1 %2").arg(it.key()).arg(it.value());
    if (m_closer)
        for (const QString& c : m_closer->closed())
            out << QStringLiteral("closed ") + c;
    return out;
}

} // namespace ff::player
