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

// The scramble is b ^ (key[i % 12] & 0x0F) for the byte at PDF position i.
// The key nibbles, laid out once so that a run of kMaskRun bytes can start at
// any key position: a plain XOR with this table, which compilers vectorise.
constexpr int64_t kMaskRun = int64_t(kScrambleKey.size()) * 1024;
constexpr auto kScrambleMask = [] {
    std::array<uint8_t, size_t(kMaskRun) + kScrambleKey.size()> mask{};
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = kScrambleKey[i % kScrambleKey.size()] & 0x0F;
    return mask;
}();

// Scrambles (or unscrambles: the operation is its own inverse) n bytes whose
// first byte sits at position keyStart of the PDF.
namespace detail {
// Whole runs have a fixed length and buffers that do not overlap, which lets
// the compiler vectorise the loop without run-time checks.
inline void xorRun(uint8_t* __restrict buf, const uint8_t* __restrict mask)
{
    for (int64_t i = 0; i < kMaskRun; ++i)
        buf[i] ^= mask[i];
}
} // namespace detail

inline void scramble(uint8_t* buf, int64_t n, int64_t keyStart = 0)
{
    const size_t k = size_t(keyStart % int64_t(kScrambleKey.size()));
    const uint8_t* mask = kScrambleMask.data() + k; // runs are whole keys: k stays
    for (; n >= kMaskRun; n -= kMaskRun, buf += kMaskRun)
        detail::xorRun(buf, mask);
    for (int64_t i = 0; i < n; ++i)
        buf[i] ^= mask[i];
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
