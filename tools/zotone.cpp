// zotone <out.raw> <hz> <milliseconds> [rate] [hz2]: writes a sine tone as raw
// 16-bit little-endian mono PCM (48000 Hz unless given), faded in and out so
// it starts and ends without a click; a second frequency sweeps to it. zovag
// turns the result into a sample file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zotone <out.raw> <hz> <milliseconds> [rate] [hz2]\n");
        return 2;
    }
    const double hz = std::atof(argv[2]);
    const double ms = std::atof(argv[3]);
    const double rate = argc > 4 ? std::atof(argv[4]) : 48000.0;
    const double hz2 = argc > 5 ? std::atof(argv[5]) : hz;
    const int n = static_cast<int>(rate * ms / 1000.0);
    const int fade = static_cast<int>(rate * 0.005);
    std::vector<unsigned char> out;
    double phase = 0;
    for (int i = 0; i < n; i++) {
        const double f = hz + (hz2 - hz) * i / (n > 1 ? n - 1 : 1);
        phase += 2 * 3.14159265358979 * f / rate;
        double g = 1.0;
        if (i < fade)
            g = double(i) / fade;
        if (n - 1 - i < fade)
            g = double(n - 1 - i) / fade;
        const int v = static_cast<int>(std::sin(phase) * g * 12000.0);
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    if (!file) {
        std::fprintf(stderr, "zotone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
