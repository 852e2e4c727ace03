/*
 * Flattens a configuration text by walking it line by line and recursing into each include, so
 * that included lines land where the include stood. CondenseConfig starts the recursion at depth
 * 0, and Expand appends to one shared string, getting file text through the loader. ReadCfgFile
 * can serve as that loader once it is bound to a root.
 */
#include "cfgcondense.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace zotools {
namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// The line's words up to a comment: the first, and the second with its
// quotes removed.
void FirstWords(const std::string &line, std::string *first, std::string *second, bool *empty) {
    first->clear();
    second->clear();
    size_t i = 0;
    std::string *out[2] = {first, second};
    int n = 0;
    // A quote also ends an unquoted word, so INCLUDE"a.cfg" still splits in two. An empty pair of
    // quotes counts as a word.
    while (n < 2) {
        while (i < line.size() && Blank(line[i]))
            i++;
        if (i >= line.size() || line[i] == ';')
            break;
        if (line[i] == '"') {
            i++;
            while (i < line.size() && line[i] != '"')
                *out[n] += line[i++];
            // Without a closing quote this steps past the end, which the bounds checks of the next
            // round allow for.
            i++;
        } else {
            while (i < line.size() && !Blank(line[i]) && line[i] != ';' && line[i] != '"')
                *out[n] += line[i++];
        }
        n++;
    }
    *empty = n == 0;
}

bool IsInclude(const std::string &word) {
    static const char kInclude[] = "INCLUDE";
    if (word.size() != sizeof kInclude - 1)
        return false;
    for (size_t i = 0; i < word.size(); i++)
        if (std::toupper(static_cast<unsigned char>(word[i])) != kInclude[i])
            return false;
    return true;
}

void Expand(const std::string &text, const CfgLoader &load, int depth, int maxDepth,
            std::string *out) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            end++;
        const std::string line = text.substr(at, end - at);
        at = end;
        // LF, CR and CR LF each end one line; kept lines are written with LF.
        if (at < text.size() && text[at] == '\r') {
            if (++at < text.size() && text[at] == '\n')
                at++;
        } else if (at < text.size()) {
            at++;
        }
        std::string first, second;
        bool empty;
        FirstWords(line, &first, &second, &empty);
        if (empty)
            continue;
        if (IsInclude(first)) {
            std::string included;
            // With a maxDepth of 3 the main text is depth 0, includes at depths 1 and 2 are read
            // and deeper ones dropped. The limit also ends the recursion of a file that includes
            // itself.
            if (depth + 1 < maxDepth && load(second, &included))
                Expand(included, load, depth + 1, maxDepth, out);
            continue;
        }
        *out += line;
        *out += '\n';
    }
}

} // namespace

std::string CondenseConfig(const std::string &text, const CfgLoader &load, int maxDepth) {
    std::string out;
    Expand(text, load, 0, maxDepth, &out);
    return out;
}

bool ReadCfgFile(const std::string &root, const std::string &name, std::string *text) {
    std::string path = root.empty() ? name : root + "/" + name;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace zotools
