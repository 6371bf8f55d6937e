#pragma once
// The resource block our Linux player carries at the end of its image (layout
// in PeResources.h).
#include "platform/ResourceTree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ff::platform {

// ---- Appended resource block -------------------------------------------------
constexpr char kBlockMagic[8] = {'Z', 'F', 'F', 'R', 'S', 'R', 'C', '1'};
constexpr size_t kBlockFooterSize = 16;

std::vector<uint8_t> buildResourceBlock(const ResourceTable& table);
// The length of the block that ends at imageEnd, or nullopt when none does.
std::optional<uint64_t> resourceBlockLength(const uint8_t* image, size_t imageEnd);
// Parses the tree of a block held in memory: treeSize bytes from block[0],
// data addresses counted from there.
bool parseBlockTree(const uint8_t* block, size_t treeSize, ResourceTable& out);
// Reads the block that ends at imageEnd of the file (imageEnd < 0: the file's
// end) without reading the rest of the file.
bool readResourceBlock(const std::string& path, int64_t imageEnd, ResourceTable& out);

// Whole-file helpers.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Removes a resource block at the end of the file, if any, and appends a new
// block holding the table (the build uses this on the player).
bool writeResourceBlock(const std::string& path, const ResourceTable& table);

} // namespace ff::platform
