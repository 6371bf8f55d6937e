// Build tool: packs the carried runtime (layout in RuntimeFormat.h).
//
//   packruntime LIST HOST_LIST NEEDS_LIST zstd|xz OUTPUT
//   packruntime --measure LIST        sizes and unpack times of both compressions
//
// LIST holds "archive name<TAB>source path" lines, the player first.
#include "launcher/RuntimeFormat.h"
#include "launcher/Sha256.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <lzma.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <zstd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a list of named input files, cuts each into FF_RUNTIME_PIECE-sized pieces and compresses
// every piece as its own zstd or xz frame on several threads. It then writes one archive: a header
// with totals, a SHA-256 digest, two embedded text lists and a per-file table, followed by all
// frames in file order. readFiles must run before compressAll, which fills each File's packed
// vector through pieces that point back into the same files vector; the header is built afterwards
// from those frame sizes. The --measure mode reuses reading and compression to print both codecs'
// ratios and a single-threaded unpack time.
struct File {
    std::string name;
    // readFiles replaces this default with 0755 or 0644 from the source file's execute bits.
    uint32_t mode = 0644;
    Bytes data;
    // Frame i covers data bytes starting at i * FF_RUNTIME_PIECE; an empty file has no frames at
    // all.
    std::vector<Bytes> packed; // one frame a piece
};

bool readFile(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Hitting end of file sets eof and fail, which is expected here, so only bad() counts as a
    // read error.
    return !in.bad();
}

// Little-endian, lowest byte first, keeping only width bytes: v = 0x0102 with width 2 appends 02
// 01, and higher bytes are dropped.
void put(Bytes& b, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

bool readFiles(const std::string& list, std::vector<File>& files)
{
    std::ifstream in(list);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // Lines without a tab are skipped; the name ends at the first tab and the rest, tabs
        // included, is the path.
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        File f;
        f.name = line.substr(0, tab);
        const std::string path = line.substr(tab + 1);
        // Only the first accepted entry is checked, so the player name may also appear again
        // later.
        if (files.empty() && f.name != FF_RUNTIME_PLAYER) {
            std::fprintf(stderr, "packruntime: the player must come first\n");
            return false;
        }
        struct stat st {};
        if (!readFile(path, f.data) || ::stat(path.c_str(), &st) != 0) {
            std::fprintf(stderr, "packruntime: cannot read %s\n", path.c_str());
            return false;
        }
        if (f.name.empty() || f.name.size() > FF_RUNTIME_MAX_NAME) {
            std::fprintf(stderr, "packruntime: bad name %s\n", f.name.c_str());
            return false;
        }
        // Any of the owner, group or other execute bits gives 0755; no other permission bits are
        // carried over.
        f.mode = (st.st_mode & 0111) ? 0755 : 0644;
        files.push_back(std::move(f));
    }
    // Checked only after the whole list has been read and loaded into memory.
    if (files.empty() || files.size() > FF_RUNTIME_MAX_FILES) {
        std::fprintf(stderr, "packruntime: %zu files\n", files.size());
        return false;
    }
    return true;
}

bool compressZstd(const uint8_t* in, size_t size, Bytes& out)
{
    ZSTD_CCtx* c = ZSTD_createCCtx();
    // Content size and checksum go into each frame header, so a reader can size and verify every
    // frame on its own.
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1);
    // compressBound is the worst-case output size, so one ZSTD_compress2 call always has room.
    out.resize(ZSTD_compressBound(size));
    const size_t n = ZSTD_compress2(c, out.data(), out.size(), in, size);
    ZSTD_freeCCtx(c);
    if (ZSTD_isError(n))
        return false;
    out.resize(n);
    return true;
}

bool compressXz(const uint8_t* in, size_t size, Bytes& out)
{
    // pos receives the number of bytes written, which trims out to the real frame size.
    out.resize(lzma_stream_buffer_bound(size));
    size_t pos = 0;
    if (lzma_easy_buffer_encode(9 | LZMA_PRESET_EXTREME, LZMA_CHECK_CRC64, nullptr, in, size, out.data(), &pos,
                                out.size()) != LZMA_OK)
        return false;
    out.resize(pos);
    return true;
}

