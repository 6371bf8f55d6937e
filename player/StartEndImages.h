#pragma once
// The start picture, shown before the player's window opens, and the end
// picture, shown when it has closed: extracted into the working folder and
// shown through the same fade / hold / click sequence as the converter's
// preview.
#include "format/OptionRecords.h"
#include "util/SplashBackground.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace ff {
class PackageReader;
}

namespace ff::player {

class WorkFolder;

// How one picture of trmack1.dll / trmack2.dll is shown: the sequence's
// settings; false with `error` set when the picture is to close by itself
// after a time that is not a whole number of seconds. ".png" and ".gif"
// pictures show without fades.
bool SplashSettingsFor(const format::ImageOptions& options, SplashSettings& out, QString& error);

// A frameless, top-most, centred window that shows one picture; the sequence
// sets its opacity and a click on the picture goes to the sequence.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow(const QImage& picture, SplashBackground background, SplashSequence& sequence,
                 QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SplashSequence& m_sequence;
};

// Reads one picture's option file and shows the picture. Steps are reported
// through `log` (scripted runs write them to their state file).
class SplashShow {
public:
    using Log = std::function<void(const QString& event)>;
    explicit SplashShow(Log log = {});
    ~SplashShow();

    // Extracts and loads the picture named by the option file `optionsName`.
    // False with `error` set when the file or the picture cannot be used.
    bool prepare(PackageReader& reader, WorkFolder& work, format::ImageSlot slot, QString& error);
    // Shows the window and starts the sequence; returns at once.
    void start();
    // Runs the events until the window has closed; false when something else
    // (a termination signal) ended the wait first.
    bool waitUntilClosed();
    bool isRunning() const;

private:
    Log m_log;
    QImage m_picture;
    QString m_path;
    SplashSettings m_settings;
    RealSplashClock m_clock;
    std::unique_ptr<SplashSequence> m_sequence;
    std::unique_ptr<SplashWindow> m_window;
    bool m_closedBySequence = false;
};

} // namespace ff::player
