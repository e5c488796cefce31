/*
 * Provides the shared base for minigame fields. GetLayer and RequireLayer copy named records from
 * the layer set into mLayerRecords, and CompleteInit sets mPlayable from whether they were all
 * found. Record images are loaded on show and freed on hide. Profile saving and loading add the
 * skip timer and tutor flag and hand the rest to each game's SaveMinigame and LoadMinigame. A win
 * is marked once by MarkWon, and the OnWin action group runs through a deferred actor whose link
 * to the field is cut from whichever side goes first.
 */
#include "src/game/minigames/QstFieldMinigame.h"

#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutorDialog.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionData.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include "framework/app/PavoAppBase.h"
#include "framework/images/Image.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/DelayActor.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pavo {

// The win's deferred hand-over. It tells its field when it goes, so a field destroyed before the
// sweep can cut the link and the actor then runs nothing.
class MinigameDelayActor : public DelayActor
{
public:
    explicit MinigameDelayActor(QstFieldMinigame* field) : DelayActor(field), mField(field) {}
    ~MinigameDelayActor() override
    {
        // Runs before the base destructor starts the win actions.
        if (mField && mField->mPendingActor == this)
            mField->mPendingActor = nullptr;
    }
    QstFieldMinigame* mField;
};

int32_t MinigameLayer::Width() const
{
    return mImage ? mImage->mWidth : 0;
}

int32_t MinigameLayer::Height() const
{
    return mImage ? mImage->mHeight : 0;
}

QstFieldMinigame::QstFieldMinigame(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstField(scene, layerSet), mTypeName(typeName)
{
    mSkipShown = true;
}

QstFieldMinigame::~QstFieldMinigame()
{
    // Both links are cut, the actor's mMinigame and mField, so a pending actor that outlives the
    // field reaches nothing.
    if (mPendingActor) {
        auto* actor = static_cast<MinigameDelayActor*>(mPendingActor);
        actor->mMinigame = nullptr;
        actor->mField = nullptr;
        mPendingActor = nullptr;
    }
    // Each record owns its image.
    for (MinigameLayer& layer : mLayerRecords) {
        delete layer.mImage;
        layer.mImage = nullptr;
    }
}

bool QstFieldMinigame::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    const bool result = QstField::InitFromXML(element, layerSet);
    if (TiXmlElement* e = element->mElement->FirstChildElement("OnWin")) {
        QstXmlElement child(e, *element);
        // The OnWin group is named after the field and given to the scene's action data. Without a
        // scene it is deleted, though its name is still kept; RunOnWinActions then does nothing
        // because it checks for a scene.
        QstActionsGroupData* group = QstActionsGroupData::CreateFromXML(&child, mName + "_OnWin");
        mOnWinGroupName = group->mName;
        if (mScene)
            group->Visit(QstActionVisitor(mScene, &QstScene::AddActionData));
        else
            DeleteActionTree(group);
    } else {
        // Without OnWin the group name stays empty, so a win runs no actions.
        element->ReportError("Tag \"OnWin\" not found");
    }
    const float iniDelay = GameIniGetFloat("Game", "MinigameSkipTime", kDefaultSkipTime);
    // The element's skip_time overrides the ini value, which itself falls back to
    // kDefaultSkipTime.
    const float delay = element->GetFloat("skip_time", iniDelay);
    if (FieldButton* skip = mButtons[1]) {
        skip->mReady = 0;
        skip->mLockDuration = delay;
    }
    return result;
}

void QstFieldMinigame::SaveState(QstXmlElement* element)
{
    QstField::SaveState(element);
    // A won game has mInProgress false, so it saves no minigame state.
    if (mInProgress && mPlayable)
        SaveMinigame(element);
}

bool QstFieldMinigame::LoadState(QstXmlElement* element)
{
    const bool loaded = QstField::LoadState(element);
    if (!mPlayable || !element->mElement)
        return loaded;
    // mInProgress is passed by reference so each game can mark the load as in progress.
    const bool game = LoadMinigame(element, mInProgress);
    return loaded && game;
}

bool QstFieldMinigame::SaveMinigame(QstXmlElement* element)
{
    char text[64];
    // The elapsed lock time is saved with %g; a field without a skip button saves 0.
    std::snprintf(text, sizeof text, "%g", mButtons[1] ? static_cast<double>(mButtons[1]->mLockElapsed) : 0.0);
    element->SetStringAttribute("skip_time", text);
    element->SetBoolAttribute("tutor", mTutorSeen);
    return true;
}

bool QstFieldMinigame::LoadMinigame(QstXmlElement* element, bool&)
{
    if (FieldButton* skip = mButtons[1]) {
        // Profile text: anything but a finite number counts as no time, and no more than the
        // delay can have elapsed.
        float elapsed = element->GetFloat("skip_time", 0.0f);
        if (!std::isfinite(elapsed))
            elapsed = 0;
        // With a 30-second delay, a saved 45 becomes 30 and -5 becomes 0. The max with 0 keeps the
        // clamp's bounds ordered if the duration is negative.
        elapsed = std::clamp(elapsed, 0.0f, std::max(skip->mLockDuration, 0.0f));
        skip->SetElapsed(elapsed);
    }
    if (const char* tutor = element->GetAttributeText("tutor", false))
        mTutorSeen = std::string(tutor) == "1";
    return true;
}

void QstFieldMinigame::OnShow()
{
    QstField::OnShow();
    for (MinigameLayer& layer : mLayerRecords) {
        // Any earlier image is freed first, so showing twice does not leak; without an app, images
        // stay null.
        delete layer.mImage;
        layer.mImage = gAppBase ? gAppBase->GetImage(layer.mImagePath, true) : nullptr;
    }
}

