/*
 * Builds, finds, reads and rewrites a resource block appended to the end of a file. The block is a
 * resource tree followed by a 16-byte footer: the block's total length as a little-endian 64-bit
 * number, then the 8-byte magic. buildResourceBlock() lays the tree out with data addresses
 * counted from the block's start. The readers find the block through its footer, working back from
 * imageEnd, and pass the tree to parseResourceTree(). Failures set the last error through
 * failWith() and return false.
 */
#include "platform/ResourceBlock.h"

#include "platform/ResourceBytes.h"

#include <cstring>
#include <fcntl.h>

namespace ff::platform {

using namespace detail;

// ---- Appended resource block ---------------------------------------------------
std::vector<uint8_t> buildResourceBlock(const ResourceTable& table)
{
    // Base address 0 makes data addresses offsets from the block's start, which parseBlockTree()
    // expects.
    std::vector<uint8_t> block = buildResourceTree(table, 0);
    const size_t treeEnd = block.size(); // already a multiple of 8
    block.resize(treeEnd + kBlockFooterSize, 0);
    // The stored length includes the footer; a 400-byte tree, for example, gives a stored length
    // of 416.
    put64(block, treeEnd, block.size());
    std::memcpy(block.data() + treeEnd + 8, kBlockMagic, 8);
    return block;
}

std::optional<uint64_t> resourceBlockLength(const uint8_t* image, size_t imageEnd)
{
    const View v(image, imageEnd);
    uint64_t len;
    if (imageEnd < kBlockFooterSize || std::memcmp(image + imageEnd - 8, kBlockMagic, 8) != 0 ||
        !v.u64(imageEnd - kBlockFooterSize, len))
        return std::nullopt;
    // At least an empty root table and the footer.
    if (len < 16 + kBlockFooterSize || len > imageEnd)
        return std::nullopt;
    return len;
}

bool parseBlockTree(const uint8_t* block, size_t treeSize, ResourceTable& out)
{
    const View tree(block, treeSize);
    return parseResourceTree(
        block, treeSize,
        [&](uint32_t address, uint32_t size, std::vector<uint8_t>& data) {
            // Each data range must lie within the tree bytes, so it cannot reach into the footer
            // or past the block.
            if (!tree.has(address, size))
                return false;
            data.assign(block + address, block + address + size);
            return true;
        },
        out);
}

bool readResourceBlock(const std::string& path, int64_t imageEnd, ResourceTable& out)
{
    out.records.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(errnoToWin(errno));
    // Loops until all n bytes are in, retrying on EINTR; a zero return (end of file) counts as
    // failure.
    auto readAt = [fd](int64_t pos, void* buf, size_t n) {
        size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, pos + int64_t(done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            done += size_t(r);
        }
        return true;
    };
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && imageEnd < 0)
        imageEnd = st.st_size;
    uint8_t footer[kBlockFooterSize];
    // The footer must fit between the start of the file and imageEnd, and imageEnd may not pass
    // the file's size.
    ok = ok && imageEnd <= st.st_size && imageEnd >= int64_t(kBlockFooterSize) &&
         readAt(imageEnd - int64_t(kBlockFooterSize), footer, kBlockFooterSize);
    uint64_t len = 0;
    if (ok) {
        // Assembles the little-endian length from the first eight footer bytes, most significant
        // byte first.
        for (int i = 7; i >= 0; --i)
            len = len << 8 | footer[i];
        // A block is small; the cap keeps a damaged length from asking for much.
        ok = std::memcmp(footer + 8, kBlockMagic, 8) == 0 && len >= 16 + kBlockFooterSize &&
             len <= uint64_t(imageEnd) && len <= (uint64_t(64) << 20);
    }
    std::vector<uint8_t> block;
    if (ok) {
        block.resize(size_t(len));
        // Reads from imageEnd minus len, so the block, footer included, ends exactly at imageEnd.
        ok = readAt(imageEnd - int64_t(len), block.data(), block.size());
    }
    ::close(fd);
    // Every failure after the open, a wrong magic included, is reported as resource data not
    // found.
    if (!ok)
        return failWith(winerr::kResourceDataNotFound);
    // The footer is left out of the tree that is parsed.
    return parseBlockTree(block.data(), block.size() - kBlockFooterSize, out);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(errnoToWin(errno));
    struct stat st {};
    // Only regular files are read; a folder or device is reported as a read fault.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t r = ::read(fd, out.data() + done, out.size() - done);
            if (r < 0 && errno == EINTR)
                continue;
            // A zero read before the size taken from fstat fails the read, for example when the
            // file has shrunk.
            ok = r > 0;
            if (ok)
                done += size_t(r);
        }
    }
    ::close(fd);
    if (!ok) {
        // out is emptied on failure, so callers are not left with partial data.
        out.clear();
        return failWith(winerr::kReadFault);
    }
    return true;
}

bool writeResourceBlock(const std::string& path, const ResourceTable& table)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return false;
    // An existing block at the end is cut off first, so repeated writes replace the block rather
    // than stack new ones.
    if (const auto len = resourceBlockLength(bytes.data(), bytes.size()))
        bytes.resize(bytes.size() - *len);
    const auto block = buildResourceBlock(table);
    bytes.insert(bytes.end(), block.begin(), block.end());
    // Written to a temporary file beside the original, which then gets the original's permission
    // bits and is renamed over it.
    return writeFileReplacing(path, bytes);
}

} // namespace ff::platform
