#pragma once
// The small text files that tell the player how to present its document, and
// the archive names of everything carried beside them.
#include "settings/ConversionSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ff::options {

// Staging file names; the archive name is kOptionFolder + the same name.
inline constexpr char kWinSetBrower[] = "winsetbrower.dll";
inline constexpr char kWaterOptions[] = "wateroptions.dll";
inline constexpr char kWinOptions[] = "winoptions.dll";
inline constexpr char kTrmack1[] = "trmack1.dll";
inline constexpr char kTrmack2[] = "trmack2.dll";
inline constexpr char kAppLists[] = "applists.dll";
inline constexpr char kAppTime[] = "apptime.dll";
inline constexpr char kTrmacke1[] = "trmacke1.dll";
inline constexpr char kTrmacke2[] = "trmacke2.dll";
inline constexpr char kAddias[] = "addias.dll";
inline constexpr char kWaterImage[] = "wateroptionimage.dll";

inline constexpr char kOptionFolder[] = "option\\";
inline constexpr char kFontFolder[] = "myfont\\";
inline constexpr char kAdditionalFolder[] = "addi\\";

QString OptionArchiveName(const char* fileName);

// From the last dot of the file name, dot included, as spelled; empty when the
// file name has no dot.
QString FileExtension(const QString& path);
// The file name without its folder and without its last extension.
QString BaseName(const QString& path);
// The file name without its folder.
QString FileName(const QString& path);

// "option\1" (start) or "option\2" (end) followed by the image's extension.
QString ImageArchiveName(int which, const QString& imagePath);
QString FontArchiveName(const QString& fontPath);
QString AdditionalArchiveName(const QString& path);

// Trim the whole text, split into lines, trim every line, drop empty ones and
// upper-case the ASCII letters of the rest.
QStringList ExclusionList(const QString& memoText);

enum class WatermarkForm { None, Text, Image };
WatermarkForm WatermarkFormOf(const ConversionSettings& s);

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

// The lines of each file. `id` is a fresh identifier for the output.
QStringList WinSetBrowerLines(const ConversionSettings& s, const QString& sourcefile, const QStringList& exclusion,
                              const QString& id);
QStringList WaterOptionsLines(const ConversionSettings& s);
QStringList WinOptionsLines(const ConversionSettings& s, const QString& sourcefile, const QString& id);
QStringList ImageOptionLines(const ImageDetails& d, int which);
QStringList AppListsLines(const QStringList& exclusion);
QStringList AppTimeLines(const ConversionSettings& s);
QStringList FontListLines(const ConversionSettings& s, bool archiveNames);
QStringList AdditionalListLines(const ConversionSettings& s);

// Every line followed by CR LF, in the ANSI code page.
QByteArray EncodeLines(const QStringList& lines);
// Creates or replaces the file with the encoded lines; raises IoError.
void WriteOptionFile(const QString& path, const QStringList& lines);

} // namespace ff::options
