#pragma once
// Where the document's bytes come from: the scrambled section of the player's
// own file, unscrambled as the renderer reads them (so the document is never
// held whole in memory, nor written in clear to disk), or plain bytes.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

namespace Poppler {
class Document;
}

namespace ff::player {

// An open file shared by every reader of it; reads do not move a shared offset.
class SharedFile {
public:
    static std::shared_ptr<SharedFile> open(const QString& path, QString* error = nullptr);
    ~SharedFile();
    int fd() const { return m_fd; }
    qint64 size() const;
    // Reads up to n bytes at pos; the count read, -1 on error.
    qint64 readAt(qint64 pos, char* buf, qint64 n) const;

private:
    explicit SharedFile(int fd) : m_fd(fd) {}
    int m_fd;
};

// A read-only, random-access view of [offset, offset + size) of a file,
// unscrambled with the key counted from the section's first byte.
class ScrambledSectionDevice : public QIODevice {
    Q_OBJECT
public:
    ScrambledSectionDevice(std::shared_ptr<SharedFile> file, qint64 offset, qint64 size);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<SharedFile> m_file;
    qint64 m_offset, m_size, m_pos = 0;
};

class PdfSource {
public:
    PdfSource() = default;
    static PdfSource fromBytes(const QByteArray& pdf);
    static PdfSource fromScrambledSection(std::shared_ptr<SharedFile> file, qint64 offset, qint64 size);

    qint64 size() const;
    // A fresh device, open for reading at position 0; null when there is nothing to read.
    std::unique_ptr<QIODevice> openDevice() const;

private:
    QByteArray m_bytes;
    std::shared_ptr<SharedFile> m_file;
    qint64 m_offset = 0, m_size = 0;
};

// A document with the device it reads from; the document goes first.
struct OpenedDocument {
    std::unique_ptr<QIODevice> device;
    std::unique_ptr<Poppler::Document> doc;
    OpenedDocument() = default;
    OpenedDocument(OpenedDocument&&) noexcept = default;
    OpenedDocument& operator=(OpenedDocument&&) noexcept = default;
    ~OpenedDocument();
    // Loaded, unlocked, with at least one page.
    bool usable() const;
};
OpenedDocument OpenDocument(const PdfSource& source);

} // namespace ff::player
