/*
 * Runs a drag-and-drop assembly game: numbered parts are dropped onto an apparatus picture, one
 * per stage. InitFromXML builds each part as a draggable child owned by the field and shifts the
 * stage pictures into field coordinates. OnShow then fits the parts to their images, which the
 * base OnShow has just loaded. OnDrop judges each drop against the current stage, restarts the
 * cross-fade and may set a pending win. Update advances the fade and calls Win once it completes.
 * SaveMinigame and LoadMinigame keep the stage, fade and pending win in the profile, and loading
 * retires every part already placed.
 */
#include "src/game/minigames/QstFieldGorelka.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"
#include "src/Sounds.h"
#include "src/game/minigames/SavedNumbers.h"
#include "src/game/quest/QstXmlElement.h"

#include <cmath>
#include <cstdlib>

namespace Pavo {

QstFieldGorelka::QstFieldGorelka(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName)
{
    // Overrides the base constructor's default, which shows the skip button.
    mSkipShown = false;
}

QstFieldGorelka::~QstFieldGorelka()
{
    // Each part is detached from its parent before it is deleted, so the parent keeps no pointer
    // to a freed child.
    for (Part* part : mParts) {
        if (part->mParent)
            part->mParent->RemoveChild(part);
        delete part;
    }
    mParts.clear();
}

bool QstFieldGorelka::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    mCurrentStage = 0;
    mStageFade = 1.0f;
    // The field is laid out at its first show only: its position here is still the default, and
    // the game's layers are placed relative to the content corner of a field at that position.
    const int32_t originX = mX - 20;
    const int32_t originY = mY - mTopMargin - 25;

    struct PartLayers
    {
        MinigameLayer* mMain;
        MinigameLayer* mShadow;
        MinigameLayer* mHit;
    };
    std::vector<PartLayers> parts;
    bool found = true;
    // Only part_01 is required and reported when missing; later numbers are optional, and the loop
    // stops at the first missing one. With part_01 to part_04 present and part_05 absent, four
    // parts are built.
    for (int32_t n = 1;; ++n) {
        MinigameLayer* main = n == 1 ? RequireLayer(element, layerSet, "parts/part_01")
                                     : GetLayer(layerSet, FormatString("parts/part_%02d", n));
        if (!main) {
            // A missing part_01 makes the game unplayable; a gap after it only ends the list.
            found = found && n > 1;
            break;
        }
        MinigameLayer* shadow = RequireLayer(element, layerSet, FormatString("parts/_part_%02d_sh", n));
        // The alpha hit layer is optional and may be null.
        MinigameLayer* hit = GetLayer(layerSet, FormatString("parts/part_%02d_alfa", n));
        found = found && shadow;
        parts.push_back({main, shadow, hit});
    }
    std::vector<Stage> stages;
    // Stage pictures have no required minimum here; the size check below enforces their count.
    for (int32_t n = 1;; ++n) {
        MinigameLayer* picture = GetLayer(layerSet, FormatString("gorelka/st_%02d", n));
        if (!picture)
            break;
        MinigameLayer* shadow = RequireLayer(element, layerSet, FormatString("gorelka/_st_%02d_sh", n));
        found = found && shadow;
        stages.push_back({picture, shadow});
    }
    if (!found)
        return CompleteInit(false, layerSet);
    // Fewer parts leave the game unwinnable; extra ones could never be placed.
    if (stages.size() != parts.size() + 1) {
        element->ReportError("gorelka needs one stage more than parts");
        return CompleteInit(false, layerSet);
    }

    for (size_t i = 0; i < parts.size(); ++i) {
        Part* part = new Part(this);
        // Parts are numbered from 1, which is what OnDrop's test against the current stage plus
        // one expects.
        part->InitFromLayers(static_cast<int32_t>(i) + 1, parts[i].mMain, parts[i].mShadow, parts[i].mHit,
                             originX, originY);
        AddChild(part);
        mParts.push_back(part);
    }
    for (const Stage& stage : stages) {
        for (MinigameLayer* layer : {stage.first, stage.second}) {
            // Stage layers get the same origin shift, so StageRect and DrawStage can use their
            // positions directly.
            layer->mX -= static_cast<float>(originX);
            layer->mY -= static_cast<float>(originY);
        }
        mStages.push_back(stage);
    }
    return CompleteInit(true, layerSet);
}

void QstFieldGorelka::OnShow()
{
    QstFieldMinigame::OnShow();
    for (Part* part : mParts)
        part->FitToImages();
}

void QstFieldGorelka::Update(float dt)
{
    QstField::Update(dt);
    if (!mPlayable)
        return;
    for (Part* part : mParts)
        part->Update(dt);
    // The win is held back until the last stage has fully faded in; a fade still running returns
    // here without winning.
    if (StepTowards(mStageFade, dt, 1.0f) && mWinPending) {
        mWinPending = false;
        Win();
    }
}

void QstFieldGorelka::DrawStage(Graphics& g, const Color& base, const Stage& stage, float alpha)
{
    // The stage alpha is folded into the close-up's colour, so both fades combine.
    g.mColor = Color::Modulate(base, Color::WithAlpha(Color::White, alpha));
    // The shadow is drawn first and the picture over it.
    for (const MinigameLayer* layer : {stage.second, stage.first})
        if (layer->mImage)
            g.DrawImageAt(layer->mImage, static_cast<int32_t>(layer->mX), static_cast<int32_t>(layer->mY));
}

