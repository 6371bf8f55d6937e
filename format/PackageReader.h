#pragma once
// Reads an output executable from its end: the package directory, its entries
// and the scrambled PDF. Every offset and size from the file is checked.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace ff {

class PackageReader {
public:
    struct Entry {
        QString name;
        int64_t offset = 0; // of the 8-byte size field
        int64_t size = 0;   // Ei: 8 + compressed length
    };

    PackageReader();
    ~PackageReader();

    // Opens a file (or a device already open for reading) and walks its tail.
    bool open(const QString& path);
    bool open(std::unique_ptr<QIODevice> device);
    const QString& errorString() const { return m_error; }

    const QVector<Entry>& entries() const { return m_entries; }
    const Entry* find(const QString& archiveName) const; // first match wins
    // Inflates an entry to its stated size; null QByteArray on error, also when
    // the stated size is above maxSize.
    QByteArray read(const QString& archiveName);
    QByteArray read(const Entry& entry, int64_t maxSize = INT64_MAX);
    // Inflates an entry piece by piece into `sink` (never whole in memory),
    // which returns false to stop. False on any error, including a check value
    // that does not match at the end.
    using Sink = std::function<bool(const char* data, int64_t size)>;
    bool readInto(const Entry& entry, const Sink& sink);
    // The PDF, unscrambled.
    QByteArray readPdf();
    int64_t pdfOffset() const { return m_pdfOffset; }
    int64_t pdfSize() const { return m_pdfSize; }
    // Where the stub image ends.
    int64_t stubSize() const { return m_pdfOffset; }

private:
    bool fail(const QString& msg);
    bool readAt(int64_t pos, void* buf, int64_t n);
    bool walk();

    std::unique_ptr<QIODevice> m_dev;
    int64_t m_fileSize = 0;
    int64_t m_pdfOffset = 0;
    int64_t m_pdfSize = 0;
    QVector<Entry> m_entries;
    QString m_error;
};

} // namespace ff
