// Network start and stop: load the modules, read the stored configuration,
// bring the interface up. Everything here prints to the console's standard
// output, as the stack's own tools do.
#include "zonet.h"

#include <cstdio>
#include <cstring>

#include "platform/api.h"
#include "zofile_ps2.h"
#include "zomem.h"
#include "zosock.h"

namespace {

constexpr const char *kUnit = "eenetLoad";
constexpr int kStackMemory = 307200;

// A negative combination picks the database's own default entry, and 1 and up count entries from
// one, so 6 means index 5. Zero would only list the entries and fill in nothing.
struct DbLocation {
    const char *path;
    int combination;
};
constexpr DbLocation kDatabases[] = {
    {"mc0:/bwnetcnf/net.db", -1},
    {"cdrom0:/conf/net/net.db", 6},
    {"host0:/usr/local/sce/conf/net/net.db", 6},
};
constexpr const char *kIfTypes[] = {"Unknown", "Loopback", "Ethernet", "PPP", "PPPoE"};
// Both argument strings pack several arguments into one literal, separated by NULs. Their length
// must therefore come from sizeof, which counts every part and the final NUL; strlen would stop
// after the first argument.
constexpr char kCnfArgs[] = "icon=cdrom0:\\CNF\\SYS_NET.ICO;1\0iconsys=cdrom0:\\CNF\\ICON.SYS;1";
constexpr char kModemArgs[] = "gci=B5\0dial=host0:../conf/dial_spd.cnf";

static_assert(sizeof(ZoNetConfig) == sizeof(hw::NetCnfEntry), "configuration entry");

// Copies the bytes as they are. The assertion above compares only the sizes, so a field moved in
// one type has to move in the other as well.
hw::NetCnfEntry ToStack(const ZoNetConfig &c) {
    hw::NetCnfEntry e;
    std::memcpy(&e, &c, sizeof e);
    return e;
}

// started is set only once UpInterface has succeeded. stackMemory is non-null exactly while
// eenetLoad's block is held, and current is the configuration that DownInterface names when it
// closes.
bool started = false;
uint32_t startFlags = 0;
ZoNetConfig current;
void *stackMemory = nullptr;

// A type past the end of the table, such as 9, reads as entry 0, "Unknown".
const char *IfTypeName(uint32_t type) {
    return type < sizeof kIfTypes / sizeof kIfTypes[0] ? kIfTypes[type] : kIfTypes[0];
}

void PrintEntry(const hw::NetCnfEntry &e, bool isDefault) {
    std::printf("%-20s\t%s", e.name, isDefault ? "[Default] " : "");
    if (e.status < 0)
        std::printf("[status %d]", e.status);
    std::printf("\n");
    std::printf("%12s:\t%s\n", "ISP Name", e.isp);
    std::printf("%12s:\t%s\n", "Hardware", e.hardware);
    std::printf("%12s:\t%s\n", "I/F Type", IfTypeName(e.ifType));
}

// Every module of a list; false when any failed.
bool LoadAll(const char *const *names, int count) {
    bool ok = true;
    // A failure does not end the loop: the remaining modules are still tried, and only the result
    // remembers it.
    for (int i = 0; i < count; i++)
        if (ZoNetLoadModule(nullptr, names[i], 0, nullptr) < 0)
            ok = false;
    return ok;
}

// Waits for the interface to report state 3 (started) after state 1; 0 when
// it did, -1 when it stopped or its status failed.
int WaitUp(const ZoNetConfig &config) {
    bool header = false, starting = false;
    int state = 0;
    // The wait is bounded by polls, not by time. Polls that find no change use up the count too.
    for (int polls = 0; polls < 64; polls++) {
        const int changed = hw::net::NextEvent(&state);
        if (changed < 0) {
            std::printf("before UpCompleted: ezNetCtlGetStatus returned %d\n", changed);
            return -1;
        }
        if (!changed)
            continue;
        if (!header) {
            std::printf("%5s %5s \"%s\"\n", "event", "state", "message");
            header = true;
        }
        std::printf("%5d %5d \"%s\"\n", polls, state, "");
        // States 3 and 5 count only after state 1 has been seen. In the sequence 5, 1, 3 the first
        // 5 is printed but ignored, and the 3 ends the wait with success.
        if (state == 1)
            starting = true;
        else if (starting && state == 3) {
            std::printf("%s started [ %s ]\n", config.name, hw::net::Address());
            return 0;
        } else if (starting && state == 5) {
            std::printf("%s stopped, message:\n%s\n", config.name, "");
            return -1;
        }
    }
    // Reached when 64 polls brought neither a start nor a stop; the caller treats this like a
    // failure.
    return -1;
}

} // namespace

