// The HUD's animated face: neutral at rest; after a click in a popup field it fades to happy, mad
// or surprised, holds that face 3 seconds and fades back.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "src/game/quest/AvatarFaceRequest.h"

#include <string>

namespace Pavo {

class GuiLayout;
class Image;

class Avatar : public Widget, public AvatarFaceRequest
{
public:
    enum Face : int32_t
    {
        kNeutral = 0,
        kHappy = 1,
        kMad = 2,
        kSurprise = 3,
        kFaceCount = 4,
    };

    // Not owned (layout images); null where the layout lacks the layer. Positions are relative
    // to the widget.
    Image* mFaces[kFaceCount] = {nullptr, nullptr, nullptr, nullptr};
    Point mFacePos[kFaceCount];
    Image* mBacks[2] = {nullptr, nullptr};
    Point mBackPos[2];
    Image* mGlass = nullptr;
    Point mGlassPos;
    int32_t mCurrentFace = kNeutral;
    int32_t mTargetFace = kNeutral;
    int32_t mRequestedFace = kNeutral;
    // 0..1 while fading to the target face.
    float mFade = 0.0f;
    // Seconds the target face is still held.
    float mHoldTime = 0.0f;

    Avatar() = default;

    // The cluster's faces ("movie" shows the "boat" faces); bounds around faces, backs and glass.
    void Init(GuiLayout* layout, const std::string& cluster);
    void Tick(float dt);
    void Draw(Graphics& graphics) override;
    // A popup field's click outcome (1 happy, 2 mad, 3 surprise).
    void RequestFace(int32_t outcome) override;
};

} // namespace Pavo
