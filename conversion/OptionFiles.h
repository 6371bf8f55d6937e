#pragma once
// The converter's side of the option files: what each record holds for one
// conversion, taken from the settings. The files' lines and the archive names
// belong to format/.
#include "format/OptionRecords.h"
#include "settings/ConversionSettings.h"

#include <QString>
#include <QStringList>

namespace ff::options {

// Trim the whole text, split into lines, trim every line, drop empty ones and
// upper-case the ASCII letters of the rest.
QStringList ExclusionList(const QString& memoText);

format::WaterOptions::Form WatermarkFormOf(const ConversionSettings& s);

bool StartImageInEffect(const ConversionSettings& s);
bool EndImageInEffect(const ConversionSettings& s);
bool ClosingInEffect(const ConversionSettings& s, const QStringList& exclusion);
bool AdditionalFilesInEffect(const ConversionSettings& s);
// The font files that exist, in list order, when fonts are embedded.
QStringList CarriedFonts(const ConversionSettings& s);
// The title of the viewer window for this source.
QString WindowTitle(const ConversionSettings& s, const QString& sourcefile);
// Trims the navigate address in place, as every conversion does first.
void TrimNavigateAddress(ConversionSettings& s);

// The record of each file. `id` is a fresh identifier for the output.
format::WinSetBrower WinSetBrowerRecord(const ConversionSettings& s, const QString& sourcefile,
                                        const QStringList& exclusion, const QString& id);
format::WaterOptions WaterOptionsRecord(const ConversionSettings& s);
format::WinOptions WinOptionsRecord(const ConversionSettings& s, const QString& sourcefile, const QString& id);
format::ImageOptions ImageOptionsRecord(const ImageDetails& d, format::ImageSlot slot);
format::AppList AppListRecord(const QStringList& exclusion);
format::AppTime AppTimeRecord(const ConversionSettings& s);
format::FontList FontListRecord(const ConversionSettings& s, format::FontList::Kind kind);
format::AdditionalList AdditionalListRecord(const ConversionSettings& s);

} // namespace ff::options
