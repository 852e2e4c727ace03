// Network start and stop: load the modules, read the stored configuration,
// bring the interface up. Everything here prints to the console's standard
// output, as the stack's own tools do.
#include "zonet.h"

#include <cstdio>
#include <cstring>

#include "platform/api.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zomem.h"
#include "zosock.h"
#include "zosysheap_ps2.h"

#include "zonet_local.h"

// Brings the console's network up from a stored configuration and takes it down again, along with
// a power button handler and a small text terminal. ZoNetStart loads the device module, takes the
// first database that yields a configuration and passes it to UpInterface, which loads the stack
// through eenetLoad and waits for the started state. The handles and started flags in this record
// tell the teardown routines what exists, so eenetUnload can follow a start that stopped halfway.
// ZoNetPoll and ZoNetStop do nothing until a start has succeeded.
ZoNetState zonet;

namespace {

constexpr const char *kUnit = "eenetLoad";
constexpr int kStackMemory = 307200;

// The combination is passed on to ZoNetLoadConfig: negative picks the database's default entry,
// and a positive number counts entries from 1.
struct DbLocation {
    const char *path;
    int combination;
};
// Tried in this order by ZoNetStart until one yields a configuration: memory card, disc, then
// host.
constexpr DbLocation kDatabases[] = {
    {"mc0:/bwnetcnf/net.db", -1},
    {"cdrom0:/conf/net/net.db", 6},
    {"host0:/usr/local/sce/conf/net/net.db", 6},
};
constexpr const char *kIfTypes[] = {"Unknown", "Loopback", "Ethernet", "PPP", "PPPoE"};
// Two arguments separated by a zero byte. It has to stay an array passed with sizeof, since strlen
// would stop after the first argument.
constexpr char kCnfArgs[] = "icon=cdrom0:\\CNF\\SYS_NET.ICO;1\0iconsys=cdrom0:\\CNF\\ICON.SYS;1";
constexpr char kModemArgs[] = "gci=B5\0dial=host0:../conf/dial_spd.cnf";
constexpr const char *kDialSettings = "host0:../conf/dial_spd.cnf";
// Indexed by the residency code, so the order matters; ZoNetLoadModule brings the code into 0 to 2
// first.
constexpr const char *kResidency[] = {"Resident", "NON RESIDENT", "Removable Resident"};
constexpr const char *kInterfaces[] = {"ent_eth", "ent_smap", "ent_ppp"};
constexpr int kDevctlDev9Off = 17410, kDevctlPfsCloseAll = 20483;
// 8 KB on the console; the kernel here wants more for code built for the host.
constexpr uint32_t kPowerOffStack = 8192 > hw::kMinThreadStack ? 8192 : hw::kMinThreadStack;
constexpr int kPowerOffPriority = 1;
// The line limit leaves out the terminating zero, so a buffer for ZoNetTtyReadLine needs 78 bytes.
constexpr int kTtyLine = 77, kTtyTab = 8;

// The two types are copied onto each other as raw bytes. This checks their sizes alone; the fields
// must also be kept in the same order and of the same types.
static_assert(sizeof(ZoNetConfig) == sizeof(hw::NetCnfEntry), "configuration entry");

hw::NetCnfEntry ToStack(const ZoNetConfig &c) {
    hw::NetCnfEntry e;
    std::memcpy(&e, &c, sizeof e);
    return e;
}

// Binds a module's remote-call service, retrying until it answers; only
// called once the module has loaded, so the service is coming.
void BindRetrying(const char *call, const char *service) {
    while (!hw::iop::BindService(service)) {
        std::printf("%s> ", call);
        std::printf("sceSifBindRpc failed, retrying\n");
    }
}

bool Running(const char *module) {
    return hw::iop::SearchModule(module) > 0;
}

// Does no more than signal the semaphore; the device is switched off by PowerOffThread, outside
// the callback.
void PowerOffCallback(void *) {
    hw::kernel::SignalSemaIntr(zonet.powerSema);
}

// Waits for the power button, switches the expansion device off, then waits
// again: on the console nothing comes back after that.
void PowerOffThread(void *) {
    // Deleting the semaphore makes the wait fail, which is how ZoNetDev9Shutdown ends this thread.
    while (hw::kernel::WaitSema(zonet.powerSema) >= 0) {
        std::printf("power off request has come.\n");
        hw::fio::Devctl("dev9x:", kDevctlDev9Off);
    }
    hw::kernel::ExitThread();
}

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
    // Goes on after a failure, so the later modules are still attempted.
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
    // Quiet polls count towards the 64 as well; when they run out the start counts as failed.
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
        // A state 3 or 5 seen before any 1 is printed but decides nothing. The sequence 3, 1, 3
        // succeeds at the second 3.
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
    return -1;
}

} // namespace

