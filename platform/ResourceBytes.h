#pragma once
// Shared by the resource code only: bounds-checked reading of little-endian
// fields, writing them, and replacing a file through a temporary one.
#include "platform/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ff::platform::detail {

inline bool failWith(uint32_t code)
{
    setLastError(code);
    return false;
}

inline uint32_t errnoToWin(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: return winerr::kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return winerr::kAccessDenied;
    case ETXTBSY:
    case EBUSY: return winerr::kSharingViolation;
    case ENOMEM: return winerr::kNotEnoughMemory;
    default: return winerr::kReadFault;
    }
}

// Every field of a file is read through here: offset and width are checked in
// 64-bit arithmetic against the buffer.
class View {
public:
    View(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    size_t size() const { return m_n; }
    const uint8_t* data() const { return m_p; }
    bool has(uint64_t off, uint64_t len) const { return off <= m_n && len <= m_n - off; }
    bool u16(uint64_t off, uint16_t& v) const
    {
        if (!has(off, 2))
            return false;
        v = uint16_t(m_p[off] | (m_p[off + 1] << 8));
        return true;
    }
    bool u32(uint64_t off, uint32_t& v) const
    {
        if (!has(off, 4))
            return false;
        v = uint32_t(m_p[off]) | uint32_t(m_p[off + 1]) << 8 | uint32_t(m_p[off + 2]) << 16 |
            uint32_t(m_p[off + 3]) << 24;
        return true;
    }
    bool u64(uint64_t off, uint64_t& v) const
    {
        uint32_t lo, hi;
        if (!u32(off, lo) || !u32(off + 4, hi))
            return false;
        v = uint64_t(hi) << 32 | lo;
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

inline void put16(std::vector<uint8_t>& b, size_t off, uint16_t v)
{
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}
inline void put64(std::vector<uint8_t>& b, size_t off, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}

inline uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

inline char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

inline int compareNames(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = upper(a[i]), y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failWith(errnoToWin(errno));
    // A short name of fixed length beside the file, whatever the file's own length.
    const size_t slash = path.rfind('/');
    std::string tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".ffresXXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return failWith(errnoToWin(errno));
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            done += size_t(w);
    }
    ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    const int e = errno;
    ::unlink(tmp.c_str());
    return failWith(e == ENOSPC ? winerr::kWriteFault : errnoToWin(e));
}

// Total resource bytes a tree may yield: bounds memory use when data entries
// of a damaged file overlap.
inline uint64_t dataLimit(size_t fileSize) { return std::max<uint64_t>(uint64_t(16) << 20, uint64_t(fileSize) * 8); }

} // namespace ff::platform::detail
