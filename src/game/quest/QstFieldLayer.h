// A layer as a popup field holds it: the wrapped drawable layer (owned) and the field that shows
// it. Plain field layers carry a field's static painted layers; item layers (QstFieldItemLayer)
// show an item state.
#pragma once

#include "framework/graphics/Rect.h"

#include <cstdint>
#include <string>

namespace Pavo {

class QstField;
class QstLayer;

class QstFieldLayer
{
public:
    bool mHovered = false;
    // Owned.
    QstLayer* mLayer = nullptr;
    // Set once the field has been shown; null before.
    QstField* mField = nullptr;

    explicit QstFieldLayer(QstLayer* layer);
    QstFieldLayer(const QstFieldLayer&) = delete;
    QstFieldLayer& operator=(const QstFieldLayer&) = delete;
    virtual ~QstFieldLayer();

    // Loads the description now when the layer shows or should show (or is forced to), and lets
    // it load itself whenever it is shown later.
    virtual void Load();
    virtual void Unload();
    virtual bool IsVisible();
    virtual void Update(float dt);
    // The layer's position and its description's size.
    virtual void GetBounds(RectF& bounds);
    virtual int32_t GetOrder();
    virtual bool IsInGroup(const std::string& groupName, const std::string& groupMask);
    virtual bool IgnoredForBounds();
};

} // namespace Pavo
