/*
 * Writes nested, size-prefixed blocks into one growing buffer. Begin puts down a zero size and
 * stacks its position, the value calls append, and End fills in the size of the innermost open
 * block. Calls chain, and each Begin needs its End before the bytes are used, or its size stays
 * zero.
 */
#include "jobfile.h"

#include <cstring>

namespace zotools {

JobStream::JobStream(int32_t version) {
    Begin("StreamInfo").Int(version).End();
}

JobStream &JobStream::Bytes(const void *data, size_t n) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    out_.insert(out_.end(), p, p + n);
    return *this;
}

JobStream &JobStream::Int(int32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)};
    return Bytes(b, 4);
}

JobStream &JobStream::Float(float v) {
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    return Int(bits);
}

JobStream &JobStream::Short(int16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
    return Bytes(b, 2);
}

// The terminator is counted and copied: "Type" is written as 5 and then five bytes.
JobStream &JobStream::String(const std::string &s) {
    Int(int32_t(s.size() + 1));
    Bytes(s.c_str(), s.size() + 1);
    return *this;
}

JobStream &JobStream::Begin(const std::string &name) {
    // An offset is kept, not a pointer, because the buffer may move as it grows.
    open_.push_back(out_.size());
    Int(0);
    return String(name);
}

// The size counts its own field: an empty block named "Type" has 4 + 4 + 5 = 13. With no block
// open the call does nothing.
JobStream &JobStream::End() {
    if (open_.empty())
        return *this;
    const size_t start = open_.back();
    open_.pop_back();
    const uint32_t size = uint32_t(out_.size() - start);
    for (int i = 0; i < 4; i++)
        out_[start + size_t(i)] = uint8_t(size >> (8 * i));
    return *this;
}

void WriteJobTypes(JobStream &s, const std::vector<std::pair<std::string, int32_t>> &types) {
    s.Begin("TypeList").Int(int32_t(types.size()));
    for (const auto &t : types)
        s.Begin("Type").String(t.first).Int(t.second).End();
    s.End();
}

void WriteJobClasses(JobStream &s, const std::vector<JobClass> &classes) {
    s.Begin("ClassList").Int(int32_t(classes.size()));
    for (const JobClass &c : classes) {
        s.Begin("Class").String(c.name).Int(int32_t(c.members.size()));
        for (const JobMember &m : c.members)
            s.Int(m.typeId).String(m.name).Int(m.offset).Int(m.size).Int(int32_t(m.flags));
        s.End();
    }
    s.End();
}

} // namespace zotools
