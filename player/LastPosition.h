#pragma once
// Where the reader left each output: the page, the place on it, the zoom and
// whether the thumbnails were shown, kept in the player's settings file under
// the output's identifier and restored when that output opens again.
#include "player/PlayerOptions.h"

#include <QObject>
#include <QString>
#include <optional>

namespace ff::player {

struct ViewPosition {
    int page = 0;       // from 0
    double top = 0;     // fraction of the page at the top of the view
    double left = 0;    // fraction of the column's width at the left of the view
    ZoomMode mode = ZoomMode::FitWidth;
    double zoom = 1.0;  // 1.0 is actual size; used for the custom mode
    bool thumbnails = false;
};

class LastPositionStore {
public:
    // The player's settings file, shared with the print counts.
    explicit LastPositionStore(QString file);
    LastPositionStore();

    // Nothing for an empty identifier, one never saved, or values that cannot be read.
    std::optional<ViewPosition> load(const QString& identifier) const;
    void save(const QString& identifier, const ViewPosition& position) const;

private:
    QString m_file;
};

class PlayerWindow;

// Restores the window's view when it first shows and saves it when it closes
// (or the program is ended). Does nothing for an output without identifier.
class LastPosition : public QObject {
    Q_OBJECT
public:
    LastPosition(PlayerWindow* window, LastPositionStore store, QString identifier);
    ~LastPosition() override;

    static ViewPosition current(const PlayerWindow* window);
    static void apply(PlayerWindow* window, const ViewPosition& position);
    bool restored() const { return m_restored; }
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlayerWindow* m_window;
    LastPositionStore m_store;
    QString m_identifier;
    bool m_shown = false;
    bool m_restored = false;
    bool m_saved = false;
};

} // namespace ff::player
