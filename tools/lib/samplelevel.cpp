#include "samplelevel.h"

#include <cmath>
#include <cstring>

#include "gscfile.h"
#include "gscsample.h"
#include "kdtfile.h"
#include "pntfile.h"

namespace zotools {

namespace {

// An unlit, opaque, white material of sort level `sort`.
std::vector<uint8_t> PlainMaterial(int16_t sort) {
    std::vector<uint8_t> mtl(464, 0);
    const int32_t noTexture = -1;
    const float one = 1.0f;
    std::memcpy(&mtl[420], &noTexture, 4);
    mtl[366] = 2; // unlit: the strips carry their colours
    std::memcpy(&mtl[416], &one, 4);
    for (int k = 0; k < 3; k++)
        std::memcpy(&mtl[384 + 4 * k], &one, 4);
    std::memcpy(&mtl[424], &sort, 2);
    return mtl;
}

// Strips in the order a, b, d, c of each face (a triangle: a, b, c).
std::vector<GscStripVertex> FaceStrip(const KdtFace &f, uint32_t r, uint32_t g, uint32_t b) {
    std::vector<GscStripVertex> strip;
    const int order[4] = {0, 1, 3, 2};
    for (int k = 0; k < (f.quad ? 4 : 3); k++) {
        const auto &c = f.corners[size_t(f.quad ? order[k] : k)];
        strip.push_back({c[0], c[1], c[2], 0, 0, r, g, b});
    }
    return strip;
}

// A scene of one object whose display list draws the strips, with its
// terrain, specials and splines as given.
struct SceneParts {
    std::vector<std::vector<GscStripVertex>> strips;
    std::vector<std::pair<std::string, std::array<float, 3>>> specials; // at translations
    std::vector<std::pair<std::string, std::vector<std::array<float, 3>>>> splines;
    std::vector<KdtFace> terrain;
    std::vector<SampleShape> shapes; // specials after `specials`, each its own object
    int16_t sort = 0;
    bool display = true; // false: static specials only, found by name without a display scene
};

// The six faces of a box, one strip each, lit from above; or the shape's
// own strips.
std::vector<uint8_t> BoxStream(const SampleShape &s) {
    std::vector<uint8_t> out;
    if (!s.strips.empty()) {
        for (const auto &strip : s.strips)
            GscStripBatch(&out, strip, false);
        PutTag(&out, GSC_TAG_RET, 0, 0);
        return out;
    }
    const float shade[3] = {0.75f, 1.0f, 0.55f}; // x faces, y faces, z faces
    for (int axis = 0; axis < 3; axis++)
        for (float side : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::vector<GscStripVertex> strip;
            for (int k = 0; k < 4; k++) {
                float p[3];
                p[axis] = side * s.half[size_t(axis)];
                p[u] = (k & 1 ? 1.0f : -1.0f) * s.half[size_t(u)];
                p[v] = (k & 2 ? 1.0f : -1.0f) * s.half[size_t(v)];
                const float f = axis == 1 && side < 0 ? 0.4f : shade[axis];
                strip.push_back({p[0], p[1], p[2], 0, 0, uint32_t(float(s.r) * f),
                                 uint32_t(float(s.g) * f), uint32_t(float(s.b) * f)});
            }
            GscStripBatch(&out, strip, false);
        }
    PutTag(&out, GSC_TAG_RET, 0, 0);
    return out;
}

// The shapes as the display scene's instances (the level's specials are
// searched there), each drawing its box item: shape i item items[i] of
// block blocks[i], behind that block's chain.
void ShapeInstances(SelfRelImage *image, size_t itemsAt, const std::vector<SampleShape> &shapes,
                    const std::vector<uint32_t> &items, const std::vector<uint32_t> &blocks) {
    SelfRelImage &d = *image;
    const size_t first = d.Reserve(208 * shapes.size(), 16);
    for (size_t i = 0; i < shapes.size(); i++) {
        const SampleShape &s = shapes[i];
        const uint32_t item = items[i];
        const std::vector<uint8_t> box = BoxStream(s);
        d.Pointer(itemsAt + 16 * item + 4, d.Add(box.data(), box.size(), 128));
        const size_t inst = first + 208 * i, lod = d.Reserve(12), lodBlocks = d.Reserve(4),
                     lodItems = d.Reserve(4), name = d.Add(s.name.c_str(), s.name.size() + 1, 1);
        for (size_t m : {inst, inst + 64}) {
            for (size_t k = 0; k < 4; k++)
                d.SetFloat(m + 20 * k, 1.0f);
            for (size_t k = 0; k < 3; k++)
                d.SetFloat(m + 48 + 4 * k, s.at[k]);
        }
        float radius = 0;
        for (size_t k = 0; k < 3; k++) {
            d.SetFloat(inst + 128 + 4 * k, -s.half[k]);
            d.SetFloat(inst + 144 + 4 * k, s.half[k]);
            radius += s.half[k] * s.half[k];
        }
        d.SetFloat(inst + 172, std::sqrt(radius));
        d.Pointer(inst + 176, lod);
        d.Pointer(inst + 180, name);
        if (s.shown)
            d.Set(inst + 184, uint32_t(2));
        d.Set(inst + 192, uint32_t(1 + i)); // the shape's scene object
        d.Set(lod, 1);
        d.Pointer(lod + 4, lodBlocks);
        d.Pointer(lod + 8, lodItems);
        d.Set(lodItems, item);
        d.Set(lodBlocks, blocks[i]);
    }
    d.Set(108, uint32_t(shapes.size()));
    d.Pointer(112, first);
}

// The ground's material, one per shape of its own block (block b draws
// through material b), then the shapes' own object materials; each shape's
// material index.
std::vector<int32_t> PutMaterials(GscWriter &w, const SceneParts &parts) {
    std::vector<std::vector<uint8_t>> materials = {PlainMaterial(parts.sort)};
    std::vector<int32_t> shapeMaterial;
    for (const SampleShape &shape : parts.shapes) {
        shapeMaterial.push_back(shape.ownBlock ? int32_t(materials.size()) : 0);
        if (shape.ownBlock)
            materials.push_back(PlainMaterial(parts.sort));
    }
    for (size_t i = 0; i < parts.shapes.size(); i++)
        if (parts.shapes[i].ownMaterial && !parts.shapes[i].ownBlock) {
            shapeMaterial[i] = int32_t(materials.size());
            materials.push_back(PlainMaterial(parts.sort));
        }
    w.MaterialSet(materials);
    return shapeMaterial;
}

// The ground's object, then one box object per shape.
std::vector<GscObject> PutObjects(GscWriter &w, const SceneParts &parts,
                                  const std::vector<int32_t> &shapeMaterial) {
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_NEXT, 0, 16);
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject ground;
    ground.geoms = {{0, stream}};
    ground.min = {-20, -1, -20};
    ground.max = {20, 6, 20};
    std::vector<GscObject> objects = {ground};
    for (size_t i = 0; i < parts.shapes.size(); i++) {
        const SampleShape &shape = parts.shapes[i];
        GscObject o;
        o.geoms = {{shapeMaterial[i], BoxStream(shape)}};
        for (size_t k = 0; k < 3; k++)
            o.min[k] = -shape.half[k], o.max[k] = shape.half[k];
        objects.push_back(o);
    }
    w.ObjectSet(objects);
    return objects;
}

// The ground's instance, the specials' points and the shapes' instances,
// each special and shape named.
void PutInstances(GscWriter &w, const SceneParts &parts, const std::vector<int32_t> &names) {
    std::vector<GscInstance> instances(1);
    std::vector<GscSpecial> specials;
    for (size_t i = 0; i < parts.specials.size(); i++) {
        GscInstance at;
        for (int k = 0; k < 3; k++)
            at.matrix[12 + size_t(k)] = parts.specials[i].second[size_t(k)];
        specials.push_back({int32_t(instances.size()), names[i]});
        instances.push_back(at);
    }
    for (size_t i = 0; i < parts.shapes.size(); i++) {
        GscInstance at;
        for (size_t k = 0; k < 3; k++)
            at.matrix[12 + k] = parts.shapes[i].at[k];
        at.object = int16_t(1 + i);
        at.flags = 1;
        specials.push_back({int32_t(instances.size()), names[parts.specials.size() + i]});
        instances.push_back(at);
    }
    w.InstanceSet(instances);
    if (!specials.empty())
        w.SpecialSet(specials);
}

// The scene objects' bounds: the clip pass shows block 0 while the
// ground's box is in view, whether or not a shape is drawn.
void PutBounds(GscWriter &w, const SceneParts &parts, const std::vector<GscObject> &objects) {
    std::vector<std::array<float, 4>> spheres;
    std::vector<std::array<float, 8>> boxes;
    for (const GscObject &o : objects) {
        const size_t i = spheres.size();
        std::array<float, 3> at{};
        if (i > 0)
            at = parts.shapes[i - 1].at;
        std::array<float, 3> lo{}, hi{};
        float r2 = 0;
        for (size_t k = 0; k < 3; k++) {
            lo[k] = at[k] + o.min[k], hi[k] = at[k] + o.max[k];
            r2 += (hi[k] - lo[k]) * (hi[k] - lo[k]) / 4;
        }
        spheres.push_back(
            {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, std::sqrt(r2)});
        boxes.push_back({lo[0], lo[1], lo[2], 0, hi[0], hi[1], hi[2], 0});
    }
    w.BoundsSet(spheres, boxes);
}

// The display list: the ground's strips in block 0, the shapes behind
// their block's chain.
void PutDisplayList(GscWriter &w, const SceneParts &parts) {
    std::vector<uint8_t> call;
    for (const auto &strip : parts.strips)
        GscStripBatch(&call, strip, false);
    PutTag(&call, GSC_TAG_RET, 0, 0);
    // The shapes' geometry lies behind their block's chain: drawn only when
    // the game draws their specials. Block 0 holds the ground and the shapes
    // without a block of their own; its items: six of the material packet,
    // the ground, the link, the end, then the shapes'.
    const std::array<uint32_t, 4> shapeItem = {GscItemWord(GSC_ITEM_GEOMCALL, GSC_TAG_CALL), 0, 0,
                                               0};
    std::vector<DisplayBlockSpec> blocks(1);
    blocks[0].geometry = {{GscItemWord(GSC_ITEM_GEOMCALL, GSC_TAG_CALL)}};
    std::vector<uint32_t> shapeItems(parts.shapes.size()), shapeBlocks(parts.shapes.size());
    uint32_t next = 9;
    for (size_t i = 0; i < parts.shapes.size(); i++)
        if (!parts.shapes[i].ownBlock) {
            blocks[0].after.push_back(shapeItem);
            // Room for the shape drawn where the game moved it (a cut-scene's
            // rigid object): two items a frame.
            blocks[0].streamItems += 2;
            shapeItems[i] = next++;
        }
    for (size_t i = 0; i < parts.shapes.size(); i++)
        if (parts.shapes[i].ownBlock) {
            // Its own block: six items, the link, the end, then the shape's.
            shapeBlocks[i] = uint32_t(blocks.size());
            shapeItems[i] = next + 8;
            next += 9;
            DisplayBlockSpec own;
            own.after = {shapeItem};
            own.streamItems = 2;
            blocks.push_back(own);
        }
    std::vector<DisplayBlockParts> at;
    SelfRelImage d = DisplayBlocksSceneImage(&at, blocks);
    const size_t geometry = at[0].items + 6 * 16;
    d.Pointer(geometry + 4, d.Add(call.data(), call.size(), 128));
    GscSampleClipGroup(&d);
    if (!parts.shapes.empty())
        ShapeInstances(&d, at[0].items, parts.shapes, shapeItems, shapeBlocks);
    w.DisplayList(d);
}

std::vector<uint8_t> WriteScene(const SceneParts &parts) {
    GscWriter w;
    std::vector<int32_t> specialNames, splineNames;
    for (const auto &s : parts.specials)
        specialNames.push_back(w.Name(s.first));
    for (const auto &s : parts.shapes)
        specialNames.push_back(w.Name(s.name));
    for (const auto &s : parts.splines)
        splineNames.push_back(w.Name(s.first));
    w.NameTable();
    const std::vector<int32_t> shapeMaterial = PutMaterials(w, parts);
    const std::vector<GscObject> objects = PutObjects(w, parts, shapeMaterial);
    PutInstances(w, parts, specialNames);
    std::vector<GscSpline> splines;
    for (size_t i = 0; i < parts.splines.size(); i++)
        splines.push_back({splineNames[i], parts.splines[i].second});
    if (!splines.empty())
        w.SplineSet(splines);
    if (!parts.display)
        return w.Bytes();
    PutBounds(w, parts, objects);
    PutDisplayList(w, parts);
    if (!parts.terrain.empty()) {
        w.AlignNext(0);
        w.Chunk("NKDT", WriteKdTerrain(parts.terrain).bytes);
    }
    return w.Bytes();
}

} // namespace

