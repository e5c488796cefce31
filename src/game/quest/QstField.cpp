/*
 * Implements the base minigame field, a popup panel in a scene whose content is a set of image
 * layers. The constructor reads the shared frame layout for the margins and the close and skip
 * buttons. InitFromXML reads name, mask, items and visible groups; BuildLayers then gathers the
 * layers whose names start with the mask, and AssignGroupLayers must run after it to fill the
 * groups. OnShow loads the layers and sizes the field around them once. Update animates opening
 * and closing and, once closed, tells the scene and lets go of its particle widgets; SaveState and
 * LoadState keep group visibility and the close lock in the profile.
 */
#include "src/game/quest/QstField.h"

#include "framework/app/DismissWidget.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/StepTowards.h"
#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstFieldLayerExtraDraw.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// The layer when it exists and has an image.
const GuiLayer* Usable(const GuiLayout* layout, const char* name)
{
    const GuiLayer* layer = layout ? layout->FindLayer(name) : nullptr;
    return layer && layer->mImage ? layer : nullptr;
}

} // namespace

FieldButton::FieldButton(ButtonListener* listener, int32_t id, const GuiLayer* normal, const GuiLayer* in,
                         const GuiLayer* ac, const GuiLayer* dn, const std::wstring& tooltip)
    : mListener(listener), mId(id), mTooltip(tooltip)
{
    const GuiLayer* layers[4] = {normal, in, ac, dn};
    Face* faces[4] = {&mNormal, &mIn, &mAc, &mDn};
    // The normal face is required: its rectangle seeds the bounds, which grow to cover every face
    // given. With normal at 10,10 40x20 and ac at 8,8 44x24, the button is 44x24 and the normal
    // face sits at offset 2,2.
    Rect bounds(normal->mX, normal->mY, normal->mImage->mWidth, normal->mImage->mHeight);
    for (const GuiLayer* layer : layers)
        if (layer)
            bounds = Rect::UnionWith(bounds, Rect(layer->mX, layer->mY, layer->mImage->mWidth, layer->mImage->mHeight));
    mWidth = bounds.mWidth;
    mHeight = bounds.mHeight;
    for (int i = 0; i < 4; ++i) {
        if (!layers[i])
            continue;
        faces[i]->mImage = layers[i]->mImage;
        faces[i]->mOffsetX = layers[i]->mX - bounds.mX;
        faces[i]->mOffsetY = layers[i]->mY - bounds.mY;
    }
}

QstField::QstField(QstScene* scene, SLoadLayerDataCont* layerSet) : mLayerSet(layerSet), mScene(scene)
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    ReadFrameLayout(controller->mFrameLayout, GameControllerCommon::kFrameFolder);
}

void QstField::ReadFrameLayout(const GuiLayout* layout, const char* folder)
{
    // Without the layout the field has no frame, margins or buttons; later code checks mButtons
    // for null.
    if (!layout || layout->mLayers.empty()) {
        PLOG_ERROR("Frame layout \"%s\" not loaded: fields have no frame and no buttons", folder);
        return;
    }
    const GuiLayer* up = Usable(layout, "up");
    const GuiLayer* bottom = Usable(layout, "bottom");
    const GuiLayer* frame = Usable(layout, "frame");
    const char* names[3] = {"up", "bottom", "frame"};
    const GuiLayer* found[3] = {up, bottom, frame};
    for (int i = 0; i < 3; ++i)
        if (!found[i])
            PLOG_ERROR("Frame layout \"%s\" has no layer \"%s\" with an image", folder, names[i]);
    if (frame) {
        mFrameImage = frame->mImage;
        if (up)
            mTopMargin = frame->mY - up->mY;
        if (bottom)
            mBottomMargin = (bottom->mY + bottom->mImage->mHeight) - (frame->mY + frame->mImage->mHeight);
    }
    // mButtons[0] is close and mButtons[1] is skip; PlaceButtons, OnOpen and DisableClose rely on
    // that order.
    if (bottom)
        mButtons[0] = new FieldButton(this, kCloseButtonId, bottom, Usable(layout, "close/close_in"),
                                      Usable(layout, "close/close_ac"), Usable(layout, "close/close_dn"),
                                      (*Lang::Instance())("Interface", "FieldClose"));
    if (up)
        mButtons[1] = new FieldButton(this, kSkipButtonId, up, Usable(layout, "skip/skip_in"),
                                      Usable(layout, "skip/skip_ac"), Usable(layout, "skip/skip_dn"),
                                      (*Lang::Instance())("Interface", "FieldSkip"));
}

