/*
 * Turns the parsed window-options record into PlayerOptions, trimming the address and key fields
 * and mapping openMode to a zoom mode, and decides whether printing is offered.
 */
#include "player/PlayerOptions.h"

namespace ff::player {

PlayerOptions PlayerOptions::fromRecord(const format::WinOptions& r)
{
    PlayerOptions o;
    o.title = r.title;
    o.printLimitValid = r.maxPrintsValid;
    o.maxPrints = r.maxPrints;
    o.allowPrint = r.allowPrint;
    o.openAddressOnClose = r.openAddressOnClose;
    o.closeAddress = r.closeAddress.trimmed();
    o.navigateButton = r.navigateButton;
    o.fullScreenButtons = r.fullScreenButtons;
    o.blockScreenCopies = r.blockScreenCopies;
    o.navigateAddress = r.navigateAddress.trimmed();
    o.printCountKey = r.printCountKey.trimmed();
    o.restoreAdditionalFiles = r.restoreAdditionalFiles;
    o.statusText = r.statusText;
    // openMode 0 is actual size, 1 is whole page, and any other value is fit width.
    o.initialView = r.openMode == 0 ? ZoomMode::ActualSize : r.openMode == 1 ? ZoomMode::WholePage : ZoomMode::FitWidth;
    o.outlineFontSize = r.outlineFontSize;
    return o;
}

bool PlayerOptions::printAvailable(int printed) const
{
    // Needs permission and a valid limit. A limit of 0 means unlimited; with maxPrints 3, printing
    // is offered after 0, 1 or 2 prints but not after 3.
    return allowPrint && printLimitValid && (maxPrints == 0 || printed < maxPrints);
}

QString ZoomModeName(ZoomMode mode)
{
    switch (mode) {
    case ZoomMode::ActualSize: return QStringLiteral("actual");
    case ZoomMode::WholePage: return QStringLiteral("whole");
    case ZoomMode::FitWidth: return QStringLiteral("fit");
    // Custom breaks out to the shared fallback, which also covers any value outside the enum.
    case ZoomMode::Custom: break;
    }
    return QStringLiteral("custom");
}

} // namespace ff::player
