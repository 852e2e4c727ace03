#pragma once
// The data archive builder. Layout: an 8-byte header (directory offset,
// directory size), every entry's bytes at a multiple of 2048, then the
// directory: first word, entry count, 16-byte entries {offset, stored size,
// size, flags}, node count, 8-byte nodes {child, sibling, name offset} with
// node 0 the root, the name area's size and its zero-terminated names.
// Nodes are numbered depth first, each folder's children sorted by name.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct DatFile {
    std::string path; // folders separated by '/' or '\'
    std::vector<uint8_t> data;
    bool pack = false; // stored packed when that is smaller and unpacks in place
};

struct DatBuild {
    std::vector<uint8_t> bytes; // empty on failure
    std::string error;
};

DatBuild BuildDat(const std::vector<DatFile> &files, uint32_t firstWord = 0);
// Every file under folder (names relative to it); pack: try packing each file
// but the ".cfg" files and the ".Rec" recording, which the game reads through
// an open entry.
DatBuild BuildDatFromFolder(const std::string &folder, bool pack);

} // namespace zotools