QstField::~QstField()
{
    // The field owns its layers and buttons.
    for (QstFieldLayer* layer : mLayers)
        delete layer;
    for (FieldButton* button : mButtons)
        delete button;
    RemoveAllChildren(true, false);
}

bool QstField::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!element->ReadString("name", mName) || !element->ReadString("mask", mMask))
        return false;
    // Items are loaded through the scene with this field's mask.
    if (!mScene->LoadItems(element, layerSet, mMask))
        return false;
    for (TiXmlElement* e = element->mElement->FirstChildElement("VisibleGroup"); e;
         e = e->NextSiblingElement("VisibleGroup")) {
        QstXmlElement groupElement(e, *element);
        VisibleGroup group;
        if (!groupElement.ReadString("name", group.mName))
            return false;
        if (group.mName.empty()) {
            groupElement.ReportError("Name must not be empty");
            return false;
        }
        if (!groupElement.ReadString("mask", group.mMask))
            return false;
        // emplace keeps the first group of a name; a later group with the same name is not added.
        mVisibleGroups.emplace(group.mName, group);
    }
    return true;
}

void QstField::BuildLayers(SLoadLayerDataCont& layerSet)
{
    for (PsdLayerRecord& record : layerSet.mLayerRecords) {
        // A used record with no users left was claimed earlier and is skipped.
        if (record.mUsers.empty() && record.mUsed)
            continue;
        // A prefix match on the mask: mask "f1_" takes "f1_door" but not "f2_door".
        if (record.mName.compare(0, mMask.size(), mMask) != 0)
            continue;
        // A record nobody has claimed becomes a plain image layer at the record's position.
        if (!record.mUsed) {
            QstImageLayerData* data = new QstImageLayerData(record.mDepth);
            data->SetNames(layerSet.mFolder, record.mName);
            QstImageLayer* layer = new QstImageLayer(data);
            layer->mX = record.mX;
            layer->mY = record.mY;
            mLayers.push_back(new QstFieldLayer(layer));
        }
        if (!record.mUsers.empty()) {
            mLayers.insert(mLayers.end(), record.mUsers.begin(), record.mUsers.end());
            // Cleared so the layers, now owned by this field, cannot be taken by a later field
            // with an overlapping mask.
            record.mUsers.clear();
        }
    }
    // stable_sort keeps record order among layers of equal order.
    std::stable_sort(mLayers.begin(), mLayers.end(),
                     [](QstFieldLayer* a, QstFieldLayer* b) { return a->GetOrder() < b->GetOrder(); });
}

void QstField::AssignGroupLayers()
{
    // A layer may match, and so join, several groups.
    for (auto& [name, group] : mVisibleGroups)
        for (QstFieldLayer* layer : mLayers)
            if (layer->IsInGroup(group.mName, group.mMask))
                group.mLayers.push_back(layer);
}

void QstField::SaveState(QstXmlElement* element)
{
    // Carried entries go where the field would have written them, by name.
    auto carried = mCarriedGroups.begin();
    // Merges carried entries in by name: each is written before the first group whose name sorts
    // after it, and any left over after the last group.
    auto writeCarriedBefore = [&](const std::string* name) {
        for (; carried != mCarriedGroups.end() && (!name || carried->first < *name); ++carried) {
            element->EnsureElement();
            AppendXmlText(element->mElement, carried->second);
        }
    };
    for (auto& [name, group] : mVisibleGroups) {
        writeCarriedBefore(&name);
        std::string exceptions;
        for (QstFieldLayer* layer : group.mLayers) {
            // Exceptions are layers whose own visibility differs from the group's: a hidden group
            // with "lamp" shown saves is_visible false and exception "lamp".
            if (layer->mLayer->mData->mGroupVisible == group.mVisible)
                continue;
            if (!exceptions.empty())
                exceptions += ",";
            exceptions += layer->mLayer->mData->GetName();
        }
        // A visible group with no exceptions is the default and is not written.
        if (group.mVisible && exceptions.empty())
            continue;
        QstXmlElement child(element, "VisibleGroup");
        child.SetStringAttribute("name", group.mName);
        child.SetBoolAttribute("is_visible", group.mVisible);
        child.SetStringAttribute("exception", exceptions);
    }
    writeCarriedBefore(nullptr);
    if (mCloseDisabled)
        element->SetAttributeTrue("CloseHidden");
}

