#pragma once
// Our stand-ins for the operating-system services the converter and player use.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace ff::platform {

// ---- ANSI code page -------------------------------------------------------
constexpr int CP_UTF8 = 65001;
constexpr int CP_1252 = 1252;

// The code page of non-Unicode text. UTF-8 on Linux; tests may switch it.
int activeCodePage();
void setActiveCodePage(int codePage);

// Unicode -> code page. A character the page cannot hold becomes the page's
// default replacement character ('?' for the single-byte pages).
QByteArray toAnsi(const QString& text, int codePage = activeCodePage());
QString fromAnsi(const QByteArray& bytes, int codePage = activeCodePage());

// ---- Folders ----------------------------------------------------------------
constexpr int CSIDL_COMMON_APPDATA = 0x23;
// Empty when the folder number is unknown. No trailing separator.
QString specialFolderPath(int csidl);
// The temporary folder, ending with "/".
QString tempPath();

// ---- GUID -------------------------------------------------------------------
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
Guid createGuid();
// Registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case digits.
QString guidToString(const Guid& g);

// ---- Directory search -------------------------------------------------------
// The size of the entry the path names (file, folder, hidden alike); nullopt when
// nothing matches. Does not open the file.
std::optional<int64_t> findEntrySize(const QString& path);

// ---- Exclusive open ---------------------------------------------------------
// An open file that no other exclusive opener is admitted to while it is held
// (open plus a non-blocking exclusive flock).
class ExclusiveFile {
public:
    enum Mode { ReadOnly, ReadWrite, CreateTruncate };
    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    bool open(const QString& path, Mode mode);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; } // as given to the last open
    // The last open failed because another process holds the file.
    bool inUse() const { return m_inUse; }

    int64_t size() const;                 // -1 on error
    bool seek(int64_t pos);
    bool seekEnd();
    int64_t pos() const;
    // Reads up to n bytes; returns the count read, -1 on error.
    int64_t read(void* buf, int64_t n);
    // Writes all n bytes or fails.
    bool writeAll(const void* buf, int64_t n);

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
    bool m_inUse = false;
};

// ---- Shell ------------------------------------------------------------------
// Deletes a folder and everything below it. False when it does not exist or
// anything could not be removed.
bool deleteTree(const QString& folder);

// Opens a web address (http, https, mailto only) or an existing folder with the
// desktop's handler. Anything else is refused and returns false.
bool shellOpen(const QString& target);
// Opens an existing regular file with the desktop's default application for
// its type; false when there is no such file or the opener cannot start.
bool openFileWithDefaultApp(const QString& path);
// Whether shellOpen would accept the target as a web address.
bool isAllowedWebAddress(const QString& address);

// ---- Own resources ----------------------------------------------------------
struct ResourceData {
    const unsigned char* data = nullptr;
    int64_t size = 0;
};
// Registers a resource of this program (type and name compare ignoring case).
void registerResource(const QString& type, const QString& name, const unsigned char* data, int64_t size);
std::optional<ResourceData> findResource(const QString& type, const QString& name);

} // namespace ff::platform
