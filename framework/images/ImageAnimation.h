// The animation record an image carries (filled in by the resource manager); each image owns its copy.
#pragma once

#include <cstdint>
#include <vector>

namespace Pavo {

struct ImageAnimation
{
    enum Type : int32_t
    {
        ANIM_NONE = 0,
        ANIM_ONCE = 1,
        ANIM_PINGPONG = 2,
        ANIM_LOOP = 3,
    };

    int32_t mType = ANIM_NONE;
    int32_t mFrameDelay = 1;
    int32_t mFrameCount = 1;
    std::vector<int32_t> mPerFrameDelay; // empty: every frame uses mFrameDelay
    std::vector<int32_t> mFrameMap;      // empty: frames in order
    int32_t mTotalDuration = 0;          // sum of the delays of all steps

    // The cell shown `hundredths` of a second after the animation started (the delays count in
    // hundredths): "once" holds its last step, "loop" and "pingpong" start over after the total;
    // no animation shows cell 0. Out-of-range records (a map or delay list shorter than the
    // frame count, delays below 1) still give a cell of the map.
    int32_t CellAt(int64_t hundredths) const;
};

} // namespace Pavo