bool QstField::LoadState(QstXmlElement* element)
{
    // Carried entries from an earlier load are dropped; only groups unknown to this load are
    // carried.
    mCarriedGroups.clear();
    if (!element->mElement)
        return true;
    for (TiXmlElement* e = element->mElement->FirstChildElement("VisibleGroup"); e;
         e = e->NextSiblingElement("VisibleGroup")) {
        QstXmlElement groupElement(e, *element);
        std::string name;
        if (!groupElement.ReadString("name", name))
            return false;
        auto found = mVisibleGroups.find(name);
        if (found == mVisibleGroups.end()) {
            // Kept for the next save; the other groups do not rest on it.
            groupElement.ReportError("Try to load from profile visible group that does not exists: \"" + name + "\"");
            mCarriedGroups.emplace(name, PrintXmlElement(e));
            continue;
        }
        bool visible = false;
        std::string exceptionText;
        if (!groupElement.ReadBool("is_visible", visible) || !groupElement.ReadString("exception", exceptionText))
            return false;
        std::vector<std::string> exceptions;
        // Splits on commas and skips empty pieces: "a,,b," gives a and b. The <= lets an empty
        // string make one pass that adds nothing.
        for (size_t start = 0; start <= exceptionText.size();) {
            size_t comma = exceptionText.find(',', start);
            if (comma == std::string::npos)
                comma = exceptionText.size();
            if (comma > start)
                exceptions.push_back(exceptionText.substr(start, comma - start));
            start = comma + 1;
        }
        VisibleGroup& group = found->second;
        group.mVisible = visible;
        for (QstFieldLayer* layer : group.mLayers) {
            const bool excepted =
                std::find(exceptions.begin(), exceptions.end(), layer->mLayer->mData->GetName()) != exceptions.end();
            // Applied immediately, then given a tiny update so the layer shows the loaded state at
            // once.
            layer->mLayer->SetGroupVisible(excepted ? !visible : visible, true);
            layer->mLayer->Update(0.001f);
        }
    }
    if (element->mElement->Attribute("CloseHidden"))
        DisableClose();
    // False when any group was unknown, although every known group was still applied.
    return mCarriedGroups.empty();
}

void QstField::OnShow()
{
    if (mLayers.empty())
        return;
    for (QstFieldLayer* layer : mLayers)
        layer->Load();
    // Layers load on every show, but measuring and shifting happen once, since shifting again
    // would move the layers twice.
    if (mBoundsComputed)
        return;
    mBoundsComputed = true;
    bool any = false;
    RectF bounds;
    for (QstFieldLayer* layer : mLayers) {
        if (layer->IgnoredForBounds())
            continue;
        RectF layerBounds;
        layer->GetBounds(layerBounds);
        bounds = any ? RectF::UnionWith(bounds, layerBounds) : layerBounds;
        any = true;
    }
    for (QstFieldLayer* layer : mLayers) {
        layer->mField = this;
        if (layer->mExtraDraw)
            layer->mExtraDraw->mField = this;
    }
    // With every layer ignored the field keeps its default bounds, as with no layers.
    if (!any)
        return;
    // Pads 20 on each side, 25 plus the top margin above and 25 plus the bottom margin below.
    // Layers at 100,200 300x150 with margins 30 and 40 give 80,145 341x271 after the +1.
    bounds.mX -= 20;
    bounds.mWidth += 40;
    bounds.mY -= 25 + mTopMargin;
    bounds.mHeight += 50 + mTopMargin + mBottomMargin;
    SetBounds(static_cast<int32_t>(bounds.mX), static_cast<int32_t>(bounds.mY),
              static_cast<int32_t>(bounds.mWidth) + 1, static_cast<int32_t>(bounds.mHeight) + 1);
    // Layers are shifted into the field's own coordinates.
    for (QstFieldLayer* layer : mLayers) {
        layer->mLayer->mX -= bounds.mX;
        layer->mLayer->mY -= bounds.mY;
    }
}

void QstField::OnHide()
{
    for (QstFieldLayer* layer : mLayers)
        layer->Unload();
}

