/*
 * Decides whether a read meets the one aimed fault, counting matching reads and hits under a
 * mutex. Aim and Clear restart both counts. Take tests the file, then the byte, then the read's
 * number, and leaves it to the caller to apply the fault.
 */
#include "platform/cdvd/readfault.h"

namespace hw {

namespace {

std::string Folded(const std::string &path) {
    std::string s = path;
    for (char &c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c == '/')
            c = '\\';
    }
    return s;
}

} // namespace

void ReadFaults::Aim(const ReadFault &fault) {
    std::lock_guard<std::mutex> lock(mu_);
    fault_ = fault;
    fault_.file = Folded(fault.file);
    aimed_ = true;
    seen_ = hits_ = 0;
}

void ReadFaults::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    aimed_ = false;
    fault_ = ReadFault{};
    seen_ = hits_ = 0;
}

int ReadFaults::Hits() {
    std::lock_guard<std::mutex> lock(mu_);
    return hits_;
}

int ReadFaults::Seen() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
}

bool ReadFaults::Take(const std::string &path, int64_t offset, int64_t count, ReadFaultKind *kind) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!aimed_)
        return false;
    const std::string name = Folded(path);
    const std::string &end = fault_.file;
    // Compares path ends, not whole names: "A.BIN" matches "\DIR\A.BIN" and also "\DIR\BA.BIN".
    if (name.size() < end.size() || name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    if (fault_.at >= 0 && (fault_.at < offset || fault_.at >= offset + count))
        return false;
    // Only reads that passed the file and byte tests get a number. With skip 2 and times 1, reads
    // 0 and 1 pass, 2 is hit and 3 passes.
    const int index = seen_++;
    if (index < fault_.skip)
        return false;
    if (fault_.times != ReadFault::kForEver && index >= fault_.skip + fault_.times)
        return false;
    hits_++;
    *kind = fault_.kind;
    return true;
}

void ReadFaults::Flip(void *data, int count) {
    auto *p = static_cast<uint8_t *>(data);
    for (int i = 0; i < count; i++)
        p[i] = static_cast<uint8_t>(~p[i]);
}

} // namespace hw
