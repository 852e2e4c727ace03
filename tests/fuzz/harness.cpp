// The console thread serves inputs one at a time for the fuzzer's thread: it
// waits on a host condition between inputs, holding the only baton, so the
// model is left exactly as the last reader left it. The server is never torn
// down: the process ends while it waits.
#include "harness.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "gameapi/gamelib/gamelib_hooks.h"
#include "platform/machine.h"
#include "tests/common/engine_services.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zocamera.h"
#include "zomem.h"
#include "zorndr.h"
#include "zomtl.h"
#include "zotex.h"
#include "zotrig.h"
#include "zoviewport.h"

namespace zofuzz {

namespace {

struct Server {
    std::mutex mu;
    std::condition_variable cv;
    const std::function<void()> *job = nullptr; // set by the caller, cleared when done
    std::string folder;                         // the temporary folder of this process
};

Server *server = nullptr;

// A fatal report goes on, as a debugger resuming the program would.
void OnTrap(void *) {}

int Serve(int, char **) {
    zotest::RegisterEngineServices();
    GameLibFillEngineHooks();
    hw::Current()->SetTrapHook(OnTrap, nullptr);
    hw::Current()->console.SetSink([](const char *) {});
    std::unique_lock<std::mutex> lock(server->mu);
    for (;;) {
        server->cv.wait(lock, [] { return server->job != nullptr; });
        (*server->job)();
        server->job = nullptr;
        server->cv.notify_all();
    }
}

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(server->folder, ec);
}

void Start() {
    server = new Server;
    char dir[] = "/tmp/zofuzz-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    server->folder = dir;
    std::atexit(RemoveFolder);
    hw::Config config;
    config.mapAliases = false;
    config.hostRoot = server->folder + "/host";
    config.discRoot = server->folder + "/disc";
    config.cardRoot = server->folder + "/mc";
    std::filesystem::create_directories(config.hostRoot);
    std::filesystem::create_directories(config.discRoot);
    hw::Boot(config);
    std::thread([] { hw::RunOnMainThread(Serve, 0, nullptr); }).detach();
}

} // namespace

void OnConsole(const std::function<void()> &body) {
    if (!server)
        Start();
    std::unique_lock<std::mutex> lock(server->mu);
    server->job = &body;
    server->cv.notify_all();
    server->cv.wait(lock, [] { return server->job == nullptr; });
}

void WriteHostFile(const std::string &name, const uint8_t *data, size_t size) {
    if (!server)
        Start();
    const std::filesystem::path path = hw::Current()->hostfs.Root() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
}

void CopyAligned(const uint8_t *data, size_t size, std::vector<uint32_t> *words) {
    words->assign((size + 3) / 4, 0);
    if (size)
        std::memcpy(words->data(), data, size);
}

void LookFrom(float x, float y, float z) {
    static ZoCamera *camera = nullptr; // kept for the process, as the server is
    if (!camera) {
        ZoTrigInit();
        ZoVideo.width = 512;
        ZoVideo.height = 448;
        ZoVideo.centreX = ZoVideo.centreY = 2048;
        ZoVideo.maxDepth = 0xFFFFFF;
        ZoViewportInit();
        ZoCameraResetAll();
        camera = ZoCameraCreate();
    }
    camera->mtx.m[3][0] = x;
    camera->mtx.m[3][1] = y;
    camera->mtx.m[3][2] = z;
    ZoCameraSet(camera);
}

void StartRenderer() {
    constexpr int kPackets = 256 * 1024;
    static uint8_t *packets = nullptr; // kept for the process, as the server is
    if (packets)
        return;
    ZoApiInit();
    ZoTimeInit();
    ZoVideoInit(64, 32, 0, 0, 2);
    packets = static_cast<uint8_t *>(ZO_MALLOC(kPackets));
    uint8_t *top = packets;
    ZoRndrBuildStatePackets();
    ZoRndrStreamInit(kPackets, &top);
}

TextureSlots::TextureSlots(int slots) : pool_(ZO_MALLOC(slots * int(sizeof(ZoTex)) + 16)) {
    uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(pool_));
    ZoTexInit(&cursor, slots);
    ZoMtlReset();
}

TextureSlots::~TextureSlots() {
    ZoMtlShutdown();
    ZoTexReleaseAll();
    uint32_t none = 0;
    ZoTexInit(&none, 0);
    ZO_FREE(pool_);
}

} // namespace zofuzz