std::vector<SampleShape> SampleLevelShapes() {
    std::vector<SampleShape> shapes = {
        // A camera point of interest over the damaging ground.
        {"CamPoiDam", {-2, 0.5f, 2}, {0.2f, 0.2f, 0.2f}, 0xc0, 0x30, 0x30},
        // The two blocks of the construction south of the walk; its
        // cut-scenes move them from their piles onto (2, 0, -3).
        {"ConBase", {2.9f, 0.25f, -4.0f}, {0.5f, 0.25f, 0.5f}, 0xff, 0x20, 0x20},
        {"ConTop", {1.1f, 0.2f, -4.0f}, {0.3f, 0.25f, 0.3f}, 0xff, 0xff, 0x20},
        // The crate the hero shoots from the frame-300 place, out of the earlier
        // shots' aim (SHOOTABLE Crate).
        {"SampleCrate", {5.83f, 0.75f, -2.88f}, {0.6f, 0.75f, 0.6f}, 0x90, 0x60, 0x30},
    };
    // The level's special mask (the "KeloMaskNext" pickup draws it).
    shapes.push_back({"Boss_Head", {-6, 1, 8}, {0.12f, 0.15f, 0.1f}, 0xC0, 0x98, 0x30});
    // Two day/night fade groups by the wall: group 0 shown in state 0,
    // cross-faded into group 1 in state 1.
    shapes.push_back({"LightFade_0Lamp", {8.5f, 0.8f, -2}, {0.15f, 0.8f, 0.15f}, 0xE0, 0xC0, 0x40});
    shapes.push_back({"LightFade_1Lamp", {8.5f, 0.8f, 2}, {0.15f, 0.8f, 0.15f}, 0x40, 0x80, 0xE0});
    // The grass clumps' blade, a scene object under a material of its own.
    SampleShape tuft{"GrassTuft", {-4, -2, -4}, {0.02f, 0.15f, 0.02f}, 0x40, 0xB0, 0x30};
    tuft.ownMaterial = true;
    shapes.push_back(tuft);
    // The level's sky dome: a hemisphere far out, which the level draws
    // round the camera at a fifth of its size behind everything, its
    // material set for sky drawing; a block of its own keeps the ground's
    // material as it is.
    SampleShape dome{"skyDome", {0, 0, 0}, {400, 400, 400}};
    dome.ownBlock = true;
    dome.strips = GscSkyHemisphere(400.0f, 300.0f, {0x38, 0x60, 0xB0}, {0xA8, 0xB8, 0xC8});
    shapes.push_back(dome);
    // A beacon far beyond the wall, the level's first objective (SHOOTABLE
    // Beacon): the light shaft stands on it, tall enough to show over the
    // wall from the walk.
    shapes.push_back({"SampleBeacon", {30, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 0xE0, 0xD0, 0x60});
    // A glint before the wall, a pale square that the level turns to face
    // the camera and spin with the view; the scene draws it.
    SampleShape glint{"FaceOnGlint01", {9.6f, 2.6f, 2.2f}, {0.25f, 0.25f, 0.02f}};
    glint.strips = {{{-0.25f, -0.25f, 0, 0, 0, 0xF0, 0xE0, 0x90},
                     {0.25f, -0.25f, 0, 0, 0, 0xF0, 0xE0, 0x90},
                     {-0.25f, 0.25f, 0, 0, 0, 0xFF, 0xFF, 0xD0},
                     {0.25f, 0.25f, 0, 0, 0, 0xFF, 0xFF, 0xD0}}};
    glint.shown = true;
    shapes.push_back(glint);
    // The sun's glow, drawn at each glint of the level's "carshine" path,
    // scaled by the glint's strength; under a material of its own, as the
    // object is drawn by itself.
    SampleShape flare{"sunflare", {0, -4, 0}, {0.3f, 0.3f, 0.3f}, 0xFF, 0xE8, 0xA0};
    flare.ownMaterial = true;
    shapes.push_back(flare);
    return shapes;
}

std::vector<uint8_t> SampleLevelScene() {
    return SampleLevelSceneWith({});
}

std::vector<uint8_t> SampleLevelSceneWith(const SampleSplines &extra) {
    return SampleLevelSceneWith(extra, SampleLevelShapes());
}

std::vector<uint8_t> SampleLevelSceneWith(const SampleSplines &extra,
                                          const std::vector<SampleShape> &shapes) {
    SceneParts parts;
    parts.terrain = KdtSampleFaces();
    // The strips are the terrain's own faces: floor, wall and slope, in
    // their surface's colour.
    const uint32_t colours[4][3] = {
        {0x40, 0x40, 0x40}, {0x30, 0x70, 0x30}, {0x70, 0x50, 0x30}, {0x30, 0x40, 0x80}};
    for (const KdtFace &f : parts.terrain) {
        const uint32_t *c = colours[f.surface & 3];
        parts.strips.push_back(FaceStrip(f, c[0], c[1], c[2]));
    }
    parts.specials = {{kSampleLevelStart, {0, 1, -5}}};
    parts.splines = {
        {kSampleLevelStart, {{0, 1, -5}, {0, 1, 5}}},
        {"Wall01", {{10, 0, -10}, {10, 0, 10}}},
        {"Path01", {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {-5, 0, -5}}},
        // The intro's area, closed, on the hero's way from the start.
        {"cutsceneIntro", {{0.3f, 0, -2}, {4, 0, -2}, {4, 0, 2}, {0.3f, 0, 2}, {0.3f, 0, -2}}},
        // Pickups: a row of pieces and a canister on the walk, a bonus
        // canister and a mask off it.
        {"KeloPelzoGold", {{0, 1, 2}, {0, 1, 4}}},
        // Ground that hurts, off the walk beside the pickups.
        {"ActionDam1", {{-3, 0, 1}, {-1, 0, 1}, {-1, 0, 3}, {-3, 0, 3}, {-3, 0, 1}}},
        {"KeloCanister", {{6, 1.5f, 0.5f}}},
        {"KeloBonusCanister07", {{-6, 1, -8}}},
        {"KeloMaskRed", {{-8, 1, 8}}},
        // The construction's building area, closed.
        {"ConArea",
         {{0.8f, 0, -4.5f}, {5, 0, -4.5f}, {5, 0, -0.5f}, {0.8f, 0, -0.5f}, {0.8f, 0, -4.5f}}},
        // A wall across the walk at x 6.5 that only a fire walker crosses.
        {"EdgeA1NotFire", {{6.5f, 0, -3}, {6.5f, 0, 3}}},
        {"EdgeB1NotFire", {{6.5f, 3, -3}, {6.5f, 3, 3}}},
        // A room that holds the player at its point and turns it to its two
        // Interest points; the point's second end leads out.
        {"MoveRoom", {{-4, 0, -2}, {-2, 0, -2}, {-2, 0, 2}, {-4, 0, 2}, {-4, 0, -2}}},
        {"MoveRoomPoint", {{-3, 0, 0}, {-1.5f, 0, 0}}},
        {"MoveRoomInterest", {{-4, 1.5f, -2}, {-4, 1.5f, 2}}},
        {"KeloMaskNext", {{-6, 1, 8}}},
        // A cool tint zone over the end of the walk: fading in from x 3.8,
        // full from x 4.6.
        {"TINT_Cool_OUT", {{3.8f, 0, -3}, {7, 0, -3}, {7, 0, 3}, {3.8f, 0, 3}, {3.8f, 0, -3}}},
        {"TINT_Cool_IN", {{4.6f, 0, -2}, {7, 0, -2}, {7, 0, 2}, {4.6f, 0, 2}, {4.6f, 0, -2}}},
        // The level's glint path along the wall's face, in world space (the
        // level is the polished object): its first point lies the facing
        // offset away from the second, three units towards the sun's
        // heading; the sun glints halfway along it.
        {"carshine01",
         {{11.92f, 2.0f, -4.72f}, {9.8f, 2.0f, -2.6f}, {9.8f, 2.0f, -1.6f}, {9.8f, 2.0f, -0.6f}}}};
    parts.splines.insert(parts.splines.end(), extra.begin(), extra.end());
    parts.shapes = shapes;
    return WriteScene(parts);
}

std::vector<uint8_t> FrontEndLevelScene() {
    SceneParts parts;
    parts.terrain = KdtSampleFaces();
    for (const KdtFace &f : parts.terrain)
        parts.strips.push_back(FaceStrip(f, 0x30, 0x30, 0x50));
    parts.specials = {{kSampleLevelStart, {0, 1, 0}}};
    // The galleries' centres, beyond the unlock room's far wall: shapes, so
    // that the display scene finds them; nothing draws them.
    parts.shapes = {{"AiCenter", kUnlockCharactersCentre, {0.05f, 0.05f, 0.05f}},
                    {"MasksCenter", kUnlockMasksCentre, {0.05f, 0.05f, 0.05f}}};
    // The start faces +Z: the map room begins two units ahead.
    parts.splines = {
        {kSampleLevelStart, {{0, 1, 0}, {0, 1, 5}}},
        {"MapRoom", {{-4, 0, 2}, {4, 0, 2}, {4, 0, 12}, {-4, 0, 12}, {-4, 0, 2}}},
        {"MapRoomPoint", {{0, 0, 6}, {0, 0, 7}}},
        {"MapRoomInterest",
         {{0, 1, 2}, {-6, 1, 14}, {-3, 1, 15}, {0, 1, 16}, {3, 1, 15}, {6, 1, 14}, {8, 1, 12}}},
        {"UnlockRoom", {{-18, 0, -18}, {-12, 0, -18}, {-12, 0, -12}, {-18, 0, -12}, {-18, 0, -18}}},
        // The unlock room's point and its Interest points: the way out, the
        // masks and the characters (the last two move to the galleries).
        {"UnlockRoomPoint", {{-15, 0, -15}, {-15, 0, -13}}},
        {"UnlockRoomInterest", {{-15, 1, -10}, {-26, 7, -24}, {-13, 4, -24}}},
        {"BossRoom", {{12, 0, -18}, {18, 0, -18}, {18, 0, -12}, {12, 0, -12}, {12, 0, -18}}}};
    return WriteScene(parts);
}

std::vector<uint8_t> FrontEndMapRoomScene() {
    SceneParts parts;
    parts.specials = {{"Water1", {0, 0, 14}},
                      {"Water2", {0, 0, 14}},
                      {"Water3", {0, 0, 14}},
                      {"Water4", {0, 0, 14}}};
    parts.display = false;
    return WriteScene(parts);
}

namespace {

// A closed square area about (x, z) on the ground.
std::vector<std::array<float, 3>> Square(float x, float z, float half) {
    return {{x - half, 0, z - half},
            {x + half, 0, z - half},
            {x + half, 0, z + half},
            {x - half, 0, z + half},
            {x - half, 0, z - half}};
}

// The four sides and the top of a column of half-width `half` standing on
// the ground at (x, z), `height` high, shaded by side.
std::vector<std::vector<GscStripVertex>> ColumnStrips(float x, float z, float half, float height,
                                                      uint32_t r, uint32_t g, uint32_t b) {
    auto shade = [&](float f) {
        return std::array<uint32_t, 3>{uint32_t(float(r) * f), uint32_t(float(g) * f),
                                       uint32_t(float(b) * f)};
    };
    std::vector<std::vector<GscStripVertex>> strips;
    const float x0 = x - half, x1 = x + half, z0 = z - half, z1 = z + half;
    const float sides[4][4] = {
        {x0, z0, x1, z0}, {x1, z0, x1, z1}, {x1, z1, x0, z1}, {x0, z1, x0, z0}};
    const float sideShade[4] = {0.55f, 0.75f, 0.55f, 0.75f};
    for (int k = 0; k < 4; k++) {
        const auto c = shade(sideShade[k]);
        const float *e = sides[k];
        strips.push_back({{e[0], 0, e[1], 0, 0, c[0], c[1], c[2]},
                          {e[0], height, e[1], 0, 0, c[0], c[1], c[2]},
                          {e[2], 0, e[3], 0, 0, c[0], c[1], c[2]},
                          {e[2], height, e[3], 0, 0, c[0], c[1], c[2]}});
    }
    const auto top = shade(1.0f);
    strips.push_back({{x0, height, z0, 0, 0, top[0], top[1], top[2]},
                      {x1, height, z0, 0, 0, top[0], top[1], top[2]},
                      {x0, height, z1, 0, 0, top[0], top[1], top[2]},
                      {x1, height, z1, 0, 0, top[0], top[1], top[2]}});
    return strips;
}

} // namespace

std::vector<uint8_t> HubLevelScene() {
    SceneParts parts;
    parts.terrain = KdtSampleFaces();
    for (const KdtFace &f : parts.terrain)
        parts.strips.push_back(FaceStrip(f, 0x38, 0x40, 0x30));
    parts.specials = {{kSampleLevelStart, {0, 1, 0}}};
    // The map's nodes, boxes at eye height behind the start (where the
    // demo's camera stands as it seeks the map's cursor): the hub's places
    // in the middle, the zones about them, the Water zone's first level
    // beside its zone.
    struct Node {
        const char *name;
        float x, z;
        uint32_t r, g, b;
    };
    static const Node kNodes[] = {
        {"Intro", 0, -9, 0x80, 0x80, 0x80},      {"HubMain", 0, -6, 0xE0, 0xE0, 0xE0},
        {"HubLeft", -3, -6, 0xA0, 0xA0, 0xA0},   {"HubRight", 3, -6, 0xA0, 0xA0, 0xA0},
        {"BigBad", 0, -3, 0x60, 0x20, 0x60},     {"Volcano", -3, -9, 0xE0, 0x40, 0x20},
        {"Desert", -3, -3, 0xD0, 0xB0, 0x50},    {"Jungle", -6, -6, 0x30, 0xA0, 0x30},
        {"Water", 3, -3, 0x30, 0x60, 0xE0},      {"Water1", 6, -3, 0x60, 0xA0, 0xF0},
        {"Stronghold", 3, -9, 0x70, 0x70, 0x70}, {"Mountain", 9, -6, 0xC0, 0xC0, 0xD0}};
    // Each node stands on a column of its colour in the ground's display.
    for (const Node &n : kNodes)
        for (const auto &strip : ColumnStrips(n.x, n.z, 0.3f, 1.9f, n.r, n.g, n.b))
            parts.strips.push_back(strip);
    for (const Node &n : kNodes)
        parts.shapes.push_back({n.name, {n.x, 1.5f, n.z}, {0.4f, 0.4f, 0.4f}, n.r, n.g, n.b});
    // The status models, drawn above the nodes of levels; their own places
    // lie under the ground.
    static const char *const kStatusModels[] = {"FE_Cross", "FE__Tick", "cursor", "FE_Brick",
                                                "FE_HourGlass"};
    for (const char *name : kStatusModels)
        parts.shapes.push_back({name, {0, -3, 0}, {0.2f, 0.3f, 0.2f}, 0xF0, 0xD0, 0x40});
    // The arena left of the start: its camera and six spawn points, markers
    // that nothing draws.
    parts.shapes.push_back({"arenaCam", {-8, 4, -4}, {0.05f, 0.05f, 0.05f}});
    for (int i = 0; i < 6; i++)
        parts.shapes.push_back({"spawn" + std::to_string(i + 1),
                                {-9 + float(i % 3), 0, -1 + 2 * float(i / 3)},
                                {0.05f, 0.05f, 0.05f}});
    // The links run from the first node's end; their first step gives the
    // direction each end takes.
    auto link = [&](const char *from, const char *to) {
        const Node *a = nullptr, *b = nullptr;
        for (const Node &n : kNodes) {
            if (std::strcmp(n.name, from) == 0)
                a = &n;
            if (std::strcmp(n.name, to) == 0)
                b = &n;
        }
        parts.splines.push_back({std::string(from) + "_" + to,
                                 {{a->x, 1.5f, a->z},
                                  {(a->x + b->x) / 2, 1.5f, (a->z + b->z) / 2},
                                  {b->x, 1.5f, b->z}}});
    };
    parts.splines.push_back({kSampleLevelStart, {{0, 1, 0}, {0, 1, 5}}});
    // The exit areas: the map's two units ahead of the start, the others
    // away from that walk.
    parts.splines.push_back(
        {"mapSpline", {{-3, 0, 2}, {3, 0, 2}, {3, 0, 7}, {-3, 0, 7}, {-3, 0, 2}}});
    parts.splines.push_back({"saveSpline", Square(-8, 4, 1.5f)});
    parts.splines.push_back({"loadSpline", Square(-8, 8, 1.5f)});
    parts.splines.push_back({"newSpline", Square(8, 8, 1.5f)});
    parts.splines.push_back({"arenaSpline", Square(-8, 0, 1.5f)});
    parts.splines.push_back({"optionsSpline", Square(8, 4, 1.5f)});
    link("HubMain", "HubLeft");
    link("HubMain", "HubRight");
    link("HubMain", "Intro");
    link("HubMain", "BigBad");
    link("HubLeft", "Volcano");
    link("HubLeft", "Desert");
    link("HubLeft", "Jungle");
    link("HubRight", "Water");
    link("HubRight", "Stronghold");
    link("HubRight", "Mountain");
    link("Water", "Water1");
    return WriteScene(parts);
}

namespace {

// One box per gallery cell, `prefix` and its number, at its place on the
// grid about the centre (spacing 1.25, row 0 at the top), and the locked
// look (`prefix` "Locked"), which the game draws at a locked cell's place.
std::vector<uint8_t> GalleryScene(const std::string &prefix, int columns, int rows,
                                  const std::array<float, 3> &centre, bool heroColours) {
    static const uint32_t kHeroColours[6][3] = {{0xE0, 0x30, 0x30}, {0x30, 0x50, 0xE0},
                                                {0x30, 0xC0, 0x40}, {0xE0, 0xE0, 0xE0},
                                                {0x90, 0x60, 0x30}, {0x30, 0x30, 0x30}};
    SceneParts parts;
    for (int row = 0; row < rows; row++)
        for (int column = 0; column < columns; column++) {
            const int n = row * columns + column;
            SampleShape cell{prefix + std::to_string(n),
                             {centre[0] + 1.25f * (float(column) - float(columns - 1) / 2),
                              centre[1] + 1.25f * (float(rows - 1) / 2 - float(row)), centre[2]},
                             {0.45f, 0.45f, 0.2f}};
            const uint32_t *c = heroColours ? kHeroColours[n % 6] : nullptr;
            cell.r = c ? c[0] : 0xD0;
            cell.g = c ? c[1] : 0xA0;
            cell.b = c ? c[2] : 0x30;
            parts.shapes.push_back(cell);
        }
    parts.shapes.push_back({prefix + "Locked", centre, {0.4f, 0.4f, 0.15f}, 0x50, 0x50, 0x50});
    return WriteScene(parts);
}

} // namespace

std::vector<uint8_t> FrontEndUnlockCharactersScene() {
    return GalleryScene("Ai0", 6, 6, kUnlockCharactersCentre, true);
}

std::vector<uint8_t> FrontEndUnlockMasksScene() {
    return GalleryScene("Mask", 10, 10, kUnlockMasksCentre, false);
}

std::vector<uint8_t> SampleSkyScene() {
    SceneParts parts;
    parts.sort = 1;
    std::vector<GscStripVertex> band;
    for (float x : {-100.0f, 100.0f})
        for (float z : {-100.0f, 100.0f})
            band.push_back({x, 60, z, 0, 0, 0x20, 0x30, 0x70});
    parts.strips = {band};
    return WriteScene(parts);
}

std::vector<uint8_t> SampleSplashPicture() {
    return PntFile(GscSampleTexture());
}

} // namespace zotools
