/*
 * Lays out a scene of cameras, locators, rigids, characters and triggers as one binary block, and
 * reads such a scene from a line-based text. WriteCu2 drives a Cu2Writer through a fixed order:
 * header, name pool, tables, animation region, total size. The tables need the pool's offsets and
 * leave patches for the animation region to fill. The steps share one byte buffer, and pointers
 * are written as a base plus an offset in it. ReadCu2Text finds each line's first word in
 * kCu2Words, whose readers add to the scene or refine the item added last.
 */
#include "cu2file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

#include "animfile.h"

namespace zotools {

Cu2Mtx Cu2Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Cu2Mtx Cu2Translation(float x, float y, float z) {
    Cu2Mtx m = Cu2Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

Cu2Track Cu2Steps(std::vector<std::pair<float, uint8_t>> keys) {
    Cu2Track t;
    // The track counts as present even without keys, so it is written with a count of 0 instead of
    // leaving a null pointer.
    t.present = true;
    t.keys = std::move(keys);
    return t;
}

// Grows the animation until it holds the node and channel, so channels may arrive out of order:
// node 2, channel 4 gives at least 3 nodes of 5 channels. Both indices must be 0 or more. Channels
// left empty are written as the constant 0.
void Cu2Set(Cu2Anim &a, int node, int channel, std::vector<float> samples) {
    a.nodes = std::max(a.nodes, node + 1);
    a.channels = std::max(a.channels, channel + 1);
    a.samples.resize(size_t(a.nodes));
    for (auto &n : a.samples)
        n.resize(size_t(a.channels));
    a.samples[size_t(node)][size_t(channel)] = std::move(samples);
}

// The number goes before the first dot, not the last: "a.b.cu2" with chunk 1 gives "a1.b.cu2".
std::string Cu2ChunkName(const std::string &main, int chunk) {
    const size_t dot = main.find('.');
    if (dot == std::string::npos)
        return main + std::to_string(chunk);
    return main.substr(0, dot) + std::to_string(chunk) + main.substr(dot);
}

namespace {

// Constants are kept in 1/64 steps around 0.
constexpr float kConstScale = 1.0f / 64.0f, kConstOffset = -512.0f;

// Turns each channel into a coded curve if its samples differ, or else into a reference to a
// 16-bit constant. Entries are pushed node by node and, within a node, channel by channel, so
// their place in the list identifies them and a channel may not be skipped.
AnimBytes V3Of(const Cu2Anim &a) {
    V3Anim v;
    v.samples = v.frames = uint16_t(std::max(a.frames, 1));
    v.nodes = uint16_t(a.nodes);
    v.channels = uint16_t(a.channels);
    v.constScale = kConstScale, v.constOffset = kConstOffset;
    for (int n = 0; n < a.nodes; ++n) {
        uint8_t present = n < int(a.flags.size()) ? a.flags[size_t(n)] : 0;
        for (int c = 0; c < a.channels; ++c) {
            std::vector<float> s;
            if (n < int(a.samples.size()) && c < int(a.samples[size_t(n)].size()))
                s = a.samples[size_t(n)][size_t(c)];
            const bool varies =
                s.size() > 1 && std::any_of(s.begin(), s.end(), [&](float x) { return x != s[0]; });
            if (varies) {
                // A short curve holds its last value to the end and a long one is cut: samples a,
                // b, c over 5 frames become a, b, c, c, c.
                s.resize(v.samples, s.back());
                v.entries.push_back(V3Code6(s));
                // Channels 0 to 2, 3 to 5 and 6 to 8 each share one presence bit, so a varying
                // channel 4 sets the value 1. The bits are added to the flags the scene gives for
                // the node.
                static const uint8_t kGroup[3] = {2, 1, 8};
                if (c < 9)
                    present |= kGroup[c / 3];
            } else {
                const float x = s.empty() ? 0.0f : s[0];
                V3Channel k;
                // The code is 16 plus the constant's place in the list, so the third constant gets
                // 18. It has to be taken before the push below.
                k.code = uint16_t(16 + v.constants.size());
                // Stored as (x + 512) * 64, rounded: 1.5 becomes 32864. Sixteen bits cover x from
                // -512 to just under 512.
                v.constants.push_back(uint16_t(std::lround((x - kConstOffset) / kConstScale)));
                v.entries.push_back(k);
            }
        }
        v.presence.push_back(present);
    }
    return WriteV3Anim(v);
}

// A growing byte buffer addressed by offsets, because growth may move the bytes and would leave
// pointers dangling. The W functions and Mtx overwrite bytes that Put or Room must have made
// before.
class Lay {
  public:
    std::vector<uint8_t> b;
    size_t Align(size_t n) {
        while (b.size() % n)
            b.push_back(0);
        return b.size();
    }
    size_t Put(const void *p, size_t n, size_t align = 4) {
        Align(align);
        const size_t at = b.size();
        const uint8_t *c = static_cast<const uint8_t *>(p);
        b.insert(b.end(), c, c + n);
        return at;
    }
    // The room is zero-filled, so a field that is not written later reads as 0, which serves as
    // the null pointer.
    size_t Room(size_t n, size_t align = 4) {
        Align(align);
        const size_t at = b.size();
        b.resize(at + n, 0);
        return at;
    }
    void W32(size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
    void WF(size_t at, float v) { std::memcpy(&b[at], &v, 4); }
    void W16(size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
    void W8(size_t at, uint8_t v) { b[at] = v; }
    void Mtx(size_t at, const Cu2Mtx &m) { std::memcpy(&b[at], m.data(), 64); }
};

// A scene being laid out: the bytes, the name pool, and the fields that
// point into the animation region, patched once that region is laid.
class Cu2Writer {
  public:
    // Keeps a reference to the scene, and the patches keep addresses inside it, so the scene must
    // outlive the writer. Below version 2 both kinds of pointer count from the structure base.
    explicit Cu2Writer(const Cu2Scene &scene)
        : s(scene), sb(scene.structBase),
          ab(scene.version >= 2 ? scene.animBase : scene.structBase) {}

    void Header();
    void NamePool();
    void Cameras();
    void Locators();
    void Rigids();
    void Chars();
    void Triggers();
    void Bounds();
    void AnimRegion();
    Cu2Bytes Finish();

    Lay l;

  private:
    // A 4-byte field waiting for the address of an animation or a track. When a track is set, the
    // animation number is ignored.
    struct Patch {
        size_t field;
        int anim; // >= 0: an animation
        const Cu2Track *track;
    };

    // Structure and animation pointers; 0 stays null.
    uint32_t S(size_t off) const { return off ? uint32_t(sb + off) : 0u; }
    // The offset is still one into the shared buffer; just the base differs. With an animation
    // base of 0x1000, offset 0x200 gives 0x1200.
    uint32_t A(size_t off) const { return off ? uint32_t(ab + off) : 0u; }
    uint32_t Name(const std::string &n);
    size_t Track(const Cu2Track &e, bool inAnim);

    const Cu2Scene &s;
    const uint32_t sb, ab;
    // Starts with one zero byte, so no name gets an offset below 2 and 0 can stand for "no name".
    std::string pool = std::string(1, '\0');
    // Offsets already given out, so a repeated name is stored once and gets the same offset again.
    std::map<std::string, uint32_t> at;
    size_t poolAt = 0;
    std::vector<Patch> patches;
    size_t region = 0;
};

// Fills the fields known beforehand; the later steps write the pointers to their tables into the
// header as they lay them. The 92 bytes of room must exist already.
void Cu2Writer::Header() {
    l.W32(4, sb);
    l.WF(8, s.frames);
    l.W32(40, s.version >= 2 ? s.animBase : 0);
    l.W32(56, s.flags);
    l.W32(60, s.chunkSize);
    l.W8(64, s.lastChunk);
    // The length is held twice, as a float at offset 8 and here as a 16-bit whole number.
    l.W16(66, uint16_t(s.frames));
}

// The name pool: 1-based offsets.
uint32_t Cu2Writer::Name(const std::string &n) {
    auto it = at.find(n);
    if (it != at.end())
        return it->second;
    // The first name, say "box", gets 2 and the next new one 6, since each takes its length plus a
    // closing zero.
    const uint32_t off = uint32_t(pool.size()) + 1;
    pool += n;
    pool += '\0';
    return at[n] = off;
}

// Registers the names before the pool is copied into the buffer; the table steps call Name again
// and get the same offsets. A name first met after the copy would get an offset the stored pool
// does not reach, so a new named table needs a loop here too.
void Cu2Writer::NamePool() {
    for (const auto &k : s.kinds)
        Name(k.name);
    for (const auto &r : s.rigids)
        Name(r.name);
    for (const auto &c : s.chars)
        Name(c.name);
    for (const auto &t : s.triggers)
        Name(t.name);
    poolAt = l.Put(pool.data(), pool.size());
    l.W32(12, S(poolAt));
}

// A stepped track's count, times and values; where it lies.
size_t Cu2Writer::Track(const Cu2Track &e, bool inAnim) {
    // Lays a 12-byte head, the times as floats, then one byte per value; a track without keys gets
    // a count of 0 and two null pointers. inAnim picks the base of the inner pointers, and the
    // caller must use the same base for the track itself.
    const size_t tr = l.Room(12);
    const size_t times = e.keys.empty() ? 0 : l.Room(4 * e.keys.size());
    const size_t values = e.keys.empty() ? 0 : l.Room(e.keys.size(), 1);
    for (size_t k = 0; k < e.keys.size(); ++k) {
        l.WF(times + 4 * k, e.keys[k].first);
        l.W8(values + k, e.keys[k].second);
    }
    l.W32(tr, uint32_t(e.keys.size()));
    l.W32(tr + 4, inAnim ? A(times) : S(times));
    l.W32(tr + 8, inAnim ? A(values) : S(values));
    return tr;
}

void Cu2Writer::Cameras() {
    // Without a table the header field stays 0. A table without cameras is still written, with a
    // count of 0 and a null record pointer; the other tables work the same way.
    if (!s.cameraTable)
        return;
    const size_t t = l.Room(36);
    l.W32(16, S(t));
    l.W32(t, uint32_t(s.cameras.size()));
    const size_t recs = s.cameras.empty() ? 0 : l.Room(80 * s.cameras.size());
    for (size_t i = 0; i < s.cameras.size(); ++i) {
        const size_t r = recs + 80 * i;
        l.Mtx(r, s.cameras[i].rest);
        l.W8(r + 64, s.cameras[i].flags);
        l.W8(r + 66, s.cameras[i].node);
        l.W8(r + 67, s.cameras[i].mask);
    }
    l.W32(t + 4, S(recs));
    l.W8(t + 16, uint8_t(s.startCamera));
    // The eleven map bytes fill offsets 17 to 27, right up to the animation pointer at 28.
    for (int i = 0; i < 11; ++i)
        l.W8(t + 17 + size_t(i), uint8_t(s.lookMap[size_t(i)]));
    // The animation region is not laid yet, so these four fields are noted for AnimRegion: 8 and
    // 28 take animations, 12 and 32 take stepped tracks.
    patches.push_back({t + 8, s.cameraAnim, nullptr});
    patches.push_back({t + 12, -1, &s.cuts});
    patches.push_back({t + 28, s.valueAnim, nullptr});
    patches.push_back({t + 32, -1, &s.targets});
}

void Cu2Writer::Locators() {
    if (!s.locatorTable)
        return;
    const size_t t = l.Room(12);
    l.W32(28, S(t));
    const size_t recs = s.locators.empty() ? 0 : l.Room(100 * s.locators.size());
    for (size_t i = 0; i < s.locators.size(); ++i) {
        const Cu2Locator &c = s.locators[i];
        const size_t r = recs + 100 * i;
        l.Mtx(r, c.rest);
        l.WF(r + 64, c.offset[0]);
        l.WF(r + 68, c.offset[1]);
        l.WF(r + 72, c.offset[2]);
        l.WF(r + 76, c.rate);
        l.W8(r + 88, c.flags);
        l.W8(r + 89, c.kind);
        l.W8(r + 91, c.charNumber);
        l.W8(r + 92, c.headJoint);
        l.W8(r + 93, c.eyelid);
        l.W8(r + 94, c.eye);
        l.W8(r + 95, c.fourth);
        patches.push_back({r + 80, c.anim, nullptr});
    }
    const size_t kinds = s.kinds.empty() ? 0 : l.Room(12 * s.kinds.size());
    for (size_t i = 0; i < s.kinds.size(); ++i) {
        // A kind holds the 1-based pool offset itself, not a pointer.
        l.W32(kinds + 12 * i, Name(s.kinds[i].name));
        l.W8(kinds + 12 * i + 4, s.kinds[i].bits);
        l.W16(kinds + 12 * i + 6, s.kinds[i].index);
    }
    l.W32(t, S(recs));
    l.W32(t + 4, S(kinds));
    // Both counts are single bytes, so a scene may hold at most 255 locators and 255 kinds.
    l.W8(t + 8, uint8_t(s.locators.size()));
    l.W8(t + 9, uint8_t(s.kinds.size()));
}

void Cu2Writer::Rigids() {
    if (!s.rigidTable)
        return;
    const size_t t = l.Room(8);
    l.W32(20, S(t));
    const size_t recs = s.rigids.empty() ? 0 : l.Room(92 * s.rigids.size());
    for (size_t i = 0; i < s.rigids.size(); ++i) {
        // This must stay a reference: a patch below keeps the address of its visibility track
        // until AnimRegion runs, and a local copy would be gone by then.
        const Cu2Rigid &g = s.rigids[i];
        const size_t r = recs + 92 * i;
        l.Mtx(r, g.rest);
        l.W32(r + 64, g.name.empty() ? 0 : Name(g.name));
        l.W32(r + 84, g.firstLocator);
        l.W8(r + 88, g.flags);
        l.W8(r + 89, g.locatorCount);
        l.W8(r + 90, 255);
        patches.push_back({r + 76, g.anim, nullptr});
        patches.push_back({r + 80, -1, &g.visibility});
    }
    l.W32(t, S(recs));
    l.W16(t + 4, uint16_t(s.rigids.size()));
}

void Cu2Writer::Chars() {
    if (!s.charTable)
        return;
    const size_t t = l.Room(8);
    l.W32(24, S(t));
    // The character numbers get a table of their own ahead of the records, 16 bytes apart with the
    // number in the first byte.
    const size_t numbers = s.chars.empty() ? 0 : l.Room(16 * s.chars.size());
    const size_t recs = s.chars.empty() ? 0 : l.Room(100 * s.chars.size());
    for (size_t i = 0; i < s.chars.size(); ++i) {
        const Cu2Char &c = s.chars[i];
        const size_t r = recs + 100 * i;
        l.W8(numbers + 16 * i, c.number);
        l.Mtx(r, c.rest);
        l.W32(r + 64, c.name.empty() ? 0 : Name(c.name));
        // The three fields lie at 68, 72 and 76; a number below 0 leaves its field null.
        for (int a = 0; a < 3; ++a)
            patches.push_back({r + 68 + 4 * size_t(a), c.anim[size_t(a)], nullptr});
        l.WF(r + 88, c.channel9);
        l.W8(r + 92, c.flags);
        l.W8(r + 93, c.animIndex);
        l.W8(r + 94, c.attached);
        l.W8(r + 96, c.locatorIndex);
        l.W8(r + 97, c.channel8);
        l.W8(r + 99, uint8_t(c.channel10));
    }
    l.W32(t, S(recs));
    l.W16(t + 4, uint16_t(s.chars.size()));
    // In effect this holds from version 10 on, as WriteCu2 returns for versions 3 to 9 before it
    // lays a table.
    if (s.version >= 4)
        l.W32(80, S(numbers));
}

void Cu2Writer::Triggers() {
    if (!s.triggerTable)
        return;
    const size_t t = l.Room(8);
    l.W32(36, S(t));
    const size_t recs = s.triggers.empty() ? 0 : l.Room(12 * s.triggers.size());
    for (size_t i = 0; i < s.triggers.size(); ++i) {
        const size_t r = recs + 12 * i;
        l.W16(r, 0xFFFF);
        // A trigger holds a full pointer to its name, hence the less 1 for the 1-based offset:
        // with the pool at 92, a name of offset 2 lies at 93, and S adds the base.
        l.W32(r + 4, S(poolAt + Name(s.triggers[i].name) - 1));
        // This track is laid at once among the tables and uses the structure base, while the
        // camera and rigid tracks wait for the animation region. Laying it grows the buffer, but r
        // is an offset and stays good.
        if (s.triggers[i].enable.present)
            l.W32(r + 8, S(Track(s.triggers[i].enable, false)));
    }
    l.W32(t, uint32_t(s.triggers.size()));
    l.W32(t + 4, S(recs));
}

void Cu2Writer::Bounds() {
    if (!s.hasBounds)
        return;
    const size_t b = l.Room(24);
    for (int i = 0; i < 6; ++i)
        l.WF(b + 4 * size_t(i), s.bounds[size_t(i)]);
    l.W32(32, S(b));
}

// The animations and the tracks the tables point at, then the patches.
void Cu2Writer::AnimRegion() {
    region = l.Align(16);
    // Encoded animations come first and raw ones after them, in one numbering: with two encoded
    // animations, the first raw one is number 2.
    std::vector<size_t> animAt;
    for (const Cu2Anim &a : s.anims) {
        const AnimBytes v = V3Of(a);
        animAt.push_back(l.Put(v.data(), v.size(), 16));
    }
    for (const auto &v : s.rawAnims)
        animAt.push_back(l.Put(v.data(), v.size(), 16));
    // Tracks are laid as their patches come up, so they lie behind the animations. An absent track
    // or a number outside the list leaves the field at 0.
    for (const Patch &p : patches) {
        if (p.track) {
            if (p.track->present)
                l.W32(p.field, A(Track(*p.track, true)));
        } else if (p.anim >= 0 && size_t(p.anim) < animAt.size()) {
            l.W32(p.field, A(animAt[size_t(p.anim)]));
        }
    }
}

// A streamed scene keeps room behind the region; the total size closes the header.
Cu2Bytes Cu2Writer::Finish() {
    if (s.flags & 1) {
        // Records where the animation region starts, as an offset without a base.
        l.W32(76, uint32_t(region));
        l.Room(s.streamRoom);
    }
    l.Align(4);
    // Written last, so that the size counts the stream room and the padding.
    l.W32(88, uint32_t(l.b.size()));
    return l.b;
}

} // namespace

Cu2Bytes WriteCu2(const Cu2Scene &s) {
    Cu2Writer w(s);
    // The header's room comes first, so it sits at offset 0 and whatever is laid later has a
    // non-zero offset. S and A rely on that, as they turn 0 into null.
    w.l.Room(92, 16);
    w.l.W32(0, uint32_t(s.version));
    // These versions get a bare header: the version, the size 92 and zeros between.
    if (s.version >= 3 && s.version <= 9) {
        w.l.W32(88, 92);
        return w.l.b;
    }
    w.Header();
    w.NamePool();
    // Tables and records (structure pointers); what the animation region
    // holds is patched in once it is laid.
    w.Cameras();
    w.Locators();
    w.Rigids();
    w.Chars();
    w.Triggers();
    w.Bounds();
    w.AnimRegion();
    return w.Finish();
}

// Repeats the walk's first 8 rows once per cycle and keeps what follows them a single time at the
// end. Three cycles give 24 rows plus the closing one, and 97 frames.
std::vector<uint8_t> Cu2WalkAnim(int joints, int cycles) {
    V3Anim a = SampleWalkV3(joints);
    if (cycles > 1) {
        // One cycle is 32 frames in 8 rows of 4 samples, and a row that closes it.
        for (V3Channel &c : a.entries) {
            // A channel with fewer than 8 rows has no full cycle to repeat and stays as it is.
            if (c.rows.size() < 8)
                continue;
            std::vector<std::array<uint32_t, 5>> rows;
            for (int k = 0; k < cycles; ++k)
                rows.insert(rows.end(), c.rows.begin(), c.rows.begin() + 8);
            rows.insert(rows.end(), c.rows.begin() + 8, c.rows.end());
            c.rows = rows;
        }
        a.samples = a.frames = uint16_t(32 * cycles + 1);
    }
    return WriteV3Anim(a);
}

// ---- The text description ----

namespace {

// Up to n numbers from the line; how many were there.
int Floats(std::istringstream &w, int n, float *v) {
    // Stops at the first word that is not a number; the stream has then failed, and later reads
    // from the line fail too.
    for (int i = 0; i < n; ++i)
        if (!(w >> v[i]))
            return i;
    return n;
}

// A rest position, when the line goes on with three numbers.
void RestAt(std::istringstream &w, Cu2Mtx *rest) {
    float v[3] = {};
    // Fewer than three numbers leave the rest position as it was and are no error. As the stream
    // may have failed by then, this has to be a line's last read.
    if (Floats(w, 3, v) == 3)
        *rest = Cu2Translation(v[0], v[1], v[2]);
}

// A key of a stepped track: its time and value.
bool StepKey(std::istringstream &w, Cu2Track *t) {
    float time;
    // Read as an int, because extraction into a uint8_t would take a single character. The cast
    // below keeps the low 8 bits, so 256 becomes 0.
    int value;
    if (!(w >> time >> value))
        return false;
    t->present = true;
    // Keys stay in the order of their lines; nothing sorts them by time.
    t->keys.push_back({time, uint8_t(value)});
    return true;
}

bool ReadChunk(std::istringstream &w, Cu2Scene &s) {
    int last = 0;
    if (!(w >> s.chunkSize >> last))
        return false;
    s.lastChunk = uint8_t(last);
    return true;
}

bool ReadBounds(std::istringstream &w, Cu2Scene &s) {
    if (Floats(w, 6, s.bounds.data()) != 6)
        return false;
    s.hasBounds = true;
    return true;
}

bool ReadAnim(std::istringstream &w, Cu2Scene &s) {
    Cu2Anim a;
    if (!(w >> a.nodes >> a.channels >> a.frames) || a.nodes < 1 || a.channels < 1)
        return false;
    // The channels start without samples, and the channel lines that follow fill this animation
    // until the next anim line.
    a.samples.assign(size_t(a.nodes), std::vector<std::vector<float>>(size_t(a.channels)));
    s.anims.push_back(a);
    return true;
}

bool ReadChannel(std::istringstream &w, Cu2Scene &s) {
    int node, channel;
    if (s.anims.empty() || !(w >> node >> channel) || node < 0 || channel < 0)
        return false;
    std::vector<float> samples;
    // Reads to the end of the line or the first word that is not a number. No samples at all is
    // accepted and gives the constant 0.
    for (float x; w >> x;)
        samples.push_back(x);
    Cu2Set(s.anims.back(), node, channel, samples);
    return true;
}

bool ReadCamera(std::istringstream &w, Cu2Scene &s) {
    int animated, node, mask;
    if (!(w >> animated >> node >> mask))
        return false;
    Cu2Camera c;
    c.flags = uint8_t(animated), c.node = uint8_t(node), c.mask = uint8_t(mask);
    RestAt(w, &c.rest);
    s.cameras.push_back(c);
    // The writer goes by this flag and not by the list, so a reader that adds a record has to set
    // it.
    s.cameraTable = true;
    return true;
}

bool ReadCameraStart(std::istringstream &w, Cu2Scene &s) {
    int c;
    if (!(w >> c))
        return false;
    s.startCamera = int8_t(c);
    s.cameraTable = true;
    return true;
}

bool ReadKind(std::istringstream &w, Cu2Scene &s) {
    Cu2Kind k;
    int bits;
    if (!(w >> k.name >> bits))
        return false;
    k.bits = uint8_t(bits);
    s.kinds.push_back(k);
    s.locatorTable = true;
    return true;
}

bool ReadLocator(std::istringstream &w, Cu2Scene &s) {
    Cu2Locator c;
    int kind, flags;
    if (!(w >> kind >> flags >> c.rate >> c.anim))
        return false;
    c.kind = uint8_t(kind), c.flags = uint8_t(flags);
    RestAt(w, &c.rest);
    s.locators.push_back(c);
    s.locatorTable = true;
    return true;
}

bool ReadRigid(std::istringstream &w, Cu2Scene &s) {
    Cu2Rigid r;
    int flags;
    if (!(w >> r.name >> flags >> r.anim))
        return false;
    r.flags = uint8_t(flags);
    int first, count;
    // Both numbers or neither: if just one is there, the rigid keeps its default locator run and
    // the line still counts as good.
    if (w >> first >> count)
        r.firstLocator = uint32_t(first), r.locatorCount = uint8_t(count);
    s.rigids.push_back(r);
    s.rigidTable = true;
    return true;
}

bool ReadRigidAt(std::istringstream &w, Cu2Scene &s) {
    float v[3] = {};
    if (s.rigids.empty() || Floats(w, 3, v) != 3)
        return false;
    // Numbers behind the animation on a rigid line are taken as its locator run, so the position
    // has a line of its own, which applies to the last rigid read.
    s.rigids.back().rest = Cu2Translation(v[0], v[1], v[2]);
    return true;
}

bool ReadChar(std::istringstream &w, Cu2Scene &s) {
    Cu2Char c;
    int flags;
    // Takes the first animation; a charanims line sets the other two for the last character read.
    if (!(w >> c.name >> flags >> c.anim[0]))
        return false;
    c.flags = uint8_t(flags);
    RestAt(w, &c.rest);
    s.chars.push_back(c);
    s.charTable = true;
    return true;
}

bool ReadWalk(std::istringstream &w, Cu2Scene &s) {
    int joints, cycles;
    // With at most 100 cycles the walk has at most 32 * 100 + 1 = 3201 frames, which fits its
    // 16-bit count.
    if (!(w >> joints >> cycles) || joints < 1 || cycles < 1 || cycles > 100)
        return false;
    // Raw animations are numbered after the encoded ones wherever their lines stand, so one more
    // anim line shifts the number of each walk by one.
    s.rawAnims.push_back(Cu2WalkAnim(joints, cycles));
    return true;
}

bool ReadTrigger(std::istringstream &w, Cu2Scene &s) {
    Cu2Trigger t;
    if (!(w >> t.name))
        return false;
    s.triggers.push_back(t);
    s.triggerTable = true;
    return true;
}

// A line's first word and what reads the rest; false: the line is malformed.
struct Cu2Word {
    const char *word;
    bool (*read)(std::istringstream &w, Cu2Scene &s);
};

// Words match exactly, case included. Lines that refine an item, such as visible, charanims and
// enable, fail if no such item has been read yet.
const Cu2Word kCu2Words[] = {
    {"version", [](std::istringstream &w, Cu2Scene &s) { return bool(w >> s.version); }},
    {"frames", [](std::istringstream &w, Cu2Scene &s) { return bool(w >> s.frames); }},
    {"flags", [](std::istringstream &w, Cu2Scene &s) { return bool(w >> s.flags); }},
    {"chunk", ReadChunk},
    {"bounds", ReadBounds},
    {"anim", ReadAnim},
    {"channel", ReadChannel},
    {"camera", ReadCamera},
    {"camerastart", ReadCameraStart},
    {"cameraanim", [](std::istringstream &w, Cu2Scene &s) { return bool(w >> s.cameraAnim); }},
    {"valueanim", [](std::istringstream &w, Cu2Scene &s) { return bool(w >> s.valueAnim); }},
    {"cut", [](std::istringstream &w, Cu2Scene &s) { return StepKey(w, &s.cuts); }},
    {"target", [](std::istringstream &w, Cu2Scene &s) { return StepKey(w, &s.targets); }},
    {"kind", ReadKind},
    {"locator", ReadLocator},
    {"rigid", ReadRigid},
    {"rigidat", ReadRigidAt},
    {"visible",
     [](std::istringstream &w, Cu2Scene &s) {
         return !s.rigids.empty() && StepKey(w, &s.rigids.back().visibility);
     }},
    {"char", ReadChar},
    {"charanims",
     [](std::istringstream &w, Cu2Scene &s) {
         return !s.chars.empty() && bool(w >> s.chars.back().anim[1] >> s.chars.back().anim[2]);
     }},
    {"walk", ReadWalk},
    {"trigger", ReadTrigger},
    {"enable",
     [](std::istringstream &w, Cu2Scene &s) {
         return !s.triggers.empty() && StepKey(w, &s.triggers.back().enable);
     }},
};

} // namespace

bool ReadCu2Text(const std::string &text, Cu2Scene *out, std::string *error) {
    // Lines are gathered in a local scene, so the caller's scene stays untouched when one of them
    // fails.
    Cu2Scene s;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string &why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // A # starts a comment wherever it stands, so a name cannot contain one. Lines left blank
        // are skipped but still counted for the error text.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream w(line);
        std::string key;
        if (!(w >> key))
            continue;
        const Cu2Word *word = std::find_if(std::begin(kCu2Words), std::end(kCu2Words),
                                           [&key](const Cu2Word &c) { return key == c.word; });
        if (word == std::end(kCu2Words))
            return fail("unknown keyword " + key);
        // A malformed line is reported by its keyword.
        if (!word->read(w, s))
            return fail(key);
    }
    *out = s;
    return true;
}

} // namespace zotools