// Points into a File's data; the pointer stays valid only while the files vector is not resized.
struct Piece {
    File* file;
    size_t index;
    size_t offset, size;
};

std::vector<Piece> piecesOf(std::vector<File>& files)
{
    std::vector<Piece> pieces;
    for (File& f : files) {
        // Ceiling division: data of 2.5 pieces gives 3 frames, the last one half a piece long.
        f.packed.assign((f.data.size() + FF_RUNTIME_PIECE - 1) / FF_RUNTIME_PIECE, Bytes());
        for (size_t i = 0; i < f.packed.size(); ++i) {
            const size_t at = i * FF_RUNTIME_PIECE;
            pieces.push_back({&f, i, at, std::min<size_t>(FF_RUNTIME_PIECE, f.data.size() - at)});
        }
    }
    return pieces;
}

// Compresses every piece on its own, the largest first, on all processors.
bool compressAll(std::vector<File>& files, bool zstd)
{
    std::vector<Piece> pieces = piecesOf(files);
    // Large pieces start first and the short tail pieces fill in at the end, shortening the wait
    // on the last thread; the stable sort keeps file order among equal sizes.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.size > b.size; });
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    // Between 1 and 8 threads; hardware_concurrency may return 0, which max turns into 1.
    const unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&] {
            // Each worker claims indices with an atomic counter and writes only its own packed
            // slot, so no lock is needed; after any failure, workers stop claiming new pieces.
            for (size_t i; ok && (i = next++) < pieces.size();) {
                const Piece& p = pieces[i];
                Bytes& out = p.file->packed[p.index];
                const uint8_t* in = p.file->data.data() + p.offset;
                // Frames above UINT32_MAX are rejected because the table stores each frame size in
                // 4 bytes.
                if (!(zstd ? compressZstd(in, p.size, out) : compressXz(in, p.size, out)) || out.size() > UINT32_MAX)
                    ok = false;
            }
        });
    for (auto& w : workers)
        w.join();
    return ok;
}

