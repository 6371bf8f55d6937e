#pragma once
// The author's defaults for four pages of the main window, one small JSON file
// per page in the defaults folder.
#include "settings/ConversionSettings.h"

#include <QString>
#include <functional>

namespace ff {

enum class DefaultsPage { General, Logo, Watermark, ExcludeApp };

// "general.jsn", "logo.jsn", "watermark.jsn", "excludeapp.jsn".
QString DefaultsFileName(DefaultsPage page);
// The shared application data folder + "zelmora/folioforgepro/".
QString DefaultsFolder();

// Called when a load changes a toggle's state, so the window can run that
// toggle's click handler.
using ToggleChanged = std::function<void(Toggle)>;

// The page's file content (without the line break).
QString DefaultsText(DefaultsPage page, const ConversionSettings& s);
// Applies a file's text member by member in load order. Returns true when
// every member was applied; on invalid JSON nothing changes, on a missing or
// unusable member the earlier members keep their new values.
bool ApplyDefaultsText(DefaultsPage page, const QString& text, ConversionSettings& s,
                       const ToggleChanged& changed = {});

// Writes the page's file; raises IoError when it cannot be written.
void SaveDefaults(const QString& folder, DefaultsPage page, const ConversionSettings& s);
// Loads the page's file: nothing happens without a file (the folder is made on
// the way); raises IoError when the file exists but cannot be read.
bool LoadDefaults(const QString& folder, DefaultsPage page, ConversionSettings& s,
                  const ToggleChanged& changed = {});

} // namespace ff
