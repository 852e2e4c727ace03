// Runs the game on a copy of the sample disc, from the front end over the
// sample recording, with its mix written as a WAV file and its printed lines
// marked with the mix's frame; checks that the sound of every shot's hit
// rises above the music bed within a few video frames of its "Shot hit"
// line, and that the music and the effects mix without clipping.
//
// Usage: sound_at_hits PROGRAM DISC [FRAMES]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr int kWindow = kRate / 60; // one video frame of the mix
constexpr int kBefore = 2;          // windows looked at before a hit's line
constexpr int kAfter = 6;           // and after it
constexpr double kAboveBed = 1.4;   // a heard hit: this much above the bed's level
constexpr double kBedLeast = 1000;  // the music bed is there

uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The interleaved stereo samples of a 16-bit stereo WAV file at kRate.
bool ReadWav(const std::string &path, std::vector<int16_t> *out, std::string *why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4)) {
        *why = "not a WAV file";
        return false;
    }
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        if (body + size > b.size()) {
            *why = "a chunk runs past the file";
            return false;
        }
        if (!std::memcmp(&b[at], "fmt ", 4) && size >= 16) {
            const int channels = b[body + 2] | b[body + 3] << 8;
            const uint32_t rate = U32(b, body + 4);
            const int bits = b[body + 14] | b[body + 15] << 8;
            if (channels != 2 || rate != kRate || bits != 16) {
                *why = "not 16-bit stereo at 48 kHz";
                return false;
            }
            format = true;
        } else if (!std::memcmp(&b[at], "data", 4) && format) {
            out->resize(size / 2);
            std::memcpy(out->data(), &b[body], out->size() * 2);
            return true;
        }
        at = body + size + (size & 1);
    }
    *why = "no format or no data";
    return false;
}

// The root mean square of window w of both channels.
double Level(const std::vector<int16_t> &mix, size_t w) {
    double sum = 0;
    const size_t first = w * kWindow * 2, end = std::min(mix.size(), first + kWindow * 2);
    for (size_t i = first; i < end; i++)
        sum += double(mix[i]) * mix[i];
    return end > first ? std::sqrt(sum / double(end - first)) : 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sound_at_hits PROGRAM DISC [FRAMES]\n");
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const std::string frames = argc > 3 ? argv[3] : "459";
    char pattern[] = "/tmp/sound_at_hits.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path work = pattern;
    std::error_code ec;
    fs::create_directories(work / "build", ec);
    fs::copy(argv[2], work / "build" / "disc", fs::copy_options::recursive, ec);
    int status = 1;
    if (ec) {
        std::fprintf(stderr, "cannot copy the disc: %s\n", ec.message().c_str());
    } else {
        const fs::path wav = work / "run.wav", marks = work / "marks.txt", log = work / "run.log";
        // As the other run checks: the leak checker's exit pass does not know the
        // console threads' stacks.
        const std::string command =
            "cd '" + work.string() +
            "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
            "ZO_SOUND_WAV='" +
            wav.string() + "' ZO_SOUND_MARKS='" + marks.string() + "' '" + program +
            "' 0 0 1 300 1800 level=FrontEnd_Hub frames=" + frames + " >'" + log.string() +
            "' 2>&1";
        std::vector<int16_t> mix;
        std::string why;
        if (std::system(command.c_str()) != 0) {
            std::printf("the run failed (see its log)\n");
        } else if (!ReadWav(wav.string(), &mix, &why)) {
            std::printf("the run's mix: %s\n", why.c_str());
        } else {
            const size_t windows = mix.size() / 2 / kWindow;
            std::vector<double> levels;
            for (size_t w = 0; w < windows; w++)
                if (const double l = Level(mix, w); l > 0)
                    levels.push_back(l);
            std::vector<double> sorted = levels;
            std::sort(sorted.begin(), sorted.end());
            const double bed = sorted.empty() ? 0 : sorted[sorted.size() / 2];
            int peak = 0;
            size_t clipped = 0;
            for (int16_t v : mix) {
                peak = std::max(peak, std::abs(int(v)));
                clipped += v == INT16_MAX || v == INT16_MIN;
            }
            status = 0;
            std::printf("bed %.0f, peak %d\n", bed, peak);
            if (bed < kBedLeast) {
                std::printf("no music bed: level %.0f\n", bed);
                status = 1;
            }
            if (clipped) {
                std::printf("%zu samples clipped\n", clipped);
                status = 1;
            }
            std::ifstream in(marks);
            std::string line;
            int hits = 0;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                uint64_t at = 0;
                std::string text;
                if (!(fields >> at) || !std::getline(fields, text))
                    continue;
                text.erase(0, text.find_first_not_of(' '));
                if (text.rfind("Shot hit ", 0) != 0)
                    continue;
                hits++;
                const size_t w = size_t(at / kWindow);
                double loudest = 0;
                for (size_t k = w > kBefore ? w - kBefore : 0; k <= w + kAfter && k < windows; k++)
                    loudest = std::max(loudest, Level(mix, k));
                std::printf("%s: %.0f\n", text.c_str(), loudest);
                if (loudest < kAboveBed * bed) {
                    std::printf("  not heard above the bed\n");
                    status = 1;
                }
            }
            if (!hits) {
                std::printf("no shot hit anything\n");
                status = 1;
            }
        }
    }
    fs::remove_all(work, ec);
    return status;
}
