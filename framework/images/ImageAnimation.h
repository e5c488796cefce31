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
};

} // namespace Pavo