// Sequential single-threaded unpack time of all frames, into one buffer.
double unpackSeconds(const std::vector<File>& files, bool zstd)
{
    // One piece-sized buffer is reused for every frame and its contents are thrown away; only the
    // time is kept.
    Bytes out(FF_RUNTIME_PIECE);
    ZSTD_DCtx* d = ZSTD_createDCtx();
    bool ok = true;
    const auto t0 = std::chrono::steady_clock::now();
    for (const File& f : files) {
        for (size_t i = 0; i < f.packed.size(); ++i) {
            const Bytes& frame = f.packed[i];
            // Same size rule as piecesOf, so the decoder must produce exactly this many bytes.
            const size_t size = std::min<size_t>(FF_RUNTIME_PIECE, f.data.size() - i * FF_RUNTIME_PIECE);
            if (zstd) {
                ok = ok && ZSTD_decompressDCtx(d, out.data(), size, frame.data(), frame.size()) == size;
            } else {
                uint64_t limit = UINT64_MAX;
                size_t inPos = 0, outPos = 0;
                ok = ok && lzma_stream_buffer_decode(&limit, 0, nullptr, frame.data(), &inPos, frame.size(), out.data(),
                                                     &outPos, size) == LZMA_OK;
            }
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ZSTD_freeDCtx(d);
    // -1 marks a failed decode and is printed as the unpack time.
    return ok ? s : -1;
}

// packed selects between summing compressed frame sizes and summing original data sizes.
uint64_t total(const std::vector<File>& files, bool packed)
{
    uint64_t n = 0;
    for (const File& f : files) {
        if (!packed)
            n += f.data.size();
        for (const Bytes& frame : f.packed)
            n += packed ? frame.size() : 0;
    }
    return n;
}

// An unreadable list yields an empty string, so the archive then gets a zero-length section
// instead of an error.
std::string readList(const std::string& path)
{
    Bytes b;
    if (!readFile(path, b))
        return {};
    return std::string(b.begin(), b.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) {
        std::vector<File> files;
        if (!readFiles(argv[2], files))
            return 1;
        std::printf("%zu files, %llu bytes\n", files.size(), (unsigned long long)total(files, false));
        // compressAll reassigns every packed vector, so the xz pass replaces the zstd frames.
        for (bool zstd : {true, false}) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!compressAll(files, zstd))
                return 1;
            const double packSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%-8s %llu bytes (%.1f%%), packed in %.1f s, unpacked in %.3f s (one thread)\n",
                        zstd ? "zstd -19" : "xz -9e", (unsigned long long)total(files, true),
                        100.0 * double(total(files, true)) / double(total(files, false)), packSeconds,
                        unpackSeconds(files, zstd));
        }
        return 0;
    }
    if (argc != 6) {
        std::fprintf(stderr, "usage: packruntime LIST HOST_LIST NEEDS_LIST zstd|xz OUTPUT\n"
                             "       packruntime --measure LIST\n");
        return 2;
    }
    const bool zstd = std::strcmp(argv[4], "zstd") == 0;
    // An unknown codec name exits with status 2 and no message.
    if (!zstd && std::strcmp(argv[4], "xz") != 0)
        return 2;
    std::vector<File> files;
    if (!readFiles(argv[1], files))
        return 1;
    if (!compressAll(files, zstd)) {
        std::fprintf(stderr, "packruntime: compression failed\n");
        return 1;
    }
    const std::string host = readList(argv[2]), needs = readList(argv[3]);

    // Table: file count (4), piece size (4), then per file the name length (2), name, mode (4),
    // size (8) and a 4-byte size per frame; the frame count is not stored and follows from size
    // and piece size.
    Bytes table;
    put(table, files.size(), 4);
    put(table, FF_RUNTIME_PIECE, 4);
    for (const File& f : files) {
        put(table, f.name.size(), 2);
        table.insert(table.end(), f.name.begin(), f.name.end());
        put(table, f.mode, 4);
        put(table, f.data.size(), 8);
        for (const Bytes& frame : f.packed)
            put(table, frame.size(), 4);
    }
    // The digest covers the table and then the frames in written order, but not the header fields
    // or the host and needs lists.
    ff_sha256 h;
    ff_sha256_init(&h);
    ff_sha256_update(&h, table.data(), table.size());
    for (const File& f : files)
        for (const Bytes& frame : f.packed)
            ff_sha256_update(&h, frame.data(), frame.size());
    uint8_t digest[32];
    ff_sha256_final(&h, digest);

    Bytes header(FF_RUNTIME_MAGIC, FF_RUNTIME_MAGIC + 8);
    // Header length: fixed part plus 8 for the two 4-byte list lengths, the list bytes and the
    // table, which is the offset where frames begin.
    put(header, FF_RUNTIME_FIXED_HEADER + 8 + host.size() + needs.size() + table.size(), 4);
    put(header, zstd ? FF_RUNTIME_ZSTD : FF_RUNTIME_XZ, 4);
    put(header, total(files, true), 8);
    put(header, total(files, false), 8);
    header.insert(header.end(), digest, digest + 32);
    put(header, host.size(), 4);
    header.insert(header.end(), host.begin(), host.end());
    put(header, needs.size(), 4);
    header.insert(header.end(), needs.begin(), needs.end());
    header.insert(header.end(), table.begin(), table.end());

    // Failing to open the output exits with status 1 and no message.
    std::FILE* o = std::fopen(argv[5], "wb");
    if (!o)
        return 1;
    bool ok = std::fwrite(header.data(), 1, header.size(), o) == header.size();
    for (const File& f : files)
        for (const Bytes& frame : f.packed)
            ok = ok && std::fwrite(frame.data(), 1, frame.size(), o) == frame.size();
    // fclose is checked because buffered write errors can show up only there; a partial output
    // file is deleted.
    if (std::fclose(o) != 0 || !ok) {
        std::remove(argv[5]);
        return 1;
    }
    std::printf("runtime: %zu files, %llu bytes, packed %llu (%s)\n", files.size(),
                (unsigned long long)total(files, false), (unsigned long long)total(files, true), argv[4]);
    return 0;
}