// The first argument is not used. Success gives 0 rather than the module's id, so callers can only
// test the sign.
int ZoNetLoadModule(const char *, const char *name, int argLength, const char *args) {
    const int id = ZoFileLoadIopModule(name, argLength, args);
    if (id < 0) {
        std::printf("         loader error %d\n", id);
        return id;
    }
    // The loader cannot say how a module stays; every one is taken as resident.
    std::printf("         module id %d, %s\n", id, "Resident");
    return 0;
}

// Loads the stack's modules, then its working memory, then the driver for the configured device.
// Call it only while no block is held, because stackMemory is overwritten without being freed.
int eenetLoad(const ZoNetConfig *config) {
    static const char *const kStack[] = {"netcnf.irx", "ent_devm.irx", "eenetctl.irx"};
    if (!LoadAll(kStack, 3)) {
        std::printf("%s> Some modules did not start\n", kUnit);
        return -1;
    }
    stackMemory = ZO_MALLOC(kStackMemory);
    if (!stackMemory) {
        std::printf("%s> Failed to allocate memory for libeenet\n", kUnit);
        return -1;
    }
    // Stays true for a device other than 1, 2 or 3, which needs no driver module here.
    bool drivers = true;
    switch (config->device) {
    case 1: {
        static const char *const kUsb[] = {"usbd.irx", "ent_eth.irx"};
        std::printf("%s> Disable USB Ethernet support for release\n", kUnit);
        drivers = LoadAll(kUsb, 2);
        break;
    }
    case 2: {
        static const char *const kModem[] = {"ent_ppp.irx", "dev9.irx"};
        // The serial driver is tried only when both modules before it loaded, and it is the only
        // one here that takes arguments.
        drivers = LoadAll(kModem, 2) &&
                  ZoNetLoadModule(nullptr, "spduart.irx", int(sizeof kModemArgs), kModemArgs) >= 0;
        break;
    }
    case 3: {
        static const char *const kAdaptor[] = {"dev9.irx", "ent_smap.irx"};
        drivers = LoadAll(kAdaptor, 2);
        break;
    }
    default:
        break;
    }
    if (!drivers) {
        std::printf("%s> Some modules did not start\n", kUnit);
        eenetUnload();
        return -1;
    }
    return 0;
}

// Releases the memory only; the loaded modules stay. Clearing the pointer makes a second call
// harmless, which lets both the failure paths and DownInterface call it.
void eenetUnload() {
    if (stackMemory) {
        ZO_FREE(stackMemory);
        stackMemory = nullptr;
    }
}

// Loads the card and configuration modules, reads the database at path, then lists or picks
// entries. The module results are ignored: only the count from LoadConfig decides whether the call
// fails.
int ZoNetLoadConfig(const char *path, int combination, ZoNetConfig *result, uint32_t flags) {
    static const char *const kNewCard[] = {"sio2man.irx", "dbcman.irx", "sio2d.irx", "mc2_d.irx"};
    static const char *const kCard[] = {"sio2man.irx", "mcman.irx", "mcserv.irx"};
    if (flags & ZONET_FLAG_NEW_CARD)
        LoadAll(kNewCard, 4);
    else
        LoadAll(kCard, 3);
    ZoNetLoadModule(nullptr, "netcnf.irx", int(sizeof kCnfArgs), kCnfArgs);
    if (flags & ZONET_FLAG_NEW_CARD)
        ZoNetLoadModule(nullptr, "netcnfif.irx", 0, nullptr);
    ZoNetLoadModule(nullptr, "eznetcnf.irx", 0, nullptr);
    // Static, so the list is shared by all calls and is overwritten by the next one. Whatever must
    // outlive the call is copied into result.
    static hw::NetCnfList list;
    const int count = hw::net::LoadConfig(path, &list);
    if (count <= 0) {
        if (count == hw::kNetCnfOtherConsole)
            std::printf("The Your Network Configuration file at %s was created on another "
                        "PlayStation 2 console, it cannot be used here.\n",
                        path);
        else if (count < 0)
            std::printf("Other error %d at %s\n", count, path);
        else
            std::printf("No network configurations at %s\n", path);
        return -1;
    }
    // Listing mode returns success without touching result.
    if (combination == 0) {
        for (int i = 0; i < list.count; i++)
            PrintEntry(list.entries[i], i == list.defaultIndex);
        return 0;
    }
    // Combination 6 gives index 5, which needs at least six entries. The range check also catches
    // a default index that lies outside the list.
    const int pick = combination < 0 ? list.defaultIndex : combination - 1;
    if (pick < 0 || pick >= list.count) {
        std::printf("Other error %d at %s\n", -1, path);
        return -1;
    }
    PrintEntry(list.entries[pick], pick == list.defaultIndex);
    if (result)
        std::memcpy(result, &list.entries[pick], sizeof *result);
    return 0;
}

