/*
 * Finds the package at the end of an output executable, lists its entries, and on request inflates
 * an entry or unscrambles the PDF. open() takes a device, or opens a file first, records its size
 * and calls walk(). walk() reads the fixed tail, then the directory before it, and from the summed
 * entry sizes derives where the package starts; the 8-byte trailer just before that start locates
 * the PDF. Every later read goes through readAt, which refuses any range outside the recorded
 * size. Failures store a message through fail().
 */
#include "format/PackageReader.h"

#include "format/PackageFormat.h"
#include "platform/Platform.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace ff {

namespace pk = ff::package;

namespace {
// Entries and the PDF are addressed with 32-bit positions by the format.
constexpr int64_t kMaxPiece = 0x7FFFFFFF;
// deflate cannot do better than about 1032:1.
constexpr int64_t kMaxRatio = 1100;
} // namespace

PackageReader::PackageReader() = default;
PackageReader::~PackageReader() = default;

// Stores the message and returns false, so a caller can report and return in one statement.
bool PackageReader::fail(const QString& msg)
{
    m_error = msg;
    return false;
}

bool PackageReader::open(const QString& path)
{
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, f->errorString()));
    return open(std::move(f));
}

bool PackageReader::open(std::unique_ptr<QIODevice> device)
{
    m_dev = std::move(device);
    // Entries and error are cleared before the device is checked, so a failed open leaves nothing
    // from an earlier package.
    m_entries.clear();
    m_error.clear();
    if (!m_dev || !m_dev->isOpen())
        return fail(QStringLiteral("No file"));
    m_fileSize = m_dev->size();
    return walk();
}

bool PackageReader::readAt(int64_t pos, void* buf, int64_t n)
{
    // Compares n with m_fileSize - pos instead of adding pos + n, so the check cannot overflow.
    if (pos < 0 || n < 0 || pos > m_fileSize || n > m_fileSize - pos)
        return false;
    if (!m_dev->seek(pos))
        return false;
    return m_dev->read(static_cast<char*>(buf), n) == n;
}

bool PackageReader::walk()
{
    const int64_t n = m_fileSize;
    // The file must hold at least the 20-byte tail plus an 8-byte PDF trailer.
    if (n < pk::kTailSize + 8)
        return fail(QStringLiteral("The file holds no package"));
    uint8_t tail[12];
    // Reads the directory length and the marker from the last 20 bytes; the final 8, the package
    // trailer, are not used here.
    if (!readAt(n - 20, tail, 12))
        return fail(QStringLiteral("Read error"));
    if (std::memcmp(tail + 8, pk::kMarker.data(), 4) != 0)
        return fail(QStringLiteral("The file holds no package"));
    const int64_t d = pk::getInt64(tail);
    // The directory ends where the tail begins, and its length may not exceed that position.
    const int64_t dirEnd = n - 20;
    if (d < 0 || d > dirEnd)
        return fail(QStringLiteral("The package directory is damaged"));
    QByteArray dirBytes(qsizetype(d), '\0');
    if (!readAt(dirEnd - d, dirBytes.data(), d))
        return fail(QStringLiteral("Read error"));
    const QString dir = platform::fromAnsi(dirBytes);

    QVector<std::pair<QString, int64_t>> lines;
    int64_t total = 0;
    // Empty lines are skipped. The last bar splits each line, so a name may itself contain bars.
    for (const QString& rawLine : dir.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
        const qsizetype bar = rawLine.lastIndexOf(QChar(pk::kDirSeparator));
        if (bar < 0)
            return fail(QStringLiteral("The package directory is damaged"));
        const QString digits = rawLine.mid(bar + 1);
        // At most 18 decimal digits, so toLongLong cannot overflow. Each size must cover at least
        // its 8-byte length prefix and fit into the space before the directory that is not yet
        // claimed.
        bool ok = !digits.isEmpty() && digits.size() <= 18;
        for (QChar c : digits)
            ok = ok && c >= '0' && c <= '9';
        const int64_t size = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || size < 8 || size > dirEnd - d - total)
            return fail(QStringLiteral("The package directory is damaged"));
        total += size;
        lines.append({rawLine.left(bar), size});
    }
    // Entries lie back to back just before the directory. For example, a 10000-byte file with d 40
    // and sizes 100 and 200 gives dirEnd 9980, and the package starts at 9640.
    const int64_t spkg = dirEnd - d - total;
    int64_t pos = spkg;
    for (const auto& [name, size] : lines) {
        m_entries.append(Entry{name, pos, size});
        pos += size;
    }
    uint8_t t[8];
    if (spkg < 8 || !readAt(spkg - 8, t, 8))
        return fail(QStringLiteral("The document section is damaged"));
    const int64_t trailer = pk::getInt64(t);
    // The trailer counts the PDF plus its own 8 bytes. With spkg 9640, a trailer of 1008 read at
    // 9632 places a 1000-byte PDF at 8632.
    if (trailer < 8 || trailer > spkg || trailer - 8 > kMaxPiece)
        return fail(QStringLiteral("The document section is damaged"));
    m_pdfOffset = spkg - trailer;
    m_pdfSize = trailer - 8;
    return true;
}

