// Save files as a card holds them: the first 32 bytes name a game file (as
// the card lists it), the rest are its bytes; beside it "icon.sys", the
// marker and the icon. The card machine scans the directory and loads each
// slot, and the driver checks the frame; whatever the names and sizes say,
// every copy stays inside its buffers and the machine comes back to idle.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zosave.h"
#include "gameapi/gui/gamemenu/apisave.h"
#include "harness.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

const uint8_t *input;
size_t inputSize;

void Put(const fs::path &path, const uint8_t *data, size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

bool Settle() {
    for (int i = 0; i < 2000; i++) {
        apisaveUpdate();
        if (ZoSaveStatus.state == 1 && !ApiSave.loadRequest && !ApiSave.loadInProgress)
            return true;
    }
    return false;
}

void Run() {
    hw::McService &mc = hw::Current()->mc;
    mc.ClearFaults();
    mc.SetPresent(0, 0, true);
    mc.SetFormatted(0, 0, true);
    fs::path dir = fs::path(mc.CardFolder(0, 0)) / "VASTEK-00001";
    std::error_code ec;
    fs::remove_all(mc.CardFolder(0, 0), ec);
    fs::create_directories(dir, ec);
    char name[33] = {};
    size_t n = inputSize < 32 ? inputSize : 32;
    std::memcpy(name, input, n);
    for (char &c : name)
        if (c == '/' || c == '\\' || (c != 0 && (c < ' ' || c > '~')))
            c = '_';
    std::string file = name[0] && std::strcmp(name, ".") && std::strcmp(name, "..") ? name : "qf00";
    Put(dir / file, input + n, inputSize - n);
    static const uint8_t zeros[964] = {};
    if (file != "icon.sys")
        Put(dir / "icon.sys", zeros, sizeof zeros);
    if (file != "VASTEK-00001")
        Put(dir / "VASTEK-00001", zeros, 4);
    ZoSaveReset();
    apisaveReset();
    ZoSaveLoadIcon("null.ico", nullptr);
    if (!Settle())
        __builtin_trap(); // the scan never ended
    static std::vector<uint8_t> game(256);
    apisaveInit(6, nullptr, game.data(), static_cast<int>(game.size()), 0, nullptr);
    for (int slot = 0; slot < ZOSAVE_SLOTS; slot++) {
        ApiSave.slot = slot;
        ApiSave.loadRequest = 1;
        if (!Settle())
            __builtin_trap(); // a load never ended
    }
    ZoSaveReset();
    apisaveReset();
    mc.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
