#pragma once
// What the player reads from the option files in its package: one value a
// line, read by position. A missing or unreadable line takes a fallback.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ff::player {

// Archive names of the option files the player reads.
inline const QString kWinOptionsName = QStringLiteral("option\\winoptions.dll");
inline const QString kBrowserSwitchesName = QStringLiteral("option\\winsetbrower.dll");

enum class ZoomMode { ActualSize, WholePage, FitWidth, Custom };

// Decodes an option file (ANSI unless it starts with a byte-order mark) and
// splits it into lines at CR LF, CR or LF. An empty file has no lines.
QStringList OptionFileLines(const QByteArray& bytes);

// A line read as a whole number (spaces around it allowed).
bool ParseWholeNumber(const QString& line, int& value);

// winoptions.dll: the viewer window.
struct PlayerOptions {
    QString title;                 // 1; empty: the program's own name
    bool printLimitValid = true;   // 2 held a whole number, not negative
    int maxPrints = 0;             // 2; 0: no limit
    bool allowPrint = false;       // 4
    bool openAddressOnClose = false; // 5
    QString closeAddress;          // 6
    bool navigateButton = false;   // 8
    bool fullScreenButtons = false; // 9
    bool blockScreenCopies = false; // 10
    QString navigateAddress;       // 11
    QString printCountKey;         // 12
    bool restoreAdditionalFiles = false; // 13
    QString statusText;            // 14
    ZoomMode initialView = ZoomMode::FitWidth; // 15
    int outlineFontSize = 8;       // 16

    static PlayerOptions fromLines(const QStringList& lines);
    // Whether printing is offered after `printed` prints of this output.
    bool printAvailable(int printed) const;
};

// winsetbrower.dll: general switches.
struct BrowserSwitches {
    QString documentName;        // 1: "~~~~~" plus the document's extension
    bool startImage = false;     // 3
    bool closePrograms = false;  // 8

    static BrowserSwitches fromLines(const QStringList& lines);
};

QString ZoomModeName(ZoomMode mode); // "actual", "whole", "fit", "custom"

} // namespace ff::player
