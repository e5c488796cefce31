// A frame animation made of the painted layers whose names begin with a mask ("door/" takes
// door/open1, door/open2, ...), in the layer set's order.
#pragma once

#include "src/game/quest/Layer/QstLayerData.h"

#include <vector>

namespace Pavo {

class QstAnimLayerData : public QstLayerData
{
public:
    struct Frame
    {
        std::string mName;
        // Owned; null while not loaded or when the picture is missing.
        Image* mImage = nullptr;
        // Relative to the description's position.
        float mX = 0;
        float mY = 0;
    };

    std::string mFolder;
    std::string mMask;
    std::vector<Frame> mFrames;
    // Seconds per frame.
    float mFrameTime = 0.05f;
    bool mLoop = false;
    // Read and kept; no layer plays back and forth.
    bool mPingPong = false;

    explicit QstAnimLayerData(int32_t depth);
    ~QstAnimLayerData() override;

    bool DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context, const std::string& ownerName,
                       TPoint<float>& position, QstFieldLayer* fieldLayer) override;
    void DoLoad() override;
    void DoUnload() override;
    bool DoIsInVisibleGroup(const std::string& groupName, const std::string& mask) override;
    std::string GetName() override;
    std::string SavePoolImage(std::string& path, int32_t& width, int32_t& height) override;
};

} // namespace Pavo
