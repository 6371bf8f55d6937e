#pragma once
// The byte layout of an output executable: stub image, scrambled PDF with its
// trailer, then the package (entries, directory, directory length, marker,
// package trailer). Every rule of the layout lives here.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>

namespace ff::package {

constexpr int64_t kChunkSize = 61440;        // a multiple of the key length
constexpr int64_t kDeflateBlock = 65536;     // compressor output block
constexpr int kZlibLevel = 6, kZlibWindowBits = 15, kZlibMemLevel = 8;
constexpr std::array<uint8_t, 4> kMarker = {0x7A, 0x73, 0x66, 0x01}; // "zsf" 1
constexpr int64_t kTailSize = 8 + 4 + 8; // directory length, marker, package trailer
constexpr char kDirSeparator = '|';
constexpr const char* kLineBreak = "\r\n";

// The scramble key shared with the player. Only the low nibbles matter.
constexpr std::array<uint8_t, 12> kScrambleKey = {'Z', 'e', 'l', 'm', 'o', 'r', 'a', 'F', 'o', 'l', 'i', 'o'};
static_assert(kChunkSize % kScrambleKey.size() == 0);

// Scrambles (or unscrambles: the operation is its own inverse) n bytes whose
// first byte sits at position keyStart of the PDF.
inline void scramble(uint8_t* buf, int64_t n, int64_t keyStart = 0)
{
    size_t k = size_t(keyStart % int64_t(kScrambleKey.size()));
    for (int64_t i = 0; i < n; ++i) {
        buf[i] = uint8_t((buf[i] & 0xF0) | ((buf[i] ^ kScrambleKey[k]) & 0x0F));
        if (++k == kScrambleKey.size())
            k = 0;
    }
}

inline void putInt64(uint8_t* p, int64_t v)
{
    auto u = uint64_t(v);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(u >> (8 * i));
}
inline int64_t getInt64(const uint8_t* p)
{
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | p[i];
    return int64_t(u);
}
inline QByteArray int64Bytes(int64_t v)
{
    QByteArray b(8, '\0');
    putInt64(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}

// One directory line, as Unicode text (converted to the ANSI page when written).
inline QString directoryLine(const QString& archiveName, int64_t entrySize)
{
    return archiveName + QChar(kDirSeparator) + QString::number(entrySize) + QLatin1String(kLineBreak);
}

} // namespace ff::package
