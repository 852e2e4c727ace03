#pragma once
// Shared by the fuzz targets: one console model, booted at the first input
// with a fresh host folder and no memory aliases (the address checker's
// shadow lies where they would be mapped), whose main console thread runs
// each input as the program runs its readers. Reports go nowhere and a fatal
// report resumes, as under a debugger, so the reader's own path goes on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zofuzz {

// Runs body on the main console thread and returns when it is done.
void OnConsole(const std::function<void()> &body);

// Writes bytes to name in the host folder behind "host0:" (console thread or not).
void WriteHostFile(const std::string &name, const uint8_t *data, size_t size);

// The input copied into word-aligned storage (zero-filled to a whole word),
// as a load at an aligned cursor would leave it.
void CopyAligned(const uint8_t *data, size_t size, std::vector<uint32_t> *words);

// Makes current a camera at (x, y, z) looking along +z over a 512 x 448
// display, the culling camera of the visibility readers (console thread).
void LookFrom(float x, float y, float z);

// Starts the engine's clock, a 64 x 32 display and the renderer over a packet
// buffer of its own, once for the process (console thread): what the scene,
// object and level readers need to build their packets.
void StartRenderer();

// Texture slots and materials for one input, from the engine's heap: the
// texture unit over `slots` slots and a fresh material list; at the end of
// the scope both are released and the unit left with no slots.
class TextureSlots {
  public:
    explicit TextureSlots(int slots);
    ~TextureSlots();
    TextureSlots(const TextureSlots &) = delete;
    TextureSlots &operator=(const TextureSlots &) = delete;

  private:
    void *pool_;
};

} // namespace zofuzz
