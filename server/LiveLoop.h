#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvanta::server {

// A live channel made of a few MPEG-TS segments played in a loop. Each pass of the loop is
// re-stamped (PTS, DTS, PCR and continuity counters) so that a player sees one endless stream
// whose time keeps running.
class LiveLoop
{
public:
    LiveLoop() = default;
    // The segments in order; each lasts segmentSeconds.
    LiveLoop(std::vector<std::string> segments, int segmentSeconds);

    bool empty() const { return segments_.empty(); }
    size_t size() const { return segments_.size(); }
    int segmentSeconds() const { return segmentSeconds_; }

    // Segment number `sequence` (from 0) of the endless stream.
    std::string segment(long long sequence) const;

private:
    std::vector<std::string> segments_;
    int segmentSeconds_ = 4;
    std::map<unsigned, unsigned> payloadPackets_; // per PID, over one pass
};

} // namespace corvanta::server
