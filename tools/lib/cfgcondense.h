#pragma once
// The condensed configuration: one text in the configuration language with
// every INCLUDE line replaced by the lines of the file it names, read in
// its turn. Comment-only and blank lines are dropped, the rest kept as they
// are. A file that cannot be read leaves its INCLUDE out, as the reader
// skips it.
#include <functional>
#include <string>

namespace zotools {

// load(name, &text) reads an included file; false when there is none.
using CfgLoader = std::function<bool(const std::string &name, std::string *text)>;
// Files nested deeper than maxDepth (the main file counted) are left out,
// as the reader's three parsers run out.
std::string CondenseConfig(const std::string &text, const CfgLoader &load, int maxDepth = 3);

// Reads root/name (name alone for an empty root), the name as the game
// gives it ("\\" a folder separator).
bool ReadCfgFile(const std::string &root, const std::string &name, std::string *text);

} // namespace zotools