void QstFieldGorelka::Draw(Graphics& g)
{
    QstField::Draw(g);
    if (!mPlayable)
        return;
    g.SaveState();
    g.mColorizeImages = true;
    const Color base = g.mColor;
    // Cross-fade: at a fade of 0.25 the current stage draws at 0.25 and the previous one at 0.75.
    // At 1 only the current stage draws, and at 0 only the previous one.
    if (mStageFade != 0)
        DrawStage(g, base, mStages[static_cast<size_t>(mCurrentStage)], mStageFade);
    if (mCurrentStage > 0 && mStageFade != 1)
        DrawStage(g, base, mStages[static_cast<size_t>(mCurrentStage) - 1], 1.0f - mStageFade);
    g.mColorizeImages = false;
    g.RestoreState();
}

bool QstFieldGorelka::IsHintExcluded()
{
    // Unlike the base, which excludes hints, this game allows them.
    return false;
}

Rect QstFieldGorelka::StageRect(int32_t stage) const
{
    const MinigameLayer* picture = mStages[static_cast<size_t>(stage)].first;
    return Rect(static_cast<int32_t>(picture->mX), static_cast<int32_t>(picture->mY), picture->Width(),
                picture->Height());
}

void QstFieldGorelka::OnDragStart(Point, SPart*)
{
    PlaySoundEffect("take_item");
}

void QstFieldGorelka::RetirePart(Part* part)
{
    part->SetDragEnabled(false);
    part->mMouseVisible = false;
    part->mIsOver = false;
}

bool QstFieldGorelka::OnDrop(SPart* dropped)
{
    // An unplayable field accepts the drop and does nothing with it.
    if (!mPlayable)
        return true;
    // No part is judged while a stage is still fading in; it is sent home.
    if (mStageFade != 1.0f) {
        dropped->FlyHome();
        return true;
    }
    // A part fits only if it overlaps the current stage's picture and carries the next number: at
    // stage 0 only part 1 fits, at stage 2 only part 3.
    if (Rect::Overlaps(dropped->GetBounds(), StageRect(mCurrentStage)) && dropped->mNumber == mCurrentStage + 1) {
        // The fade restarts from the previous stage. With four stages, placing part 3 reaches
        // stage 3, the last one, and the win waits for its fade.
        mStageFade = 0;
        ++mCurrentStage;
        if (mCurrentStage == static_cast<int32_t>(mStages.size()) - 1)
            mWinPending = true;
        dropped->SetPlaced(false);
        RetirePart(static_cast<Part*>(dropped));
        PlaySoundEffect("right_item");
        return true;
    }
    PlaySoundEffect("wrong_item");
    dropped->FlyHome();
    return true;
}

bool QstFieldGorelka::SaveMinigame(QstXmlElement* element)
{
    if (!QstFieldMinigame::SaveMinigame(element))
        return false;
    element->SetIntAttribute("cur_ind", mCurrentStage);
    element->SetFloatAttribute("cur_part", mStageFade);
    element->SetBoolAttribute("is_win", mWinPending);
    return true;
}

bool QstFieldGorelka::LoadMinigame(QstXmlElement* element, bool& inProgress)
{
    if (!QstFieldMinigame::LoadMinigame(element, inProgress))
        return false;
    // Without cur_ind the game keeps its initial state, and loading still succeeds.
    const char* indexText = element->GetAttributeText("cur_ind", false);
    if (!indexText)
        return true;
    const int32_t last = static_cast<int32_t>(mStages.size()) - 1;
    int32_t index = 0;
    // A valid index lies in 0..last, where last is the stage count minus one.
    if (!ParseSavedInt(indexText, index) || index < 0 || index > last) {
        PLOG_ERROR(
            "Gorelka \"%s\": saved cur_ind \"%s\" is no stage; the game starts from its first stage (%s)",
            mName.c_str(), indexText, element->Source().c_str());
        return true;
    }
    mCurrentStage = index;
    // The fade must consume the whole text and be a finite number in [0, 1]; anything else is
    // logged and taken as fully faded in.
    if (const char* fadeText = element->GetAttributeText("cur_part", false)) {
        char* end = nullptr;
        const float fade = std::strtof(fadeText, &end);
        if (end == fadeText || *end != '\0' || !std::isfinite(fade) || fade < 0.0f || fade > 1.0f) {
            PLOG_ERROR("Gorelka \"%s\": saved cur_part \"%s\" is no fade; taken as 1 (%s)", mName.c_str(),
                       fadeText, element->Source().c_str());
            mStageFade = 1.0f;
        } else {
            mStageFade = fade;
        }
    }
    // A missing is_win keeps the current flag.
    bool winPending = mWinPending;
    if (const char* winText = element->GetAttributeText("is_win", false))
        winPending = std::string(winText) == "1";
    // The win belongs to the last stage and to it only. A last stage whose fade has ended without a
    // pending win was won already (a won game reopened saves so); one still fading has its win
    // to come whatever the flag says, or the game could never end.
    const bool pending = index == last && (winPending || mStageFade != 1.0f);
    if (winPending != pending)
        PLOG_ERROR("Gorelka \"%s\": saved is_win \"%d\" at stage %d of %d; taken as %d (%s)", mName.c_str(),
                   winPending ? 1 : 0, index, last, pending ? 1 : 0, element->Source().c_str());
    mWinPending = pending;
    // At saved stage 2, parts 1 and 2 (indexes 0 and 1) are marked placed and retired; the rest
    // stay draggable.
    for (int32_t i = 0; i < static_cast<int32_t>(mParts.size()); ++i) {
        Part* part = mParts[static_cast<size_t>(i)];
        if (i < index) {
            part->SetPlaced(true);
            RetirePart(part);
        }
    }
    inProgress = true;
    return true;
}

} // namespace Pavo
