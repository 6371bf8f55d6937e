#pragma once
// Shared file and path helpers.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace ff {

// The input/output error raised by the text-file helpers.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString GetSpecialFolder(int csidl);
QString ReadTextFile(const QString& path);
QString ReadTextFileOrMakeFolder(const QString& path);
void WriteTextFile(const QString& path, const QString& text);
// Creates or replaces the file with exactly these bytes; raises IoError.
void WriteBinaryFile(const QString& path, const QByteArray& bytes);
bool IsFileLocked(const QString& path);
int32_t FileSizeOf(const QString& path);
QString NewUniqueName();
QString GetTempFolder();
bool DeleteFolderTree(const QString& folder);

// Trims every character with a code of 32 or less from both ends.
QString TrimControl(const QString& s);

} // namespace ff
