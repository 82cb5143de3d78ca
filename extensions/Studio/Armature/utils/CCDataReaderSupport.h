// Small pieces the export readers share: path parts, the running sum of key-frame durations, and the two
// passes that finish a track read from durations (continuous skews, the closing key frame).
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "Studio/Armature/datas/CCDatas.h"

namespace tern2d {
namespace extension {
namespace readersupport {

// Up to and including the last "/", or empty.
inline std::string baseFilePathOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// From the last "." on, dot included; empty when the path has no dot.
inline std::string extensionOf(const std::string &path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

// Durations come from files: their running sum stays inside int, pinned at its limits.
inline int saturatingAdd(int total, int64_t duration)
{
    const int64_t sum = static_cast<int64_t>(total) + duration;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(sum);
}

// From the last key frame down to the second, brings each earlier skew within half a turn of the next
// one; going backwards lets a correction carry down the track.
inline void makeSkewsContinuous(CCMovementBoneData *track)
{
    const double pi = 3.141592653589793;
    const double turn = 6.283185307179586;
    auto continuous = [&](float previous, float current) {
        const double difference = static_cast<double>(current) - previous;
        if (difference < -pi || difference > pi) {
            return static_cast<float>(difference < 0 ? previous - turn : previous + turn);
        }
        return previous;
    };
    for (int i = static_cast<int>(track->frameList.count()) - 1; i > 0; --i) {
        CCFrameData *current = track->getFrameData(i);
        CCFrameData *previous = track->getFrameData(i - 1);
        previous->skewX = continuous(previous->skewX, current->skewX);
        previous->skewY = continuous(previous->skewY, current->skewY);
    }
}

// Appends a copy of the last key frame at `frameIndex`, holding the last pose to the track's end.
inline void appendClosingFrame(CCMovementBoneData *track, int frameIndex)
{
    const int frames = static_cast<int>(track->frameList.count());
    if (frames == 0) {
        return;
    }
    CCFrameData *closing = new CCFrameData();
    closing->copy(track->getFrameData(frames - 1));
    closing->frameIndex = frameIndex;
    track->addFrameData(closing);
    closing->release();
}

} // namespace readersupport
} // namespace extension
} // namespace tern2d
