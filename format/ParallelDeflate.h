#pragma once
// One zlib stream compressed on all cores, the way pigz does it: the input is
// cut into blocks, each block is deflated on its own with the block before it
// as preset dictionary and ends with a sync flush (the last one finishes the
// stream), and the blocks are joined in order behind one zlib header, with the
// Adler-32 of the whole input combined from the blocks' sums. Any inflater
// reads the result as one ordinary stream.
#include <cstdint>
#include <functional>

namespace ff::package {

struct ParallelDeflateIo {
    // Fills buf with up to n bytes of input; returns how many (0 at the end).
    // Throws on a read error.
    std::function<int64_t(uint8_t* buf, int64_t n)> read;
    // Takes the next piece of the stream, in order. Throws on a write error.
    std::function<void(const uint8_t* data, int64_t n)> write;
    // After every full output block of blockOut bytes: the input consumed by
    // the blocks written so far.
    std::function<void(int64_t consumed)> progress;
    // Asked between blocks; true ends the stream early (it is then incomplete).
    std::function<bool()> cancelled;
};

constexpr int64_t kParallelBlock = 128 * 1024;     // input per block
constexpr int64_t kParallelDictionary = 32 * 1024; // the block before, as dictionary
constexpr int64_t kParallelThreshold = 1024 * 1024;

// Compresses `total` bytes. Returns false when cancelled. blockOut is the size
// of the output pieces that progress is reported for.
bool ParallelDeflate(int64_t total, int64_t blockOut, const ParallelDeflateIo& io, int threads = 0);

} // namespace ff::package