// Every failure after eenetLoad has to undo it with eenetUnload, and once Up has succeeded the
// interface must be taken down first.
int UpInterface(const ZoNetConfig *config, uint32_t flags) {
    if (eenetLoad(config) < 0)
        return -1;
    ZoNetLoadModule(nullptr, "ezentctl.irx", 0, nullptr);
    // Modem dial settings (flag bit 3) would be preloaded here; the model has
    // no modem and refuses one below.
    (void)flags;
    if (hw::net::Up(ToStack(*config)) < 0) {
        std::printf("\nThe hardware \"%s/%s\" is not supported or not connected\n\n", config->isp,
                    config->hardware);
        eenetUnload();
        return -1;
    }
    std::printf("UpInterface(I/F=%s)\n", config->name);
    if (WaitUp(*config) < 0) {
        hw::net::Down();
        eenetUnload();
        return -1;
    }
    // Stored only now, so current names an interface that really came up. ZoNetStart passes
    // &current itself, which makes this a self-assignment there.
    current = *config;
    return 0;
}

void DownInterface() {
    std::printf("\nDownInterface(I/F=%s)\n", current.name);
    hw::net::Down();
    int state = 0;
    // Waits for state 11 for at most 64 polls, then goes on regardless. The stack's memory is
    // freed only after this wait.
    for (int polls = 0; polls < 64; polls++)
        if (hw::net::NextEvent(&state) > 0 && state == 11)
            break;
    eenetUnload();
}

// Returns 1 at once when already started, and a negative value when no database gave a
// configuration. Whether the interface came up is told by ZoNetStarted, not by this result.
int ZoNetStart() {
    if (started)
        return 1;
    ZoNetLoadModule(nullptr, "dev9.irx", 0, nullptr);
    int result = -1;
    // The first database that yields an entry wins: memory card, then disc, then host.
    for (const DbLocation &db : kDatabases) {
        result = ZoNetLoadConfig(db.path, db.combination, &current, ZONET_DEFAULT_FLAGS);
        if (result >= 0)
            break;
    }
    if (result < 0)
        return result;
    startFlags = ZONET_DEFAULT_FLAGS;
    if (UpInterface(&current, startFlags) == 0)
        started = true;
    return 1;
}

void ZoNetStop() {
    if (!started)
        return;
    // DownInterface reads current, so it may run only after a successful start, which the check
    // above ensures.
    DownInterface();
    started = false;
}

bool ZoNetStarted() {
    return started;
}

void ZoNetPoll() {
    if (!started)
        return;
    // Interface events are fetched here only with the keepalive flag; the sockets are polled
    // either way.
    if (startFlags & ZONET_FLAG_KEEPALIVE) {
        int state = 0;
        if (hw::net::NextEvent(&state) < 0)
            std::printf("during keepalive: ezNetCtlGetStatus returned %d\n", -1);
        else if (state == 5)
            std::printf("%s stopped, message:\n%s\n", current.name, "");
    }
    ZoSockPoll();
}

int ZoNetConnect() {
    return -1;
}
int ZoNetListen() {
    return -1;
}
int ZoNetAccept() {
    return -1;
}
int ZoNetResolve() {
    return -1;
}
int ZoNetOpenUdp() {
    return -1;
}
int ZoNetSendTo() {
    return -1;
}
int ZoNetRecvFrom() {
    return -1;
}
int ZoNetGetAddress() {
    return -1;
}
int ZoNetSetOption() {
    return 0;
}
int ZoNetGetOption() {
    return 0;
}
void ZoNetFlush() {}
void ZoNetClear() {}
