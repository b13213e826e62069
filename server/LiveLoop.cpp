#include "server/LiveLoop.h"

namespace corvanta::server {
namespace {

constexpr size_t kPacket = 188;
constexpr uint64_t kTimestampMask = (uint64_t(1) << 33) - 1;

unsigned pidOf(const unsigned char *p)
{
    return (p[1] & 0x1f) << 8 | p[2];
}
bool hasAdaptation(const unsigned char *p)
{
    return p[3] & 0x20;
}
bool hasPayload(const unsigned char *p)
{
    return p[3] & 0x10;
}

// A 33-bit PES timestamp in its five bytes with marker bits.
uint64_t readTimestamp(const unsigned char *b)
{
    return (uint64_t(b[0] >> 1) & 7) << 30 | uint64_t(b[1]) << 22 | uint64_t(b[2] >> 1) << 15 | uint64_t(b[3]) << 7
        | uint64_t(b[4] >> 1);
}

void writeTimestamp(unsigned char *b, uint64_t value)
{
    b[0] = static_cast<unsigned char>((b[0] & 0xf1) | ((value >> 29) & 0x0e));
    b[1] = static_cast<unsigned char>(value >> 22);
    b[2] = static_cast<unsigned char>(((value >> 14) & 0xfe) | 1);
    b[3] = static_cast<unsigned char>(value >> 7);
    b[4] = static_cast<unsigned char>(((value << 1) & 0xfe) | 1);
}

void shiftPacket(unsigned char *p, uint64_t ticks, unsigned counterShift)
{
    size_t payload = 4;
    if (hasAdaptation(p)) {
        const size_t length = p[4];
        if (length > 0 && (p[5] & 0x10) && length >= 7) { // PCR: 33-bit base, 6 reserved bits, 9-bit extension
            unsigned char *pcr = p + 6;
            uint64_t base = uint64_t(pcr[0]) << 25 | uint64_t(pcr[1]) << 17 | uint64_t(pcr[2]) << 9
                | uint64_t(pcr[3]) << 1 | (pcr[4] >> 7);
            base = (base + ticks) & kTimestampMask;
            pcr[0] = static_cast<unsigned char>(base >> 25);
            pcr[1] = static_cast<unsigned char>(base >> 17);
            pcr[2] = static_cast<unsigned char>(base >> 9);
            pcr[3] = static_cast<unsigned char>(base >> 1);
            pcr[4] = static_cast<unsigned char>((pcr[4] & 0x7f) | ((base & 1) << 7));
        }
        payload = 5 + length;
    }
    if (hasPayload(p))
        p[3] = static_cast<unsigned char>((p[3] & 0xf0) | ((p[3] + counterShift) & 0x0f));
    // A PES header at the start of a unit: 00 00 01, stream id, length, flags, flags, header length.
    const bool unitStart = p[1] & 0x40;
    if (!unitStart || !hasPayload(p) || payload + 19 > kPacket)
        return;
    unsigned char *pes = p + payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
        return;
    const unsigned flags = pes[7] >> 6;
    if (flags & 2)
        writeTimestamp(pes + 9, (readTimestamp(pes + 9) + ticks) & kTimestampMask);
    if (flags == 3)
        writeTimestamp(pes + 14, (readTimestamp(pes + 14) + ticks) & kTimestampMask);
}

} // namespace

LiveLoop::LiveLoop(std::vector<std::string> segments, int segmentSeconds)
    : segments_(std::move(segments))
    , segmentSeconds_(segmentSeconds)
{
    for (const std::string &segment : segments_)
        for (size_t at = 0; at + kPacket <= segment.size(); at += kPacket) {
            const auto *p = reinterpret_cast<const unsigned char *>(segment.data() + at);
            if (p[0] == 0x47 && hasPayload(p))
                ++payloadPackets_[pidOf(p)];
        }
}

std::string LiveLoop::segment(long long sequence) const
{
    if (segments_.empty() || sequence < 0)
        return {};
    const long long pass = sequence / static_cast<long long>(segments_.size());
    std::string out = segments_[static_cast<size_t>(sequence % static_cast<long long>(segments_.size()))];
    const uint64_t loopTicks = uint64_t(segments_.size()) * uint64_t(segmentSeconds_) * 90000;
    const uint64_t ticks = (uint64_t(pass) % (kTimestampMask + 1)) * loopTicks & kTimestampMask;
    for (size_t at = 0; at + kPacket <= out.size(); at += kPacket) {
        auto *p = reinterpret_cast<unsigned char *>(out.data() + at);
        if (p[0] != 0x47)
            continue;
        const auto count = payloadPackets_.find(pidOf(p));
        const unsigned counterShift
            = count == payloadPackets_.end() ? 0 : static_cast<unsigned>((uint64_t(pass) % 16) * count->second % 16);
        shiftPacket(p, ticks, counterShift);
    }
    return out;
}

} // namespace corvanta::server
