#pragma once
// The network control: start and stop the stack from the stored
// configuration and poll the socket table. Nothing in the game starts it.
#include <cstdint>

// One stored configuration: the entry the database gives.
struct ZoNetConfig {
    char name[25];
    char isp[25];
    char hardware[25];
    char address[17];
    int32_t status;
    uint32_t ifType; // 0..4: Unknown, Loopback, Ethernet, PPP, PPPoE
    uint32_t device; // 1 USB Ethernet, 2 modem, 3 built-in adaptor
};

constexpr uint32_t ZONET_DEFAULT_FLAGS = 0x17;
constexpr uint32_t ZONET_FLAG_MODEM_DIAL = 1u << 3;
constexpr uint32_t ZONET_FLAG_NEW_CARD = 1u << 30;
constexpr uint32_t ZONET_FLAG_KEEPALIVE = 1u << 31;

int ZoNetStart();
void ZoNetStop();
void ZoNetPoll();
bool ZoNetStarted();
int ZoNetLoadConfig(const char *path, int combination, ZoNetConfig *result, uint32_t flags);
int UpInterface(const ZoNetConfig *config, uint32_t flags);
void DownInterface();
// Loads a module through the engine's loader: the negative loader result,
// 0 when it stays resident (every loaded module does here), else 1.
int ZoNetLoadModule(const char *folder, const char *name, int argLength, const char *args);
int eenetLoad(const ZoNetConfig *config);
void eenetUnload();

// Sub-processor helpers. Unloading stops the module first; 0 or the
// negative result of the step that failed.
int ZoNetUnloadModuleById(int id);
int ZoNetUnloadModuleByName(const char *name);
// Reboots the sub-processor with the device's "ioprp300.img" and sets the
// disc's medium again.
void ZoNetIopReboot();
// The power-off handler: a thread that switches "dev9x:" off when the power
// button is pressed. The dev9 shutdown removes it and switches the device off.
void ZoNetPowerOffInstall();
void ZoNetDev9Shutdown();
// Console line input with echo, backspace and tab stops every 8 columns: at
// most 77 characters into line (78 bytes with the end); the length. A line
// ends at return, or when nothing more is typed.
int ZoNetTtyReadLine(char *line);
int ZoNetTtyPutChar(int c); // echoes c, tabs expanded; returns c

// Entry points with nothing behind them on this console.
int ZoNetConnect();
int ZoNetListen();
int ZoNetAccept();
int ZoNetResolve();
int ZoNetOpenUdp();
int ZoNetSendTo();
int ZoNetRecvFrom();
int ZoNetGetAddress();
int ZoNetSetOption();
int ZoNetGetOption();
void ZoNetFlush();
void ZoNetClear();

// The networking library's services: its state reset.
struct ZoServices;
extern const ZoServices ZoNetServices;