const PackageReader::Entry* PackageReader::find(const QString& archiveName) const
{
    // Linear scan in which the first entry with exactly that name wins.
    for (const Entry& e : m_entries)
        if (e.name == archiveName)
            return &e;
    return nullptr;
}

QByteArray PackageReader::read(const QString& archiveName)
{
    const Entry* e = find(archiveName);
    if (!e) {
        fail(QStringLiteral("No entry %1").arg(archiveName));
        return {};
    }
    return read(*e);
}

QByteArray PackageReader::read(const Entry& e, int64_t maxSize)
{
    uint8_t sz[8];
    // Each entry starts with its 8-byte uncompressed size, which is checked against maxSize before
    // any buffer is allocated.
    if (!readAt(e.offset, sz, 8)) {
        fail(QStringLiteral("Read error"));
        return {};
    }
    const int64_t u = pk::getInt64(sz);
    if (u > maxSize || u > kMaxPiece) {
        fail(QStringLiteral("The entry %1 is damaged").arg(e.name));
        return {};
    }
    // A non-null empty array marks an empty entry, unlike the null array that every failure
    // returns; readInto still checks the header.
    if (u <= 0)
        return readInto(e, [](const char*, int64_t) { return true; }) ? QByteArray("") : QByteArray();
    QByteArray out(qsizetype(u), '\0');
    qsizetype at = 0;
    // Cannot overrun out, because readInto passes the sink at most u bytes in total.
    if (!readInto(e, [&](const char* data, int64_t n) {
            std::memcpy(out.data() + at, data, size_t(n));
            at += qsizetype(n);
            return true;
        }))
        return {};
    return out;
}

bool PackageReader::readInto(const Entry& e, const Sink& sink)
{
    uint8_t sz[8];
    if (!readAt(e.offset, sz, 8))
        return fail(QStringLiteral("Read error"));
    const int64_t u = pk::getInt64(sz);
    const int64_t compressed = e.size - 8;
    // Rejects a stated size larger than deflate could produce from the compressed bytes: 100
    // compressed bytes allow at most 111024.
    if (u < 0 || u > kMaxPiece || u > compressed * kMaxRatio + 1024)
        return fail(QStringLiteral("The entry %1 is damaged").arg(e.name));
    if (u == 0)
        return true;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail(QStringLiteral("Decompressor error"));
    std::vector<uint8_t> in(size_t(std::min<int64_t>(compressed, pk::kDeflateBlock)));
    std::vector<char> out(size_t(std::min<int64_t>(u, pk::kDeflateBlock)));
    int64_t inPos = e.offset + 8, inLeft = compressed, outLeft = u;
    // Reads the next slice of at most one block only after the previous slice is used up; it
    // returns false when no input is left or the read fails.
    auto refill = [&] {
        if (z.avail_in > 0)
            return true;
        const int64_t take = std::min<int64_t>(int64_t(in.size()), inLeft);
        if (take == 0 || !readAt(inPos, in.data(), take))
            return false;
        inPos += take;
        inLeft -= take;
        z.next_in = in.data();
        z.avail_in = uInt(take);
        return true;
    };
    int rc = Z_OK;
    bool written = true;
    // Stops when the sink refuses, when the stated size is reached, on any inflate result other
    // than Z_OK, or when input runs out.
    while (written && outLeft > 0 && rc == Z_OK && refill()) {
        const int64_t room = std::min<int64_t>(int64_t(out.size()), outLeft);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(room);
        rc = inflate(&z, Z_NO_FLUSH);
        const int64_t made = room - z.avail_out;
        outLeft -= made;
        if (made > 0)
            written = sink(out.data(), made);
    }
    // The stream must end right here, its check value included: a file
    // written piece by piece cannot be taken back once it is found damaged.
    char extra;
    while (written && outLeft == 0 && rc == Z_OK && refill()) {
        z.next_out = reinterpret_cast<Bytef*>(&extra);
        z.avail_out = 1;
        rc = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0)
            rc = Z_DATA_ERROR; // more than the stated size
    }
    inflateEnd(&z);
    if (!written)
        return fail(QStringLiteral("The entry %1 could not be written").arg(e.name));
    // Short output, or a stream that never reached its end, including one cut off by running out
    // of input, counts as damage.
    if (outLeft != 0 || rc != Z_STREAM_END)
        return fail(QStringLiteral("The entry %1 is damaged").arg(e.name));
    return true;
}

QByteArray PackageReader::readPdf()
{
    QByteArray pdf(qsizetype(m_pdfSize), '\0');
    if (m_pdfSize > 0 && !readAt(m_pdfOffset, pdf.data(), m_pdfSize)) {
        fail(QStringLiteral("Read error"));
        return {};
    }
    // The PDF is scrambled from its first byte, so unscrambling starts at key position 0; the same
    // call undoes it.
    pk::scramble(reinterpret_cast<uint8_t*>(pdf.data()), m_pdfSize, 0);
    return pdf;
}

} // namespace ff