void QstField::Update(float dt)
{
    bool settled = mOpenProgress == mOpenTarget;
    if (!settled) {
        // Moves kOpenStep per update whatever dt is, and snaps to the target once within a step.
        if (std::fabs(mOpenProgress - mOpenTarget) < kOpenStep) {
            mOpenProgress = mOpenTarget;
            settled = true;
        } else {
            mOpenProgress += mOpenProgress < mOpenTarget ? kOpenStep : -kOpenStep;
        }
    }
    // mClosed makes the closing work run once per close; OnOpen clears it.
    if (settled && mOpenTarget == 0 && !mClosed) {
        NotifyClosed();
        mClosed = true;
        // Walks a copy, because ForgetParticlesWidget changes the set being walked.
        for (ParticlesWidget* widget : std::vector<ParticlesWidget*>(GetParticlesWidgets().begin(),
                                                                     GetParticlesWidgets().end())) {
            ForgetParticlesWidget(widget);
            widget->ClearOwner();
            DismissWidgetOnce(widget, widget->mDismissed);
        }
    }
    for (QstFieldLayer* layer : mLayers)
        layer->Update(dt);
    for (FieldButton* button : mButtons)
        if (button)
            button->Update(dt);
    // Pointing at an exit shows that exit's label, not every exit's: another exit's label may stand
    // right over the door pointed at.
    std::string exitKey;
    const QstItemState* pointedExit = mExitLabelsEnabled && mHoveredLayer ? mHoveredLayer->GetExitState(exitKey) : nullptr;
    for (auto it = mExitLabels.begin(); it != mExitLabels.end();) {
        ExitLabel& label = it->second;
        // A label shows while it is hovered itself or while its state is the exit under the
        // pointer.
        const bool shown = label.mHovered || (pointedExit && label.mState == pointedExit);
        const float visibleTarget = label.mPresent && shown ? 1.0f : 0.0f;
        // Both move 3*dt per update, so at dt 0.02 a full fade takes about 17 updates.
        StepTowards(label.mPulse, 3 * dt, label.mHovered ? 1.0f : 0.0f);
        StepTowards(label.mVisibility, 3 * dt, visibleTarget);
        // A label fully faded with target 0 is dropped; SyncExitLabels makes it again while its
        // exit still exists.
        if (visibleTarget == 0 && label.mVisibility == 0)
            it = mExitLabels.erase(it);
        else
            ++it;
    }
    SyncExitLabels();
}

void QstField::ReloadExitLabelTexts()
{
    for (QstFieldLayer* layer : mLayers) {
        std::string key;
        QstItemState* state = layer->GetExitState(key);
        auto found = state ? mExitLabels.find(state) : mExitLabels.end();
        if (found != mExitLabels.end())
            found->second.mText = (*Lang::Instance())("Scenes", key);
    }
}

void QstField::SyncExitLabels()
{
    // Keyed by state: two layers with the same exit state give one label with the first key found.
    std::map<QstItemState*, std::string> exits;
    for (QstFieldLayer* layer : mLayers) {
        std::string key;
        if (QstItemState* state = layer->GetExitState(key))
            exits.emplace(state, key);
    }
    // All labels are marked absent first, so those whose exit has gone fade out in Update instead
    // of vanishing.
    for (auto& [state, label] : mExitLabels)
        label.mPresent = false;
    for (auto& [state, key] : exits) {
        auto found = mExitLabels.find(state);
        if (found != mExitLabels.end()) {
            found->second.mPresent = true;
            continue;
        }
        ExitLabel label;
        label.mState = state;
        label.mPresent = true;
        // Texts come from the language table's "Scenes" section; ReloadExitLabelTexts refreshes
        // them after a reload.
        label.mText = (*Lang::Instance())("Scenes", key);
        mExitLabels.emplace(state, label);
    }
}

void QstField::OnOpen()
{
    // Opening does not lift a close lock loaded from the profile or set by a script.
    if (mCloseDisabled)
        mClosable = false;
    mOpenTarget = 1.0f;
    mClosed = false;
    if (mButtons[0])
        mButtons[0]->SetVisible(mClosable, true);
    if (mButtons[1])
        mButtons[1]->SetVisible(mSkipShown, true);
    // A backdrop click closes the field only while it is closable.
    if (mBackdrop) {
        if (mClosable)
            mBackdrop->mCloseCallback.Bind(this, &QstField::Close);
        else
            mBackdrop->mCloseCallback.Clear();
    }
}

void QstField::OnClose() {}

void QstField::Close()
{
    // Only the target drops here; the field leaves the scene once Update sees it settle at 0.
    mOpenTarget = 0;
    if (mScene) {
        mScene->UpdateDisabledFields();
        mScene->OnFieldClosing(this);
    }
    // The backdrop fades and removes itself once hidden; the pointer is dropped so a second Close
    // does not touch it.
    if (mBackdrop) {
        mBackdrop->mTargetFraction = 0;
        mBackdrop->mRemoveWhenHidden = true;
        mBackdrop->mCloseCallback.Clear();
        mBackdrop = nullptr;
    }
}

void QstField::DisableClose()
{
    // The lock holds: OnOpen keeps mClosable false while it is set, and SaveState writes it to the
    // profile.
    mCloseDisabled = true;
    mClosable = false;
    if (mBackdrop)
        mBackdrop->mCloseCallback.Clear();
    if (mButtons[0])
        mButtons[0]->SetVisible(false, false);
}

