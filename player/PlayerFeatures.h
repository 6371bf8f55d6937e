#pragma once
// What the package adds to the plain viewer: the watermark, the carried fonts
// and files, the watch over listed programs and the clipboard guard. Made
// before the document opens (fonts must be in place by then), attached to
// the window, started once the window shows.
#include "player/FeatureOptions.h"
#include "player/Watermark.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace ff {
class PackageReader;
}

namespace ff::player {

class CarriedFiles;
class ClipboardGuard;
class PlayerWindow;
class PrivateFonts;
class ProgramCloser;
class WatermarkOverlay;
class WorkFolder;
struct PlayerOptions;

class PlayerFeatures : public QObject {
    Q_OBJECT
public:
    PlayerFeatures(PackageReader& reader, const QString& ownFile, WorkFolder& work, const PlayerOptions& options,
                   const format::WinSetBrower& switches);
    ~PlayerFeatures() override;

    void attach(PlayerWindow* window);
    // The window is on screen: the watch over programs and the extraction of
    // additional files begin.
    void windowShown();

    // Whether the work started by windowShown() has reached its first result
    // (files extracted, first check for programs made).
    bool settled() const;
    // Lines for the scripted state report; window coordinates.
    QStringList stateLines(QWidget* window) const;

signals:
    void settledChanged();

private:
    Watermark m_watermark;
    std::unique_ptr<PrivateFonts> m_fonts;
    std::unique_ptr<CarriedFiles> m_files;
    std::unique_ptr<ProgramCloser> m_closer;
    std::unique_ptr<ClipboardGuard> m_clipboard;
    QPointer<WatermarkOverlay> m_overlay;
};

} // namespace ff::player
