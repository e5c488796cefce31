/*
 * Turns each row a layer describes into a newly made property widget. Each widget is added to the
 * last entry of a target stack. The panel is the bottom entry, and BeginBlock pushes each block it
 * opens; later rows go into that block until EndBlock pops it.
 */
#include "src/game/editor/PanelPropertySink.h"

#include "framework/graphics/Color.h"
#include "src/game/editor/BorderProp.h"
#include "src/game/editor/ColorProp.h"
#include "src/game/editor/LabeledBoolProp.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/LayerListProp.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/PropertyBlock.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/TextProp.h"

namespace Pavo {

PanelPropertySink::PanelPropertySink(PropertyBase* panel) : mTargets{panel} {}

void PanelPropertySink::Add(PropertyBase* row)
{
    // mTargets is never empty, because the constructor puts the panel there and EndBlock never
    // pops the last entry.
    mTargets.back()->AddProperty(row);
}

void PanelPropertySink::AddHeading(const std::wstring& title)
{
    // The heading is created with empty text and zero justification. Its title is set only after
    // the bordered row has been added.
    auto* heading = new TextProp(L"");
    heading->mJustification = 0;
    Add(new BorderProp(heading, Color(0x88, 0x88, 0x88, 255), Color(0, 0, 0, 0)));
    heading->SetText(title);
}

void PanelPropertySink::AddText(const std::wstring& text)
{
    Add(new TextProp(text));
}

void PanelPropertySink::AddFixedText(const std::wstring& label, const std::wstring& text)
{
    Add(new LabeledProp(label, new TextProp(text), true));
}

void PanelPropertySink::AddNumber(const std::wstring& label, float* value)
{
    Add(new LabeledProp(label, new NumProp<float, 0>(value), false));
}

void PanelPropertySink::AddBool(const std::wstring& label, bool* value)
{
    Add(new LabeledBoolProp(label, value));
}

void PanelPropertySink::AddColor(const std::wstring& label, Color* value)
{
    Add(new ColorProp(label, value));
}

void PanelPropertySink::AddSceneLayerList(const LayerListCallback& first, const LayerListCallback& second,
                                          const LayerListCallback& third)
{
    // The list is added to its target before the scene's layers are filled in.
    auto* list = new LayerListProp(first, second, third);
    Add(list);
    // AddSceneLayers receives null when the editor store does not exist or has no current scene
    // name.
    QstSceneEditor* scene = gQstGameControllerSceneEditor ? gQstGameControllerSceneEditor->GetCurrentEditor() : nullptr;
    LayerListProp::AddSceneLayers(scene, list);
}

void PanelPropertySink::BeginBlock(const std::wstring& title)
{
    // The block starts expanded and takes its parent's margins.
    auto* block = new PropertyBlock(title, false, false);
    Add(block);
    // The block is added to the current target before it becomes the target itself, so a nested
    // block sits inside the block that was open before it.
    mTargets.push_back(block);
}

void PanelPropertySink::EndBlock()
{
    // An EndBlock without a matching BeginBlock keeps the panel as the target.
    if (mTargets.size() > 1)
        mTargets.pop_back();
}

} // namespace Pavo
