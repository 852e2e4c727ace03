// String tables as host files, through each loader: the plain and Unicode
// tables, and CSV with its header row; every label found again and the
// character list written.
#include <string>
#include <vector>

#include "harness.h"
#include "zostrtab.h"

namespace {

int loader = 0;                  // which loader the input goes to
std::vector<std::string> labels; // the first word of each line, looked up again

void Run() {
    std::vector<char> pool(ZOSTRTAB_FILE_REGION + 0x8000);
    char *cursor = pool.data() + 1;
    char *end = pool.data() + pool.size();
    int n = 0;
    if (loader == 0)
        n = ZoStringTableLoad("fuzz.txt", &cursor, end);
    else if (loader == 1)
        n = ZoStringTableLoadUnicode("fuzz.txt", &cursor, end);
    else
        n = ZoStringTableLoadCSV("fuzz.csv", &cursor, end, "LABEL", "ENGLISH");
    if (n > 0) {
        for (const std::string &label : labels)
            ZoStringTableFind(label.c_str());
        ZoStringTableFind("missing");
        std::vector<uint8_t> bits(ZOSTRTAB_CHARLIST_BITS);
        ZoStringTableSaveCharacterList("chars.txt", bits.data(), nullptr);
    }
    ZoStringTableReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    loader = size ? data[0] % 3 : 0;
    if (size)
        data++, size--;
    labels.clear();
    std::string word;
    bool first = true;
    for (size_t k = 0; k < size && labels.size() < 64; k++) {
        const char c = char(data[k]);
        if (c == '\n') {
            first = true;
        } else if (first && (c == ' ' || c == '\t' || c == ',' || c == 0)) {
            if (!word.empty())
                labels.push_back(word), first = false;
            word.clear();
            continue;
        } else if (first) {
            word += c;
        }
        if (c == '\n' && !word.empty())
            labels.push_back(word), word.clear();
    }
    zofuzz::WriteHostFile(loader == 2 ? "FUZZ.CSV" : "FUZZ.TXT", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