int ZoNetLoadModule(const char *, const char *name, int argLength, const char *args) {
    const int id = ZoFileLoadIopModule(name, argLength, args);
    if (id < 0) {
        std::printf("         loader error %d\n", id);
        return id;
    }
    // A loader that cannot say how the module stays has it resident.
    int residency = hw::iop::ModuleResidency(id);
    // Codes outside 0 to 2 would index past the name table.
    if (residency < 0 || residency > 2)
        residency = 0;
    std::printf("         module id %d, %s\n", id, kResidency[residency]);
    // Callers take a negative result as failure. 0 means the module stayed in memory, removable
    // ones included, and 1 that it ran and left.
    return residency == 1 ? 1 : 0;
}

int ZoNetUnloadModuleById(int id) {
    int result = hw::iop::StopModule(id);
    // A module that did not stop is not unloaded, and its error is what the caller gets.
    if (result < 0) {
        std::printf("Unloading> module id %d did not stop (%d)\n", id, result);
        return result;
    }
    result = hw::iop::UnloadModule(id);
    if (result < 0)
        std::printf("Unloading> module id %d did not unload (%d)\n", id, result);
    return result;
}

int ZoNetUnloadModuleByName(const char *name) {
    const int id = hw::iop::SearchModule(name);
    // A negative search result is handed back as it is, without printing.
    return id < 0 ? id : ZoNetUnloadModuleById(id);
}

void ZoNetPowerOffInstall() {
    // The semaphore handle serves as the installed mark, so a second call changes nothing.
    if (zonet.powerSema >= 0)
        return;
    zonet.powerStack = ZoSysAlloc(kPowerOffStack);
    zonet.powerSema = hw::kernel::CreateSema(1, 0);
    if (!zonet.powerStack || zonet.powerSema < 0) {
        // The shutdown routine checks each handle, so it can clean up after a partial install. It
        // also switches the expansion device off.
        ZoNetDev9Shutdown();
        return;
    }
    zonet.powerThread = hw::kernel::CreateThread(PowerOffThread, zonet.powerStack, kPowerOffStack,
                                                 kPowerOffPriority, nullptr);
    if (zonet.powerThread < 0 || hw::kernel::StartThread(zonet.powerThread) < 0) {
        ZoNetDev9Shutdown();
        return;
    }
    // Registered last, so a press cannot signal before the semaphore and the thread exist.
    hw::iop::SetPowerOffCallback(PowerOffCallback, nullptr);
}

void ZoNetDev9Shutdown() {
    // Removed first, so a press during the shutdown cannot signal a semaphore that is already
    // deleted.
    hw::iop::SetPowerOffCallback(nullptr, nullptr);
    if (zonet.powerSema >= 0) {
        hw::kernel::DeleteSema(zonet.powerSema); // the waiting handler returns and ends
        zonet.powerSema = -1;
    }
    if (zonet.powerThread >= 0) {
        // Step below the handler so that it runs to its end.
        const int priority = hw::kernel::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
        // The first call returned the old priority, which is put back once the handler has had its
        // chance to run.
        if (priority >= 0)
            hw::kernel::ChangeThreadPriority(hw::kThreadSelf, priority);
        if (hw::kernel::DeleteThread(zonet.powerThread) < 0)
            zonet.powerStack = nullptr; // still running on it: never handed back
        zonet.powerThread = -1;
    }
    // Freed after the thread is deleted, because the thread runs on this memory.
    if (zonet.powerStack) {
        ZoSysFree(zonet.powerStack);
        zonet.powerStack = nullptr;
    }
    // The file system is told to close everything while the device still has power. Both requests
    // go out even when no handler was installed.
    hw::fio::Devctl("pfs:", kDevctlPfsCloseAll);
    hw::fio::Devctl("dev9x:", kDevctlDev9Off);
}

