// Movie writer: test pictures for the encoder and the player's program
// stream.
//   zomovie frames WIDTH HEIGHT COUNT RATE OUT.y4m
//   zomovie pss IN.m2v OUT.pss [SOUND-SECONDS [CHANNEL]]
//   zomovie encode ENCODER WIDTH HEIGHT COUNT OUT.m2v   (the pictures through the
//     distribution's MPEG-2 encoder, single-threaded so every run writes the same bytes)
//   zomovie ipu ENCODER WIDTH HEIGHT COUNT rows|columns OUT.m2v OUT.ipu   (an IPU intra
//     stream: the pictures encoded intra-only, in the macroblock order asked for, kept
//     as OUT.m2v, then written picture by picture)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ipufile.h"
#include "pssfile.h"

namespace {
// Frames through the encoder into out; extra its further options.
bool Encode(const char *encoder, const std::string &y4m, const char *out, const char *extra) {
    const std::string command = std::string("\"") + encoder + "\" -f 3 -M 0 " + extra + " -o \"" +
                                out + "\" > /dev/null 2>&1";
    FILE *pipe = popen(command.c_str(), "w");
    if (!pipe) {
        std::fprintf(stderr, "zomovie: cannot run %s\n", encoder);
        return false;
    }
    std::fwrite(y4m.data(), 1, y4m.size(), pipe);
    return pclose(pipe) == 0;
}

int Usage() {
    std::fprintf(stderr, "usage: zomovie frames W H COUNT RATE OUT.y4m\n"
                         "       zomovie pss IN.m2v OUT.pss [SOUND-SECONDS [CHANNEL]]\n"
                         "       zomovie encode ENCODER W H COUNT OUT.m2v\n"
                         "       zomovie ipu ENCODER W H COUNT rows|columns OUT.m2v OUT.ipu\n");
    return 2;
}
} // namespace

int main(int argc, char **argv) {
    if (argc >= 7 && !std::strcmp(argv[1], "frames")) {
        const std::string s = zotools::MovieFrames(std::atoi(argv[2]), std::atoi(argv[3]),
                                                   std::atoi(argv[4]), std::atoi(argv[5]));
        std::ofstream(argv[6], std::ios::binary) << s;
        return 0;
    }
    if (argc >= 7 && !std::strcmp(argv[1], "encode")) {
        const std::string s =
            zotools::MovieFrames(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), 25);
        return Encode(argv[2], s, argv[6], "-b 1500") ? 0 : 1;
    }
    if (argc >= 9 && !std::strcmp(argv[1], "ipu")) {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        std::string s = zotools::MovieFrames(w, h, std::atoi(argv[5]), 25);
        if (!std::strcmp(argv[6], "columns"))
            s = zotools::MacroblockColumns(s);
        if (s.empty() || !Encode(argv[2], s, argv[7], "-b 8000 -g 1 -G 1"))
            return 1;
        std::ifstream in(argv[7], std::ios::binary);
        const std::vector<uint8_t> es((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        const std::vector<uint8_t> ipu = zotools::IpuStream(w, h, zotools::IntraPictures(es));
        std::ofstream(argv[8], std::ios::binary)
            .write(reinterpret_cast<const char *>(ipu.data()), std::streamsize(ipu.size()));
        return 0;
    }
    if (argc >= 4 && !std::strcmp(argv[1], "pss")) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zomovie: cannot read %s\n", argv[2]);
            return 1;
        }
        const std::vector<uint8_t> video((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const double seconds = argc >= 5 ? std::atof(argv[4]) : 0.0;
        zotools::PssOptions o;
        o.audioChannel = argc >= 6 ? std::atoi(argv[5]) : 0;
        std::vector<uint8_t> sound;
        if (seconds > 0) {
            zotools::PcmHeader h;
            const std::vector<uint8_t> data = zotools::PcmTone(h, seconds, 440.0);
            sound = zotools::PcmHeaderBytes(h, uint32_t(data.size()));
            sound.insert(sound.end(), data.begin(), data.end());
            // Sound keeps pace with the video: spread over the video packets.
            const size_t videoPackets = video.size() / o.videoPacket + 1;
            const size_t soundPackets = sound.size() / o.audioPacket + 1;
            o.audioEvery = uint32_t(std::max<size_t>(1, videoPackets / soundPackets));
        }
        const std::vector<uint8_t> pss = zotools::MuxPss(video, sound, o);
        std::ofstream(argv[3], std::ios::binary)
            .write(reinterpret_cast<const char *>(pss.data()), std::streamsize(pss.size()));
        return 0;
    }
    return Usage();
}
