/*
 * Turns a list of named files into one archive image held in memory. BuildDat sorts the paths into
 * a tree of folders, Number flattens that tree into nodes and settles the order of the entries,
 * and then the files' bytes and the directory are written in that order. Bad names end the build
 * before any byte is written, so a failed result carries a message and no bytes.
 * BuildDatFromFolder reads the files from disk and passes them on sorted.
 */
#include "datfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "packed.h"

namespace zotools {

namespace {

// Keyed by the upper-case name (lookups ignore case); the name as given is kept.
struct Folder {
    std::string name;
    std::map<std::string, std::unique_ptr<Folder>> folders;
    std::map<std::string, std::pair<std::string, int>> files; // -> name, index into the file list
};

// Gives at least one part. A leading, trailing or doubled separator yields an empty part ("a//b"
// gives "a", "", "b"), which BuildDat refuses.
std::vector<std::string> Split(const std::string &path) {
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Changes ASCII letters alone; other bytes compare as they are.
std::string Upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// Low byte first: 2048 is stored as 00 08 00 00.
void Put32(std::vector<uint8_t> &v, uint32_t value) {
    for (int k = 0; k < 4; k++)
        v.push_back(uint8_t(value >> (8 * k)));
}
void Put16(std::vector<uint8_t> &v, uint16_t value) {
    v.push_back(uint8_t(value));
    v.push_back(uint8_t(value >> 8));
}

// A folder's child is the number of its first child node. A file's child is its entry index
// negated, so 0 on a node other than the root means entry 0.
struct Node {
    int child = 0, sibling = 0;
    std::string name;
};

// Depth first: a folder's children get consecutive numbers, then each child
// folder's own children follow.
void Number(const Folder &f, int self, std::vector<Node> &nodes, std::vector<int> &order) {
    struct Child {
        std::string key, name;
        const Folder *folder; // null: a file
        int file;
    };
    std::vector<Child> children;
    for (auto &[key, sub] : f.folders)
        children.push_back({key, sub->name, sub.get(), -1});
    for (auto &[key, file] : f.files)
        children.push_back({key, file.first, nullptr, file.second});
    // Folders and files are merged into one order here; keys cannot tie, since BuildDat refuses a
    // file and a folder of the same name.
    std::sort(children.begin(), children.end(), [](auto &a, auto &b) { return a.key < b.key; });
    const int first = int(nodes.size());
    // Reached by index, not by a kept reference, because the pushes below may move the vector.
    nodes[self].child = first;
    for (size_t k = 0; k < children.size(); k++) {
        Node n;
        n.name = children[k].name;
        n.sibling = k + 1 < children.size() ? first + int(k) + 1 : 0;
        nodes.push_back(n);
    }
    // Runs after all siblings are placed, so their numbers stay consecutive. For A/x and B the
    // nodes are root 0, A 1, B 2, x 3, while the entries are x 0 and B 1.
    for (size_t k = 0; k < children.size(); k++) {
        const int at = first + int(k);
        if (children[k].folder) {
            Number(*children[k].folder, at, nodes, order);
        } else {
            nodes[at].child = -int(order.size());
            order.push_back(children[k].file);
        }
    }
}

} // namespace

DatBuild BuildDat(const std::vector<DatFile> &files, uint32_t firstWord) {
    DatBuild out;
    if (files.empty()) {
        out.error = "an archive needs at least one file";
        return out;
    }
    Folder root;
    for (size_t i = 0; i < files.size(); i++) {
        std::vector<std::string> parts = Split(files[i].path);
        Folder *f = &root;
        if (std::any_of(parts.begin(), parts.end(), [](auto &p) { return p.empty(); })) {
            out.error = "empty name in " + files[i].path;
            return out;
        }
        for (size_t k = 0; k + 1 < parts.size(); k++) {
            const std::string key = Upper(parts[k]);
            // Catches a file met before a folder of the same name; the opposite order is caught by
            // the duplicate check below.
            if (f->files.count(key)) {
                out.error = "a file and a folder share the name in " + files[i].path;
                return out;
            }
            auto &sub = f->folders[key];
            if (!sub) {
                sub = std::make_unique<Folder>();
                // The first spelling wins: "Data/a" followed by "DATA/b" puts both files in
                // "Data".
                sub->name = parts[k];
            }
            f = sub.get();
        }
        const std::string key = Upper(parts.back());
        if (f->files.count(key) || f->folders.count(key)) {
            out.error = "duplicate name " + files[i].path;
            return out;
        }
        f->files[key] = {parts.back(), int(i)};
    }
    std::vector<Node> nodes(1);
    std::vector<int> order; // entry index -> file
    Number(root, 0, nodes, order);
    // Child and sibling are written as signed 16-bit values. There are fewer entries than nodes,
    // so this limit covers the negated entry indices too.
    if (nodes.size() > 32767) {
        out.error = "too many names for the archive's node indices";
        return out;
    }

    std::vector<uint8_t> &bytes = out.bytes;
    bytes.assign(2048, 0);
    std::vector<uint8_t> dir;
    Put32(dir, firstWord);
    Put32(dir, uint32_t(order.size()));
    for (int index : order) {
        const DatFile &file = files[size_t(index)];
        std::vector<uint8_t> stored = file.data;
        uint32_t flags = 0;
        // The packed form is kept only if it is strictly smaller and its margin is within the
        // limit; otherwise the plain bytes go in with flags 0.
        if (file.pack && !file.data.empty()) {
            std::vector<uint8_t> packed = PackedEncode(file.data);
            if (packed.size() < file.data.size() &&
                PackedInPlaceMargin(packed) <= kPackedInPlaceLimit)
                stored = std::move(packed), flags = 1;
        }
        Put32(dir, uint32_t(bytes.size()));
        Put32(dir, uint32_t(stored.size()));
        Put32(dir, uint32_t(file.data.size()));
        Put32(dir, flags);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        // Rounds up to the next multiple of 2048, so 5048 becomes 6144. An empty file adds nothing
        // and shares its offset with whatever follows.
        bytes.resize((bytes.size() + 2047) & ~size_t(2047), 0);
    }
    Put32(dir, uint32_t(nodes.size()));
    std::vector<uint8_t> names;
    names.push_back(0); // the root's name
    for (const Node &n : nodes) {
        Put16(dir, uint16_t(int16_t(n.child)));
        Put16(dir, uint16_t(int16_t(n.sibling)));
        if (&n == &nodes[0]) {
            Put32(dir, 0);
            continue;
        }
        Put32(dir, uint32_t(names.size()));
        names.insert(names.end(), n.name.begin(), n.name.end());
        names.push_back(0);
    }
    Put32(dir, uint32_t(names.size()));
    dir.insert(dir.end(), names.begin(), names.end());
    // Known only now that the entries are in place, which is why the header is filled in last.
    const uint32_t dirOffset = uint32_t(bytes.size());
    bytes.insert(bytes.end(), dir.begin(), dir.end());
    std::memcpy(&bytes[0], &dirOffset, 4);
    const uint32_t dirSize = uint32_t(dir.size());
    std::memcpy(&bytes[4], &dirSize, 4);
    return out;
}

DatBuild BuildDatFromFolder(const std::string &folder, bool pack) {
    namespace fs = std::filesystem;
    std::vector<DatFile> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        DatFile f;
        f.path = fs::relative(it->path(), folder).generic_string();
        std::ifstream in(it->path(), std::ios::binary);
        f.data.assign(std::istreambuf_iterator<char>(in), {});
        // Configuration files, AI scripts and their lists, the controls
        // recording, level AI data, interface scripts, particle files and PART lists are
        // read through an open entry, and movies streamed, which takes the
        // stored bytes; the sound module reads sound banks from the stored
        // bytes too: only files loaded whole may be packed.
        const fs::path ext = it->path().extension();
        // These comparisons heed case, hence both ".par" and ".PAR".
        f.pack = pack && ext != ".cfg" && ext != ".Rec" && ext != ".ai2" && ext != ".scp" &&
                 ext != ".txt" && ext != ".gui" && ext != ".guic" && ext != ".ptl" &&
                 ext != ".par" && ext != ".PAR" && ext != ".pss" && ext != ".m2v" && ext != ".vag";
        files.push_back(std::move(f));
    }
    if (ec) {
        DatBuild out;
        out.error = folder + ": " + ec.message();
        return out;
    }
    // Directory iteration has no fixed order; sorting makes the folder spelling that BuildDat
    // keeps independent of it.
    std::sort(files.begin(), files.end(), [](auto &a, auto &b) { return a.path < b.path; });
    return BuildDat(files);
}

} // namespace zotools
