// The editor's side of a layer's rows: each row a layer tells becomes the property widget that
// shows and edits it, added to the panel (or to the block open at the time).
#pragma once

#include "src/game/quest/Layer/LayerPropertySink.h"

#include <vector>

namespace Pavo {

class PropertyBase;

class PanelPropertySink : public LayerPropertySink
{
public:
    explicit PanelPropertySink(PropertyBase* panel);

    void AddHeading(const std::wstring& title) override;
    void AddText(const std::wstring& text) override;
    void AddFixedText(const std::wstring& label, const std::wstring& text) override;
    void AddNumber(const std::wstring& label, float* value) override;
    void AddBool(const std::wstring& label, bool* value) override;
    void AddColor(const std::wstring& label, Color* value) override;
    // The layers of the scene the editor has open (none without an editor).
    void AddSceneLayerList(const LayerListCallback& first, const LayerListCallback& second,
                           const LayerListCallback& third) override;
    void BeginBlock(const std::wstring& title) override;
    void EndBlock() override;

private:
    void Add(PropertyBase* row);

    // The panel, then each open block; rows go to the last.
    std::vector<PropertyBase*> mTargets;
};

} // namespace Pavo
