#pragma once
// Shared by the fuzz targets: one console model, booted at the first input
// with a fresh host folder and no memory aliases (the address checker's
// shadow lies where they would be mapped), whose main console thread runs
// each input as the program runs its readers. Reports go nowhere and a fatal
// report resumes, as under a debugger, so the reader's own refusal path runs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zofuzz {

// Runs body on the main console thread and returns when it is done.
void OnConsole(const std::function<void()> &body);

// Writes bytes to name in the host folder behind "host0:" (console thread or not).
void WriteHostFile(const std::string &name, const uint8_t *data, size_t size);

// Fatal reports since the machine was booted.
int FatalReports();

// Reads successive values out of a fuzz input, then zeros.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}
    uint8_t Byte() { return n_ ? (n_--, *p_++) : 0; }
    uint32_t Word() {
        uint32_t w = 0;
        for (int k = 0; k < 4; k++)
            w |= uint32_t(Byte()) << (8 * k);
        return w;
    }
    const uint8_t *rest() const { return p_; }
    size_t size() const { return n_; }

  private:
    const uint8_t *p_;
    size_t n_;
};

} // namespace zofuzz
