// One drawable thing of a hidden-object picture: a piece of scenery or a findable object, made of
// one or more layer images (its frames), optionally with a particle effect, animated by a clock of
// its own that the board's frame tick advances.
#pragma once

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/FloatTransformerListener.h"
#include "src/game/ispy/TMessenger.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Pavo {

class Image;
class IniFile;
class ParticlesCommon;

// One layer image and its placement in picture coordinates.
class LayerSprite
{
public:
    Image* mImage = nullptr;
    // The sprite deletes the image when it replaces or drops it.
    bool mOwnsImage = false;
    // Queued in PendingFrameImages: its image is still to be read.
    bool mAwaitingImage = false;
    // The part of the image shown; empty without an image.
    Rect mSource;
    DrawTransform mTransform;
    // Top-left corner of the image in picture coordinates.
    float mX = 0.0f;
    float mY = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    int mFactorX = 1;
    int mFactorY = 1;
    // The image point placed at (x, y).
    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
    float mAngle = 0.0f;

    LayerSprite() = default;
    LayerSprite(const LayerSprite&) = delete;
    LayerSprite& operator=(const LayerSprite&) = delete;
    ~LayerSprite();

    // The sprite does not own the new image (see mOwnsImage).
    void SetImage(Image* image);
    void ReleaseImage();
    void SetFullSource();
    // Whether a point in picture coordinates lands on a pixel of the source with some alpha.
    bool IsOpaqueAt(float x, float y) const;
};

// A frame of an element: where its image comes from and the sprite that shows it.
struct ElementFrame
{
    std::string mPath;
    LayerSprite* mSprite = nullptr;
};

class TPaintElement : public TMessenger, public FloatTransformerListener
{
public:
    // Layers in layers.ini order; sprites and their images are owned.
    std::vector<ElementFrame> mFrames;
    // The frame drawn now; null until the first update or ResetFrame.
    LayerSprite* mCurrent = nullptr;
    float mTime = 0.0f;
    // Always positive and finite: the one the clock runs with.
    float mPeriod = 1.0f;
    // As pic.ini gave it; written back unchanged.
    float mPeriodAsRead = 1.0f;
    // A whole number of seconds.
    float mPause = 1.0f;
    // 0 loop, 1 back and forth, 2 loop with pauses, 4 moving; others stand still.
    int mMode = 0;
    // Mode 2: 2 waiting, 1 playing.
    int mPausePhase = 0;
    // Not findable this hunt.
    bool mInactive = false;
    // Keys of the language section "Keys".
    std::vector<std::string> mNames;
    // Larger is nearer the viewer; 0 is a backdrop that is never hit.
    int mDepth = 0;
    float mScale = 1.0f;
    float mScale2 = 1.0f;
    // Degrees.
    int mRotation = 0;
    // White with the layer's alpha.
    uint32_t mColour = 0xFFFFFFFFu;
    // Added over the element when non-zero.
    uint32_t mHighlight = 0;
    std::string mName;
    // The find-list text the element belongs to this hunt; empty otherwise.
    std::wstring mDisplayName;
    // Never hit.
    bool mIsEffect = false;
    // The first frame's image was read (loaded at once) or is on file (loading deferred).
    bool mFirstImageFound = false;
    // Latest value of each tween channel, and whether that tween has finished.
    std::map<int, float> mTweenValues;
    std::map<int, bool> mTweenDone;
    ParticlesCommon* mEffect = nullptr;

    // Both ini files have the picture's section current. loadNow false queues the frame images
    // in PendingFrameImages.
    TPaintElement(const std::string& name, const std::string& folder, IniFile& layersIni, IniFile& picIni,
                  bool loadNow);
    TPaintElement(const TPaintElement&) = delete;
    TPaintElement& operator=(const TPaintElement&) = delete;
    ~TPaintElement() override;

    void OnMessage(int id, TMessenger* sender, TMessageData* data) override;
    virtual void SetInactive(bool inactive);
    void OnTransformValue(FloatTransformer* transformer, float value, int id) override;
    void OnTransformFinished(FloatTransformer* transformer, int id) override;

    // Whether a click can ever hit it: not a backdrop (depth 0), no effect, and its first frame,
    // which every mode shows, has an image.
    bool CanBeHit() const;
    // The layer's integer position; (0, 0) without a current frame.
    Point GetPosition() const;
    // First frame, no highlight, scale 1.
    void ResetFrame();
    // Writes the element's pic.ini line into the ini's current section.
    void SaveToIni(IniFile& ini) const;
    // Advances the clock and picks the frame.
    void Update(float dt);

private:
    void ShowFrameAt(float position);
};

// Stable ascending sort by depth.
void SortPaintElementsByDepth(std::vector<TPaintElement*>& list);

} // namespace Pavo
