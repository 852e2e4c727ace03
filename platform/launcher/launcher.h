#pragma once
// The demo-disc launcher's interface: the launcher starts a program with its
// argument words and takes control back when the program ends its turn.
// Start reads the five launch parameters from the words after the program's
// name (decimal numbers, kept in 16 bits); with fewer than six words it
// leaves them as they are. End records the program's exit reason.
#include <cstdint>

namespace hw {

constexpr int kLauncherParams = 5;

class Launcher {
  public:
    void Init(); // no peers: the launcher only reads words and keeps a reason
    void Reset();

    // 0 when the parameters were read, 1 when too few words left them.
    int Start(int argc, const char *const *argv, uint16_t *const values[kLauncherParams]);
    void End(int reason);

    bool ended() const { return ended_; }
    int reason() const { return reason_; }

  private:
    bool ended_ = false;
    int reason_ = 0;
};

} // namespace hw
