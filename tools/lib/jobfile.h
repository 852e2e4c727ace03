#pragma once
// Block streams as the level editor writes them: every number a
// little-endian int32 (floats as their bits); a string is n (its length
// plus one) and n bytes ending in a zero; a block is its size (counted from
// the size field to its end), its name as a string and its contents; the
// stream starts with a "StreamInfo" block holding the version.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

class JobStream {
  public:
    explicit JobStream(int32_t version); // writes the "StreamInfo" block
    JobStream &Begin(const std::string &name);
    JobStream &End();
    JobStream &Int(int32_t v);
    JobStream &Float(float v);
    JobStream &Short(int16_t v);
    JobStream &String(const std::string &s);
    JobStream &Bytes(const void *data, size_t n);
    const std::vector<uint8_t> &bytes() const { return out_; }

  private:
    std::vector<uint8_t> out_;
    std::vector<size_t> open_;
};

// The type list and class list of a registry, and one object list, as the
// registry writes them.
struct JobMember {
    int32_t typeId;
    std::string name;
    int32_t offset, size;
    uint32_t flags;
};
struct JobClass {
    std::string name;
    std::vector<JobMember> members;
};
void WriteJobTypes(JobStream &s, const std::vector<std::pair<std::string, int32_t>> &types);
void WriteJobClasses(JobStream &s, const std::vector<JobClass> &classes);

} // namespace zotools