void ZoNetIopReboot() {
    ZoFileDevice *device = ZoFileCurrentDevice;
    // On disc the file is named in capitals with the version suffix ;1, as ISO 9660 names are
    // written.
    const bool disc = device->type == ZOFILE_DEVICE_CD;
    char path[512];
    std::snprintf(path, sizeof path, "%s%s", device->root,
                  disc ? "IOPRP300.IMG;1" : "ioprp300.img");
    if (disc)
        std::printf("initializing CD/DVD\n");
    std::printf("rebooting IOP with %s\n", path);
    // Repeats until the request is accepted, then waits for the reboot to finish. Modules loaded
    // earlier do not survive it, so this belongs before any loading.
    while (!hw::iop::Reboot(path)) {
    }
    while (!hw::iop::RebootDone()) {
    }
    // The file, remote-call and disc clients hold nothing across a reboot here.
    hw::cd::SetMedium(hw::cd::DiscType() == hw::kCdTypeDvd ? hw::kCdMediumDvd : hw::kCdMediumCd);
    const uint32_t free = hw::iop::TotalFree();
    std::printf("IOP memory> total free %d, max contiguous %d\n", int(free), int(free));
}

int ZoNetTtyPutChar(int c) {
    switch (c) {
    case '\t':
        // At least one space is printed, then more until the column is a multiple of 8. From
        // column 3 that is 5 spaces, from column 8 a full 8.
        do
            std::putchar(' ');
        while (++zonet.ttyColumn % kTtyTab);
        break;
    case '\n':
    case '\r':
        std::putchar(c);
        zonet.ttyColumn = 0;
        break;
    case '\b':
        // At column 0 nothing is erased, so a backspace cannot run into the previous line or make
        // the count negative.
        if (zonet.ttyColumn > 0) {
            std::fputs("\b \b", stdout);
            zonet.ttyColumn--;
        }
        break;
    default:
        std::putchar(c);
        zonet.ttyColumn++;
    }
    return c;
}

int ZoNetTtyReadLine(char *line) {
    int n = 0;
    for (;;) {
        const int key = hw::ConsoleReadKey();
        // A negative key ends the line just as Enter does, and what was typed so far is returned.
        if (key < 0 || key == '\r' || key == '\n')
            break;
        if (key == '\b' || key == 0x7F) {
            if (n > 0) {
                n--;
                ZoNetTtyPutChar('\b');
            }
        } else if (key == '\t') {
            // Tabs are stored as spaces up to the next multiple of 8 in the line: at n = 5 three
            // are added, at n = 75 two, because of the limit. Backspace then removes them one at a
            // time.
            while (n < kTtyLine) { // a full line takes no more
                line[n++] = ' ';
                ZoNetTtyPutChar(' ');
                if (n % kTtyTab == 0)
                    break;
            }
        } else if (n < kTtyLine) {
            line[n++] = char(key);
            ZoNetTtyPutChar(key);
        }
    }
    ZoNetTtyPutChar('\n');
    line[n] = 0;
    return n;
}

