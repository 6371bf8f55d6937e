// Build tool: packs the carried runtime (layout in RuntimeFormat.h).
//
//   packruntime LIST HOST_LIST NEEDS_LIST zstd|xz OUTPUT
//   packruntime --measure LIST        sizes and times of both compressions
//
// LIST holds "archive name<TAB>source path" lines, the player first.
#include "launcher/RuntimeFormat.h"
#include "launcher/Sha256.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <lzma.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zstd.h>

namespace {

using Bytes = std::vector<uint8_t>;

bool readFile(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void put(Bytes& b, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

bool buildArchive(const std::string& list, Bytes& out)
{
    std::ifstream in(list);
    if (!in)
        return false;
    out.assign(FF_ARCHIVE_MAGIC, FF_ARCHIVE_MAGIC + 8);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string name = line.substr(0, tab), path = line.substr(tab + 1);
        if (first && name != FF_RUNTIME_PLAYER) {
            std::fprintf(stderr, "packruntime: the player must come first\n");
            return false;
        }
        first = false;
        Bytes data;
        struct stat st {};
        if (!readFile(path, data) || ::stat(path.c_str(), &st) != 0) {
            std::fprintf(stderr, "packruntime: cannot read %s\n", path.c_str());
            return false;
        }
        put(out, name.size(), 2);
        out.insert(out.end(), name.begin(), name.end());
        put(out, (st.st_mode & 0111) ? 0755 : 0644, 4);
        put(out, data.size(), 8);
        out.insert(out.end(), data.begin(), data.end());
    }
    put(out, 0, 2);
    return !first;
}

bool compressZstd(const Bytes& in, Bytes& out)
{
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1);
    ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, 27); // what a decoder accepts without asking
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(c, ZSTD_c_nbWorkers, 2);
    out.resize(ZSTD_compressBound(in.size()));
    const size_t n = ZSTD_compress2(c, out.data(), out.size(), in.data(), in.size());
    ZSTD_freeCCtx(c);
    if (ZSTD_isError(n))
        return false;
    out.resize(n);
    return true;
}

bool compressXz(const Bytes& in, Bytes& out)
{
    out.resize(lzma_stream_buffer_bound(in.size()));
    size_t pos = 0;
    if (lzma_easy_buffer_encode(9 | LZMA_PRESET_EXTREME, LZMA_CHECK_CRC64, nullptr, in.data(), in.size(), out.data(),
                                &pos, out.size()) != LZMA_OK)
        return false;
    out.resize(pos);
    return true;
}

double decompressSeconds(const Bytes& packed, bool zstd, size_t size)
{
    Bytes out(size);
    const auto t0 = std::chrono::steady_clock::now();
    if (zstd) {
        ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
    } else {
        uint64_t limit = UINT64_MAX;
        size_t inPos = 0, outPos = 0;
        if (lzma_stream_buffer_decode(&limit, 0, nullptr, packed.data(), &inPos, packed.size(), out.data(), &outPos,
                                      out.size()) != LZMA_OK)
            return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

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
        Bytes archive, z, x;
        if (!buildArchive(argv[2], archive))
            return 1;
        auto t0 = std::chrono::steady_clock::now();
        const bool zok = compressZstd(archive, z);
        const double zt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        const bool xok = compressXz(archive, x);
        const double xt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!zok || !xok)
            return 1;
        std::printf("archive %zu bytes\n", archive.size());
        std::printf("zstd -19 --long=27: %zu bytes (%.1f%%), packed in %.1f s, unpacked in %.3f s\n", z.size(),
                    100.0 * double(z.size()) / double(archive.size()), zt, decompressSeconds(z, true, archive.size()));
        std::printf("xz -9e:             %zu bytes (%.1f%%), packed in %.1f s, unpacked in %.3f s\n", x.size(),
                    100.0 * double(x.size()) / double(archive.size()), xt, decompressSeconds(x, false, archive.size()));
        return 0;
    }
    if (argc != 6) {
        std::fprintf(stderr, "usage: packruntime LIST HOST_LIST NEEDS_LIST zstd|xz OUTPUT\n"
                             "       packruntime --measure LIST\n");
        return 2;
    }
    const bool zstd = std::strcmp(argv[4], "zstd") == 0;
    if (!zstd && std::strcmp(argv[4], "xz") != 0)
        return 2;
    Bytes archive, packed;
    if (!buildArchive(argv[1], archive))
        return 1;
    if (!(zstd ? compressZstd(archive, packed) : compressXz(archive, packed))) {
        std::fprintf(stderr, "packruntime: compression failed\n");
        return 1;
    }
    const std::string host = readList(argv[2]), needs = readList(argv[3]);
    ff_sha256 h;
    ff_sha256_init(&h);
    ff_sha256_update(&h, packed.data(), packed.size());
    uint8_t digest[32];
    ff_sha256_final(&h, digest);

    Bytes header(FF_RUNTIME_MAGIC, FF_RUNTIME_MAGIC + 8);
    put(header, FF_RUNTIME_FIXED_HEADER + 8 + host.size() + needs.size(), 4);
    put(header, zstd ? FF_RUNTIME_ZSTD : FF_RUNTIME_XZ, 4);
    put(header, packed.size(), 8);
    put(header, archive.size(), 8);
    header.insert(header.end(), digest, digest + 32);
    put(header, host.size(), 4);
    header.insert(header.end(), host.begin(), host.end());
    put(header, needs.size(), 4);
    header.insert(header.end(), needs.begin(), needs.end());

    std::FILE* o = std::fopen(argv[5], "wb");
    if (!o)
        return 1;
    const bool ok = std::fwrite(header.data(), 1, header.size(), o) == header.size() &&
                    std::fwrite(packed.data(), 1, packed.size(), o) == packed.size();
    if (std::fclose(o) != 0 || !ok) {
        std::remove(argv[5]);
        return 1;
    }
    std::printf("runtime: %zu bytes, packed %zu (%s)\n", archive.size(), packed.size(), argv[4]);
    return 0;
}
