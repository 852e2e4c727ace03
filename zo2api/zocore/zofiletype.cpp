// File-type extensions. One fixed table for every platform, tried in order,
// so a platform-specific extension ("_p6.gsc") wins over the plain one it
// ends with (".gsc"). Extensions are kept reversed to compare from the end.
#include "zofiletype.h"
#include "zofiletype_local.h"

#include "zoerror.h"
#include "zostring.h"

ZoFileTypeState zofiletype;
ZoFileExtension (&ZoFileExtensions)[ZOFILE_EXTENSION_ROWS] = zofiletype.extensions;

void ZoFileTypeStateReset() {
    zofiletype = ZoFileTypeState{};
}

namespace {

struct PlatformExtensions {
    int platform;
    const char *extensions[8];
};

const PlatformExtensions kTable[] = {
    {6, {".ca3", ".cbs", "_p6.ghg", "_p6.gsc", "_p6.tex", ".cc2", ".wavx", ".wavm"}},
    {0, {".an3", ".bsa", ".ghg", ".gsc", ".pnt", ".cu2", ".vag", ".mib"}},
    {2, {".ca3", ".cbs", ".chg", ".csc", ".ctx", ".cc2", ".dsp", ".gcm"}},
    {1, {".an3", ".bsa", ".hx2", ".nx2", ".dds", ".cu2", ".wavx", ".wavm"}},
    {5, {".ca3", ".cbs", "_p5.ghg", "_p5.gsc", ".pnt", ".cc2", ".vag", ".mib"}},
    {4, {".an3", ".bsa", ".hgp", ".zop", ".dds", ".cu2", ".wav", ".mib"}},
    {3, {".an3", ".bsa", ".phg", ".psc", ".pnt", ".cu2", ".vag", ".at3"}},
};

void AddExtension(int platform, int type, const char *extension) {
    const int length = ZoStrLen(extension);
    if (length > ZOFILE_EXTENSION_MAX) {
        ZO_ERROR("extension is too long - maximum of %d characters", ZOFILE_EXTENSION_MAX);
        return;
    }
    if (zofiletype.rows >= ZOFILE_EXTENSION_ROWS - 1) {
        ZO_ERROR("too many file extensions defined");
        return;
    }
    ZoFileExtension &row = ZoFileExtensions[zofiletype.rows++];
    for (int k = 0; k < length; k++)
        row.extension[k] = extension[length - 1 - k];
    row.extension[length] = 0;
    row.type = int8_t(type);
    row.platform = int8_t(platform);
    row.length = int8_t(length);
}

// The first row whose extension ends name[0..length), or null.
const ZoFileExtension *Match(const char *name, int length) {
    for (const ZoFileExtension &row : ZoFileExtensions) {
        if (row.length == 0)
            return nullptr;
        if (row.length > length)
            continue;
        int k = 0;
        while (k < row.length && ZoToLower(name[length - 1 - k]) == row.extension[k])
            k++;
        if (k == row.length)
            return &row;
    }
    return nullptr;
}

// The row's extension in reading order, without terminator.
void CopyExtension(const ZoFileExtension &row, char *out) {
    for (int k = 0; k < row.length; k++)
        out[k] = row.extension[row.length - 1 - k];
}

const ZoFileExtension *OwnRow(int type) {
    for (const ZoFileExtension &row : ZoFileExtensions) {
        if (row.length == 0)
            return nullptr;
        if (row.platform == 0 && row.type == type)
            return &row;
    }
    return nullptr;
}

} // namespace

void ZoFileInitExtensions() {
    if (zofiletype.ready)
        return;
    zofiletype.ready = true;
    for (const PlatformExtensions &p : kTable)
        for (int type = 0; type < 8; type++)
            AddExtension(p.platform, type, p.extensions[type]);
}

int ZoFileGetType(const char *name, int length) {
    const ZoFileExtension *row = Match(name, length ? length : ZoStrLen(name));
    return row ? row->type : -1;
}

int ZoFileStripExtension(char *out, const char *name) {
    const int length = ZoStrCpy(out, name);
    const ZoFileExtension *row = Match(out, length);
    if (!row)
        return -1;
    out[length - row->length] = 0;
    return row->type;
}

int ZoFileTypeExtension(char *out, int outSize, int type) {
    const ZoFileExtension *row = OwnRow(type);
    if (!row || row->length > outSize)
        return 0;
    CopyExtension(*row, out);
    return 1;
}

int ZoFileConvertExtension(char *out, const char *name) {
    const int length = ZoStrCpy(out, name);
    const ZoFileExtension *row = Match(out, length);
    if (!row)
        return 0;
    if (row->platform == 0)
        return 1;
    const ZoFileExtension *own = OwnRow(row->type);
    if (!own)
        return 0;
    char *at = out + length - row->length;
    CopyExtension(*own, at);
    at[own->length] = 0;
    return 1;
}