void QstField::SetGroupVisible(const std::string& groupName, bool visible, bool immediately)
{
    auto found = mVisibleGroups.find(groupName);
    if (found == mVisibleGroups.end())
        return;
    found->second.mVisible = visible;
    for (QstFieldLayer* layer : found->second.mLayers)
        layer->mLayer->SetGroupVisible(visible, immediately);
}

Color QstField::GetAppearColor()
{
    const Color sceneColor = mScene ? mScene->mColor : Color::White;
    // The scene's colour tinted by the pop-in colour of the open progress.
    return Color::Modulate(sceneColor, PopInColor(mOpenProgress));
}

void QstField::NotifyClosed()
{
    if (mScene) {
        mScene->OnFieldClosed(this);
        // Removed only when the scene is its direct parent.
        if (mParent == mScene)
            mScene->RemoveChild(this);
    }
}

bool QstField::FilterItemHover(int32_t, int32_t, QstFieldLayer*, int32_t&)
{
    // Default minigame hooks: no hover filter, no click handling and every pool pick allowed,
    // unless a subclass overrides them.
    return false;
}

bool QstField::OnFieldClick(int32_t, int32_t, QstFieldLayer*)
{
    return false;
}

bool QstField::AllowPoolPick(QstItem*, QstItemState*)
{
    return true;
}

bool QstField::UseItemAt(int32_t, int32_t, const std::string&, const std::string&, std::string& targetItem,
                         std::string& targetState)
{
    // Use targets come only from the hovered layer.
    return mHoveredLayer && mHoveredLayer->GetUseTarget(targetItem, targetState);
}

bool QstField::IsClickAllowed(int32_t, int32_t)
{
    return true;
}

bool QstField::IsHintExcluded()
{
    return false;
}

void QstField::OnContentMouseMove(int32_t, int32_t) {}

void QstField::OnContentMouseDown(int32_t, int32_t, int32_t, int32_t) {}

void QstField::OnFieldMouseLeave() {}

void QstField::OnKeyDown(int32_t key)
{
    // 27 is the Escape key code; it does nothing while the field is not closable.
    if (key == 27 && mClosable)
        Close();
}

void QstField::OnButtonReleased(int32_t id, int32_t)
{
    if (id == kCloseButtonId)
        Close();
}

void QstField::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    // Each resize centres the buttons again.
    PlaceButtons();
}

void QstField::PlaceButtons()
{
    for (FieldButton* button : mButtons) {
        if (!button)
            continue;
        button->mX = static_cast<int32_t>(mWidth * 0.5f - 0.5f * button->mWidth);
        // Close sits on the bottom edge and skip on the top, both centred; a field 400 wide and a
        // button 100 wide give x 150.
        button->mY = button == mButtons[0] ? mHeight - button->mHeight : 0;
    }
}

Rect QstField::GetContentRect() const
{
    // Undoes OnShow's padding: a 341x271 field with margins 30 and 40 gives 20,55 301x151.
    return Rect(20, mTopMargin + 25, mWidth - 40, mHeight - mBottomMargin - mTopMargin - 50);
}

Rect QstField::ContentOnDevice(const Graphics& g) const
{
    // Maps the content rectangle through the translation and the scale about its origin, then
    // rounds outward so no partly covered device pixel is lost; min and max keep it right under a
    // negative scale.
    const Rect content = GetContentRect();
    float x0 = g.mTransX + content.mX;
    float y0 = g.mTransY + content.mY;
    float x1 = x0 + content.mWidth;
    float y1 = y0 + content.mHeight;
    auto scaled = [](float v, float origin, float scale) { return origin + (v - origin) * scale; };
    x0 = scaled(x0, g.mScaleOrigX, g.mScaleX);
    x1 = scaled(x1, g.mScaleOrigX, g.mScaleX);
    y0 = scaled(y0, g.mScaleOrigY, g.mScaleY);
    y1 = scaled(y1, g.mScaleOrigY, g.mScaleY);
    const int32_t left = static_cast<int32_t>(std::floor(std::min(x0, x1)));
    const int32_t top = static_cast<int32_t>(std::floor(std::min(y0, y1)));
    const int32_t right = static_cast<int32_t>(std::ceil(std::max(x0, x1)));
    const int32_t bottom = static_cast<int32_t>(std::ceil(std::max(y0, y1)));
    return Rect(left, top, right - left, bottom - top);
}

} // namespace Pavo