int eenetLoad(const ZoNetConfig *config) {
    bool loaded =
        Running("NET_configuration") || ZoNetLoadModule(nullptr, "netcnf.irx", 0, nullptr) >= 0;
    static const char *const kStack[] = {"ent_devm.irx", "eenetctl.irx"};
    // LoadAll stands first in the condition, so both stack modules are attempted even when the
    // configuration module failed.
    if (!LoadAll(kStack, 2) || !loaded) {
        std::printf("%s> Some modules did not start\n", kUnit);
        return -1;
    }
    // The stack works in this memory until StackTerm, so eenetUnload frees it after that call.
    zonet.stackMemory = ZO_MALLOC(kStackMemory);
    if (!zonet.stackMemory) {
        std::printf("%s> Failed to allocate memory for libeenet\n", kUnit);
        return -1;
    }
    int result = hw::net::StackInit(zonet.stackMemory, kStackMemory);
    if (result < 0) {
        std::printf("%s> sceEENetInit failed with %d\n", kUnit, result);
        eenetUnload();
        return -1;
    }
    // Set once the initialisation has succeeded, so eenetUnload terminates the stack only if it is
    // running.
    zonet.stackStarted = true;
    result = hw::net::CtlInit();
    if (result < 0) {
        std::printf("%s> sceEENetCtlInit failed with %d\n", kUnit, result);
        eenetUnload();
        return -1;
    }
    zonet.ctlStarted = true;
    bool drivers = true;
    const char *driver = nullptr;
    // Each case loads what its interface needs and names the driver to attach. Any other device
    // number loads and attaches nothing, and the call still returns 0.
    switch (config->device) {
    case 1:
        std::printf("%s> Disable USB Ethernet support for release\n", kUnit);
        drivers = Running("USB_driver") || ZoNetLoadModule(nullptr, "usbd.irx", 0, nullptr) >= 0;
        // The load stands before drivers in the condition, so it runs even when the module before
        // it failed.
        drivers = ZoNetLoadModule(nullptr, "ent_eth.irx", 0, nullptr) >= 0 && drivers;
        driver = "ent_eth";
        break;
    case 2:
        drivers = Running("ent_ppp") || ZoNetLoadModule(nullptr, "ent_ppp.irx", 0, nullptr) >= 0;
        drivers = ZoNetLoadModule(nullptr, "dev9.irx", 0, nullptr) >= 0 && drivers;
        drivers =
            ZoNetLoadModule(nullptr, "spduart.irx", int(sizeof kModemArgs), kModemArgs) >= 0 &&
            drivers;
        driver = "ent_ppp";
        break;
    case 3:
        drivers = Running("dev9") || ZoNetLoadModule(nullptr, "dev9.irx", 0, nullptr) >= 0;
        drivers = ZoNetLoadModule(nullptr, "ent_smap.irx", 0, nullptr) >= 0 && drivers;
        driver = "ent_smap";
        break;
    default:
        break;
    }
    if (!drivers) {
        std::printf("%s> Some modules did not start\n", kUnit);
        eenetUnload();
        return -1;
    }
    if (driver && hw::net::Attach(driver) < 0) {
        std::printf("%s> Some modules did not start\n", kUnit);
        eenetUnload();
        return -1;
    }
    return 0;
}

void eenetUnload() {
    bool detached = true;
    // Interfaces are detached before the control layer and the stack under them are ended. A
    // failure is reported but does not stop the teardown.
    for (const char *name : kInterfaces)
        if (Running(name) && hw::net::Detach(name) < 0)
            detached = false;
    if (!detached)
        std::printf("%s> Some interfaces did not detach\n", kUnit);
    if (zonet.ctlStarted) {
        const int result = hw::net::CtlTerm();
        if (result < 0)
            std::printf("%s> sceEENetCtlTerm() failed %d\n", kUnit, result);
        zonet.ctlStarted = false;
    }
    if (zonet.stackStarted) {
        const int result = hw::net::StackTerm();
        if (result < 0)
            std::printf("%s> sceEENetTerm() failed %d\n", kUnit, result);
        zonet.stackStarted = false;
    }
    if (zonet.stackMemory) {
        ZO_FREE(zonet.stackMemory);
        zonet.stackMemory = nullptr;
    }
    // Interface drivers come first, then the control and device modules and the configuration
    // module, roughly the reverse of loading. dev9 and usbd are not listed and stay loaded.
    static const char *const kUnload[] = {
        "INET_SPEED_UART_driver", "ent_ppp", "ent_smap", "ent_eth", "eenetctl", "ent_devm",
        "NET_configuration"};
    bool unloaded = true;
    for (const char *name : kUnload)
        if (Running(name) && ZoNetUnloadModuleByName(name) < 0)
            unloaded = false;
    if (!unloaded)
        std::printf("%s> Some modules did not unload\n", kUnit);
}

