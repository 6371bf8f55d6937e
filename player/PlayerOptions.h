#pragma once
// What the player makes of winoptions.dll: its window's features. The file's
// lines and their fallbacks belong to the record in format/.
#include "format/OptionRecords.h"

#include <QString>

namespace ff::player {

enum class ZoomMode { ActualSize, WholePage, FitWidth, Custom };

// winoptions.dll: the viewer window.
struct PlayerOptions {
    QString title;                   // empty: the program's own name
    bool printLimitValid = true;     // the limit was a whole number
    int maxPrints = 0;               // 0: no limit
    bool allowPrint = false;
    bool openAddressOnClose = false;
    QString closeAddress;
    bool navigateButton = false;
    bool fullScreenButtons = false;
    bool blockScreenCopies = false;
    QString navigateAddress;
    QString printCountKey;
    bool restoreAdditionalFiles = false;
    QString statusText;
    ZoomMode initialView = ZoomMode::FitWidth;
    int outlineFontSize = format::WinOptions::kOutlineFontSizeFallback;

    static PlayerOptions fromRecord(const format::WinOptions& record);
    // Whether printing is offered after `printed` prints of this output.
    bool printAvailable(int printed) const;
};

QString ZoomModeName(ZoomMode mode); // "actual", "whole", "fit", "custom"

} // namespace ff::player
