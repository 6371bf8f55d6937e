#pragma once
// Writing the output executable: stub image, PDF section, package section.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ff::platform {
class ExclusiveFile;
}

namespace ff {

bool ExtractStubResource(const QString& resType, const QString& resName, const QString& targetPath);
bool AppendPdfSection(const QString& pdfPath, const QString& targetPath);
// archiveNames may be null or shorter than sourcePaths: a missing or empty name
// means the file name of the source path.
bool AppendPackage(const QString& targetPath, const QStringList& sourcePaths, const QStringList* archiveNames);

// Inner routines.
bool ExtractCompressedStream(const QString& targetPath, const unsigned char* resource, int64_t resourceSize);
int64_t AppendScrambledFile(const QString& pdfPath, platform::ExclusiveFile& target);
void CopyScrambled(platform::ExclusiveFile& source, platform::ExclusiveFile& target, int64_t count);
void ScrambleNibbles(uint8_t* buffer, int64_t count);
int64_t WritePackageBody(const QStringList& sourcePaths, const QStringList* archiveNames,
                         platform::ExclusiveFile& target, QString& directory);
void AppendPackageEntry(const QString& sourcePath, const QString& archiveName, platform::ExclusiveFile& target,
                        QString& directory, int64_t& entryCount);
int64_t AppendCompressedFile(const QString& sourcePath, platform::ExclusiveFile& target);
// Compresses count bytes of source into target (count 0: the whole source).
void CopyChunked(platform::ExclusiveFile& source, platform::ExclusiveFile& target, int64_t count);

} // namespace ff
