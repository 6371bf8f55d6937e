/*
 * Supplies the PDF bytes to Poppler either from an in-memory array or from a section of an open
 * file that is unscrambled as it is read. SharedFile holds a read-only descriptor whose positioned
 * reads let several devices share it. ScrambledSectionDevice maps device positions to file offsets
 * and unscrambles each read. PdfSource records which source it holds and gives out a new open
 * device per call. OpenDocument loads a document over such a device and keeps both in
 * OpenedDocument, which drops the document before the device.
 */
#include "player/PdfSource.h"

#include "format/PackageFormat.h"

#include <QBuffer>
#include <QFile>
#include <poppler-qt6.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ff::player {

std::shared_ptr<SharedFile> SharedFile::open(const QString& path, QString* error)
{
    // O_CLOEXEC keeps the descriptor out of any child process started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used here.
    return std::shared_ptr<SharedFile>(new SharedFile(fd));
}

SharedFile::~SharedFile() { ::close(m_fd); }

qint64 SharedFile::size() const
{
    struct stat st {};
    // -1 on failure lets callers tell a failed stat from an empty file.
    return ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

qint64 SharedFile::readAt(qint64 pos, char* buf, qint64 n) const
{
    qint64 done = 0;
    // pread may return fewer bytes than asked, so the loop continues until n bytes are in. An
    // interrupted call is retried, and end of file (r == 0) stops early: n = 100 with 60 bytes
    // left returns 60.
    while (done < n) {
        const ssize_t r = ::pread(m_fd, buf + done, size_t(n - done), off_t(pos + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

ScrambledSectionDevice::ScrambledSectionDevice(std::shared_ptr<SharedFile> file, qint64 offset, qint64 size)
    : m_file(std::move(file)), m_offset(offset), m_size(size)
{
}

bool ScrambledSectionDevice::seek(qint64 pos)
{
    // Positions run from 0 to m_size inclusive, so seeking to the end is allowed and a read there
    // returns 0. The base class must accept the move before m_pos follows it.
    if (pos < 0 || pos > m_size || !QIODevice::seek(pos))
        return false;
    m_pos = pos;
    return true;
}

qint64 ScrambledSectionDevice::readData(char* data, qint64 maxSize)
{
    // Clamped to the section's end: with m_size 1000, m_pos 900 and maxSize 4096, 100 bytes are
    // read from file offset m_offset + 900.
    const qint64 n = std::min(maxSize, m_size - m_pos);
    if (n <= 0)
        return 0;
    // Only the bytes actually read are unscrambled, and m_pos is passed as their position within
    // the section, so a read can start anywhere.
    const qint64 got = m_file->readAt(m_offset + m_pos, data, n);
    if (got < 0)
        return -1;
    package::scramble(reinterpret_cast<uint8_t*>(data), got, m_pos);
    m_pos += got;
    return got;
}

PdfSource PdfSource::fromBytes(const QByteArray& pdf)
{
    PdfSource s;
    s.m_bytes = pdf;
    s.m_size = pdf.size();
    return s;
}

PdfSource PdfSource::fromScrambledSection(std::shared_ptr<SharedFile> file, qint64 offset, qint64 size)
{
    PdfSource s;
    s.m_file = std::move(file);
    s.m_offset = offset;
    s.m_size = size;
    return s;
}

qint64 PdfSource::size() const { return m_size; }

std::unique_ptr<QIODevice> PdfSource::openDevice() const
{
    std::unique_ptr<QIODevice> dev;
    // An empty or default-made source gives a null device, and OpenDocument then loads nothing.
    if (m_size <= 0)
        return dev;
    // The presence of a file decides the kind; m_bytes is not used then.
    if (m_file)
        dev = std::make_unique<ScrambledSectionDevice>(m_file, m_offset, m_size);
    else
    {
        auto buf = std::make_unique<QBuffer>();
        buf->setData(m_bytes);
        dev = std::move(buf);
    }
    // Poppler keeps its own read cache; a second one here would only copy.
    if (!dev->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return dev;
}

OpenedDocument::~OpenedDocument()
{
    // Reverse member order would already destroy doc first; the explicit reset keeps that order
    // independent of how the members are declared.
    doc.reset(); // it reads from the device until it goes
}

bool OpenedDocument::usable() const { return doc && !doc->isLocked() && doc->numPages() > 0; }

OpenedDocument OpenDocument(const PdfSource& source)
{
    OpenedDocument d;
    d.device = source.openDevice();
    // A null or empty device leaves doc null, so usable() reports false rather than Poppler being
    // handed nothing.
    if (d.device && d.device->size() > 0)
        d.doc = Poppler::Document::load(d.device.get());
    return d;
}

} // namespace ff::player
