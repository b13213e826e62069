// The local service's form decoding, and its reading of range requests.
#include "server/GuardedHttp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    corvanta::server::parseForm(input);
    // Pairs of the input's bytes as ranges against a small file.
    httplib::Ranges ranges;
    for (size_t i = 0; i + 1 < size && ranges.size() < 64; i += 2)
        ranges.emplace_back(ssize_t(int8_t(data[i])), ssize_t(int8_t(data[i + 1])));
    if (const auto merged = corvanta::server::satisfiableRanges(ranges, 100)) {
        for (const auto &[first, last] : *merged) {
            if (first < 0 || last >= 100 || first > last)
                __builtin_trap();
        }
    }
    return 0;
}