int ZoNetLoadConfig(const char *path, int combination, ZoNetConfig *result, uint32_t flags) {
    static const char *const kNewCard[] = {"sio2man.irx", "dbcman.irx", "sio2d.irx", "mc2_d.irx"};
    static const char *const kCard[] = {"sio2man.irx", "mcman.irx", "mcserv.irx"};
    // The results of these loads are not checked. A failure among them shows later, when the
    // database cannot be read.
    if (flags & ZONET_FLAG_NEW_CARD)
        LoadAll(kNewCard, 4);
    else
        LoadAll(kCard, 3);
    ZoNetLoadModule(nullptr, "netcnf.irx", int(sizeof kCnfArgs), kCnfArgs);
    if (flags & ZONET_FLAG_NEW_CARD)
        ZoNetLoadModule(nullptr, "netcnfif.irx", 0, nullptr);
    // This module provides the service bound next; binding without it would retry forever.
    if (ZoNetLoadModule(nullptr, "eznetcnf.irx", 0, nullptr) < 0)
        return -1;
    BindRetrying("ezNetCnfInit", "eznetcnf");
    hw::NetCnfList &list = zonet.configList;
    const int count = hw::net::LoadConfig(path, &list);
    // An empty database counts as a failure too, which lets ZoNetStart go on to the next location.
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
    // 0 lists the entries and selects none: the call succeeds with result left untouched.
    if (combination == 0) {
        for (int i = 0; i < list.count; i++)
            PrintEntry(list.entries[i], i == list.defaultIndex);
        return 0;
    }
    // Positive combinations count from 1, so 6 picks entry 5 and needs a list of at least six.
    const int pick = combination < 0 ? list.defaultIndex : combination - 1;
    // Also catches a default index that lies outside the list.
    if (pick < 0 || pick >= list.count) {
        std::printf("Other error %d at %s\n", -1, path);
        return -1;
    }
    PrintEntry(list.entries[pick], pick == list.defaultIndex);
    // result may be null, in which case the chosen entry is just printed.
    if (result)
        std::memcpy(result, &list.entries[pick], sizeof *result);
    return 0;
}

int UpInterface(const ZoNetConfig *config, uint32_t flags) {
    if (eenetLoad(config) < 0)
        return -1;
    if (ZoNetLoadModule(nullptr, "ezentctl.irx", 0, nullptr) < 0) {
        eenetUnload();
        return -1;
    }
    BindRetrying("ezNetCtlInit", "ezentctl");
    // The dial settings matter to device 2 alone, the case for which eenetLoad attaches ent_ppp.
    if ((flags & ZONET_FLAG_MODEM_DIAL) && config->device == 2)
        hw::net::LoadDialing(kDialSettings);
    // From here on a failure must undo the loading, and once Up has succeeded the interface is
    // taken down before that.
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
    // Kept for the messages of DownInterface and ZoNetPoll. ZoNetStart passes this very record, so
    // there it is assigned to itself.
    zonet.current = *config;
    return 0;
}

void DownInterface() {
    std::printf("\nDownInterface(I/F=%s)\n", zonet.current.name);
    hw::net::Down();
    int state = 0;
    // Gives the interface up to 64 polls to report state 11; the stack is unloaded whether or not
    // it came.
    for (int polls = 0; polls < 64; polls++)
        if (hw::net::NextEvent(&state) > 0 && state == 11)
            break;
    eenetUnload();
}

int ZoNetStart() {
    if (zonet.started)
        return 1;
    // 0 means dev9 stayed resident. If it failed to load or left again, no power button handler is
    // installed.
    if (ZoNetLoadModule(nullptr, "dev9.irx", 0, nullptr) == 0)
        ZoNetPowerOffInstall();
    int result = -1;
    // The first usable database wins and the later ones are not opened.
    for (const DbLocation &db : kDatabases) {
        result = ZoNetLoadConfig(db.path, db.combination, &zonet.current, ZONET_DEFAULT_FLAGS);
        if (result >= 0)
            break;
    }
    if (result < 0)
        return result;
    zonet.startFlags = ZONET_DEFAULT_FLAGS;
    if (UpInterface(&zonet.current, zonet.startFlags) == 0)
        zonet.started = true;
    // Reached whether or not the interface came up: 1 says that a configuration was found, and
    // ZoNetStarted tells whether the network is running.
    return 1;
}

void ZoNetStop() {
    if (!zonet.started)
        return;
    // The interface goes down first, because the shutdown after it cuts the power of the expansion
    // device.
    DownInterface();
    ZoNetDev9Shutdown();
    zonet.started = false;
}

bool ZoNetStarted() {
    return zonet.started;
}

void ZoNetPoll() {
    if (!zonet.started)
        return;
    // Takes at most one event per call. State 5 is reported on the output, while the started flag
    // stays set until ZoNetStop.
    if (zonet.startFlags & ZONET_FLAG_KEEPALIVE) {
        int state = 0;
        if (hw::net::NextEvent(&state) < 0)
            std::printf("during keepalive: ezNetCtlGetStatus returned %d\n", -1);
        else if (state == 5)
            std::printf("%s stopped, message:\n%s\n", zonet.current.name, "");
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
