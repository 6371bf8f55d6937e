// Build tool: writes a file in the carried-resource form (Int64 size, then one
// zlib stream of the file).
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <zlib.h>

int main(int argc, char** argv)
{
    // The level: 9 by default; 1 for data that is compressed already.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: packstub INPUT OUTPUT [LEVEL]\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in)
        return 1;
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(in);
    uLongf outLen = compressBound(data.size());
    std::vector<unsigned char> out(outLen);
    if (compress2(out.data(), &outLen, data.data(), data.size(), argc == 4 ? std::atoi(argv[3]) : 9) != Z_OK)
        return 1;
    std::FILE* o = std::fopen(argv[2], "wb");
    if (!o)
        return 1;
    unsigned long long size = data.size();
    unsigned char le[8];
    for (int i = 0; i < 8; ++i)
        le[i] = (unsigned char)(size >> (8 * i));
    bool ok = std::fwrite(le, 1, 8, o) == 8 && std::fwrite(out.data(), 1, outLen, o) == outLen;
    return (std::fclose(o) == 0 && ok) ? 0 : 1;
}
