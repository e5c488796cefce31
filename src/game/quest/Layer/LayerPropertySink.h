// The scene editor's rows for a layer: each layer kind tells its properties to a sink, row by row
// in the order shown; the editor's sink turns them into its property widgets. The engine names no
// widget of the editor.
#pragma once

#include "framework/base/Delegate.h"

#include <cstdint>
#include <string>

namespace Pavo {

class Color;

class LayerPropertySink
{
public:
    using LayerListCallback = Delegate<void(int32_t, int32_t, int32_t)>;

    virtual ~LayerPropertySink() = default;

    // A heading framed in grey: the layer kind's title.
    virtual void AddHeading(const std::wstring& title) = 0;
    // A plain line of text.
    virtual void AddText(const std::wstring& text) = 0;
    // A labelled value shown as text, not edited.
    virtual void AddFixedText(const std::wstring& label, const std::wstring& text) = 0;
    // Edited values, written straight into the layer.
    virtual void AddNumber(const std::wstring& label, float* value) = 0;
    virtual void AddBool(const std::wstring& label, bool* value) = 0;
    virtual void AddColor(const std::wstring& label, Color* value) = 0;
    // The layers of the scene being edited, as a list; the callbacks are given to the list.
    virtual void AddSceneLayerList(const LayerListCallback& first, const LayerListCallback& second,
                                   const LayerListCallback& third) = 0;
    // The rows up to the matching EndBlock go into an open block under the title.
    virtual void BeginBlock(const std::wstring& title) = 0;
    virtual void EndBlock() = 0;
};

} // namespace Pavo