void QstFieldMinigame::OnHide()
{
    QstField::OnHide();
    for (MinigameLayer& layer : mLayerRecords) {
        delete layer.mImage;
        layer.mImage = nullptr;
    }
}

void QstFieldMinigame::OnOpen()
{
    if (!mPlayable) {
        // An unplayable field opens as a plain field with its skip button off.
        mSkipShown = false;
        QstField::OnOpen();
        return;
    }
    QstField::OnOpen();
    mInProgress = true;
    mTutorSeen = true;
    // The tutorial appears on every open while mHasTutorial holds.
    if (mHasTutorial)
        ShowTutorial();
}

void QstFieldMinigame::ShowTutorial()
{
    if (!mScene)
        return;
    auto* backdrop = new DarkBack();
    auto* dialog = new QstTutorDialog(backdrop, mTypeName);
    // Closing the backdrop is routed to the dialog's close handler.
    backdrop->mCloseCallback.Bind(dialog, &QstTutorDialog::ClosePressed);
    mScene->AddChild(backdrop);
    mScene->AddChild(dialog);
}

bool QstFieldMinigame::IsHintExcluded()
{
    return true;
}

void QstFieldMinigame::OnButtonReleased(int32_t id, int32_t)
{
    // The skip button wins outright.
    if (id == kSkipButtonId)
        Win();
    else if (id == kCloseButtonId)
        Close();
}

bool QstFieldMinigame::MarkWon()
{
    // Returns false for a repeat win or an unplayable field, so Win runs its work once.
    if (mWon || !mPlayable)
        return false;
    mWon = true;
    mInProgress = false;
    // Also over a reopening: a won game has nothing left to skip.
    mSkipShown = false;
    if (FieldButton* skip = mButtons[1])
        skip->SetVisible(false, false);
    return true;
}

void QstFieldMinigame::Win()
{
    if (!MarkWon())
        return;
    auto* actor = new MinigameDelayActor(this);
    mPendingActor = actor;
    // The actor is deleted later by the app; without an app it is deleted at once, so the win
    // actions start immediately.
    if (gAppBase)
        gAppBase->DeleteWidgetLater(actor);
    else
        delete actor;
}

void QstFieldMinigame::RunOnWinActions()
{
    if (mOnWinGroupName.empty() || !mScene)
        return;
    mScene->DoCreateAction(nullptr, mOnWinGroupName, true, true);
}

MinigameLayer* QstFieldMinigame::GetLayer(SLoadLayerDataCont& layerSet, const std::string& name, bool withMask)
{
    // Masked lookups prefix mMask, so RequireLayer's names are relative to the field's layer
    // folder.
    const std::string fullName = withMask ? mMask + name : name;
    PsdLayerRecord* record = layerSet.FindLayer(fullName);
    if (!record)
        return nullptr;
    // A found record is marked used; a missing one returns null without any report.
    record->mUsed = true;
    MinigameLayer layer;
    layer.mImagePath = layerSet.mFolder + record->mName;
    layer.mLayerName = record->mName;
    layer.mX = record->mX;
    layer.mY = record->mY;
    layer.mDepth = record->mDepth;
    mLayerRecords.push_back(layer);
    return &mLayerRecords.back();
}

MinigameLayer* QstFieldMinigame::RequireLayer(QstXmlElement* element, SLoadLayerDataCont& layerSet,
                                              const std::string& name)
{
    MinigameLayer* layer = GetLayer(layerSet, name, true);
    // Only the first missing layer per field is reported, with its masked name; later ones are
    // silent.
    if (!layer && !mLayerMissingReported) {
        mLayerMissingReported = true;
        element->ReportError("Layer \"" + mMask + name + "\" not found");
    }
    return layer;
}

bool QstFieldMinigame::CompleteInit(bool layersFound, SLoadLayerDataCont& layerSet)
{
    mPlayable = layersFound;
    if (layersFound)
        return true;
    // On failure, records this field marked are unmarked again, unless another user holds them.
    for (const MinigameLayer& layer : mLayerRecords)
        if (PsdLayerRecord* record = layerSet.FindLayer(layer.mLayerName))
            if (record->mUsers.empty())
                record->mUsed = false;
    return false;
}

int32_t QstFieldMinigame::LayerDrawX(const MinigameLayer& layer) const
{
    // Layer positions become field-relative, truncated toward zero.
    return static_cast<int32_t>(layer.mX - static_cast<float>(mX));
}

int32_t QstFieldMinigame::LayerDrawY(const MinigameLayer& layer) const
{
    return static_cast<int32_t>(layer.mY - static_cast<float>(mY));
}

bool QstFieldMinigame::IsOnLayer(const MinigameLayer* layer, int32_t mouseX, int32_t mouseY) const
{
    if (!layer)
        return false;
    // Hit testing needs a pixel-backed image; any other image never hits.
    auto* image = dynamic_cast<MemoryImage*>(layer->mImage);
    if (!image || !image->GetPixels())
        return false;
    // Mouse (5, 7) on a field at (100, 50) over a layer at (90, 40) samples pixel (15, 17).
    const int32_t px = static_cast<int32_t>(static_cast<float>(mouseX) + static_cast<float>(mX) - layer->mX);
    const int32_t py = static_cast<int32_t>(static_cast<float>(mouseY) + static_cast<float>(mY) - layer->mY);
    // A hit needs an alpha above 10 in the pixel's top byte.
    return (image->GetPixelAt(px, py) >> 24) > 10;
}

} // namespace Pavo
