// The drawable instance of a layer description: its position, its fade value and whether it
// belongs to the current item state. It fades towards what its description and state ask for,
// draws the description and answers hit tests. Field layers wrap it, pass the drawing transform
// and the scene's distortion, and turn mouse positions into layer coordinates.
#pragma once

#include <cstdint>
#include <string>

namespace Pavo {

class DrawTransform;
class Image;
class Graphics;
class LayerPropertySink;
class QstLayerData;
class SceneDistortion;

class QstLayer
{
public:
    QstLayerData* mData = nullptr;
    // A clone shares its source's description and does not delete it.
    bool mOwnsData = true;
    // The description's snap flag as this layer last saw it.
    bool mSnapSeen = false;
    // Top-left corner in scene pixels.
    float mX = 0;
    float mY = 0;
    // 0..1, never NaN.
    float mAlpha = 0;
    bool mActive = true;

    // Takes the description over and settles at its target.
    explicit QstLayer(QstLayerData* data);
    QstLayer(const QstLayer&) = delete;
    QstLayer& operator=(const QstLayer&) = delete;
    virtual ~QstLayer();

    // A layer of the same kind over the same description, at 0, 0, active and settled.
    virtual QstLayer* Clone() = 0;
    virtual void Update(float dt);
    // Scene editor rows.
    virtual void BuildProperties(LayerPropertySink& sink, const std::wstring& title);
    virtual void Restart();
    // The transform's translation is the layer's centre; the distortion is the scene's, or null.
    virtual void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) = 0;
    virtual void SyncFromData();
    // Layer coordinates, relative to the top-left corner; both edges included.
    virtual bool InBounds(int32_t x, int32_t y);
    virtual bool AcceptsPoint(int32_t x, int32_t y);

    // `immediately`: no fade, the alpha jumps to the new target.
    void SetActive(bool active, bool immediately);
    void SetVisible(bool visible, bool immediately);
    void SetGroupVisible(bool visible, bool immediately);
    bool IsShowing() const { return mAlpha != 0; }
    bool IsTargetVisible() const { return GetTarget() == 1.0f; }
    bool IsFading() const { return mAlpha != GetTarget(); }
    // 1 when the description's two flags and the active flag all hold, else 0.
    float GetTarget() const;

protected:
    // For clones: the same description, not owned.
    void MarkAsClone() { mOwnsData = false; }
    // One of the description's two visibility flags; `otherFlag` is the other one.
    void ChangeVisibility(bool& flag, bool otherFlag, bool visible, bool immediately);
    // The alpha of the image's pixel, 0 outside it or without pixels.
    static uint32_t PixelAlpha(Image* image, int32_t x, int32_t y);
};

} // namespace Pavo
