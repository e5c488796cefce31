// The parsed description of one scene layer: where its picture comes from in the scene's painted
// layer set, its colour and flags, and the images it loaded. A QstLayer draws it; several layers
// may show one description.
#pragma once

#include "framework/graphics/Color.h"

#include <cstdint>
#include <string>

namespace Pavo {

class LayerPropertySink;
class QstFieldLayer;
class QstXmlElement;
class SLoadLayerDataCont;
class PsdLayerRecord;
class Image;

template <class T> struct TPoint
{
    T mX = 0;
    T mY = 0;
};

class QstLayerData
{
public:
    // Set by DoLoad from the loaded image(s).
    float mWidth = 0;
    float mHeight = 0;
    // Shown or hidden by game code.
    bool mVisible = true;
    // Shown or hidden through the field's visible groups.
    bool mGroupVisible = true;
    bool mDisabled = false;
    bool mMouseVisible = true;
    int32_t mDepth = 0;
    // Modulates the layer when drawn.
    Color mColor = Color(255, 255, 255, 255);
    // The last visibility change asked to apply at once; every layer over this description
    // applies such a change once when it sees the flag turn on.
    bool mSnap = false;
    bool mLoaded = false;
    // Set once the field has been shown: a description that becomes visible then loads itself.
    bool mLoadOnShow = false;
    // Loaded with its field even while hidden.
    bool mForceLoad = false;
    // Alpha per second.
    float mFadeSpeed = 2.0f;

    explicit QstLayerData(int32_t depth);
    QstLayerData(const QstLayerData&) = delete;
    QstLayerData& operator=(const QstLayerData&) = delete;
    virtual ~QstLayerData();

    // Reads the common attributes; the kinds bind to the layer set and give the layer's
    // position out. The owner name is passed along by every kind and read by none.
    virtual bool DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context, const std::string& ownerName,
                               TPoint<float>& position, QstFieldLayer* fieldLayer);
    // Scene editor rows.
    virtual void BuildProperties(LayerPropertySink& sink);
    virtual void DoLoad() = 0;
    virtual void DoUnload() = 0;
    // Two queries with one argument and one without, answered false by every kind.
    virtual bool QueryFirst(int32_t value);
    virtual bool QuerySecond(int32_t value);
    virtual bool DoIsInVisibleGroup(const std::string& groupName, const std::string& mask) = 0;
    virtual std::string GetName() = 0;
    // Writes the layer's picture for the inventory pool and answers its path (empty: nothing
    // written) with the picture's size.
    virtual std::string SavePoolImage(std::string& path, int32_t& width, int32_t& height);
    virtual bool QueryThird();

    void EnsureLoaded();
    void EnsureUnloaded();
    // Loads when the field has been shown, both flags hold and the caller's layer may show.
    void LoadIfShown(bool shown);

    // "_fx" at the end: not mouse-visible; "_" right after the last "/": disabled. The rules only
    // ever clear and set, never undo an attribute.
    void ApplyNamingRules(const std::string& name);

protected:
    // folder + name through the application's reader; logs a miss.
    static Image* LoadLayerImage(const std::string& path);
    // The same, taking the picture's size as the layer's.
    Image* LoadSizedImage(const std::string& path);
    // Writes a copy of the image to "data\PoolItems\" + its path + ".png"; empty when refused.
    static std::string ExportPoolImage(Image* image, std::string& path, int32_t& width, int32_t& height);
};

} // namespace Pavo
