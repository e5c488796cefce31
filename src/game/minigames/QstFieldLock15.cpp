/*
 * Runs a rotation puzzle on a 3 x 3 grid. mTiles is indexed by the place a tile stands on, and
 * each tile's mHome is the place it belongs to. Turn rotates four tile records along a block's
 * cycle and sets each tile's from and to positions. Update then interpolates tiles and keyed knobs
 * by mAnimT, commits the move when the turn completes, and calls Win once every tile is home. Keys
 * enter knobs through UseItemAt, and clicks turn blocks only after all four keys are in and no
 * turn is running. The profile keeps the angle of each keyed knob and the home of every place.
 */
#include "src/game/minigames/QstFieldLock15.h"

#include "src/game/minigames/SavedNumbers.h"
#include "src/game/minigames/ZoomedDraw.h"

#include "framework/base/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"
#include "src/Sounds.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace Pavo {

// Read as a row-major grid of places 0..8, block 0 {0, 1, 4, 3} is the top-left 2 x 2 block, and
// each knob index names its block.
const int32_t QstFieldLock15::kBlocks[kKnobs][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};

namespace {

std::string LockName(const char* format, int32_t n)
{
    // Longer results are cut to fit the buffer by snprintf.
    char text[32];
    std::snprintf(text, sizeof(text), format, n);
    return text;
}

// Nine numbers, each place's tile home, using every home once.
bool IsPermutationOfPlaces(const std::vector<int32_t>& homes)
{
    if (homes.size() != QstFieldLock15::kPlaces)
        return false;
    // For example, {1, 0, 2, 3, 4, 5, 6, 7, 8} passes, while a repeated 4 or a 9 anywhere fails.
    bool seen[QstFieldLock15::kPlaces] = {};
    for (int32_t home : homes) {
        if (home < 0 || home >= QstFieldLock15::kPlaces || seen[home])
            return false;
        seen[home] = true;
    }
    return true;
}

} // namespace

QstFieldLock15::QstFieldLock15(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName)
{
}

bool QstFieldLock15::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    // Until all four keys are in.
    mSkipShown = false;

    mBackClear = RequireLayer(element, layerSet, "back_clear");
    mBackReady = RequireLayer(element, layerSet, "back_redy");
    bool found = mBackClear && mBackReady;
    for (int32_t i = 0; i < kPlaces; ++i) {
        // Layers 01..09 become places 0..8, and each tile starts on its home place.
        mPlaces[i] = RequireLayer(element, layerSet, LockName("%02d", i + 1));
        mTiles[i] = Tile{};
        mTiles[i].mPart = mPlaces[i];
        mTiles[i].mHome = i;
        found = found && mPlaces[i];
    }
    for (int32_t n = 1; n <= kKnobs; ++n) {
        Knob& knob = mKnobs[n - 1];
        knob = Knob{};
        const std::string folder = LockName("zamok_%02d/", n);
        // Knob n uses zamok_0n/round_0n and zamok_0n/key_0n.
        knob.mRound = RequireLayer(element, layerSet, folder + LockName("round_%02d", n));
        knob.mKey = RequireLayer(element, layerSet, folder + LockName("key_%02d", n));
        found = found && knob.mRound && knob.mKey;
    }
    if (!found)
        return CompleteInit(false, layerSet);
    for (int32_t m = 1; m <= kKnobs; ++m) {
        const std::string name = LockName("key%d", m);
        // Attributes key1..key4 name the accepted items; a missing one makes the lock unplayable.
        if (!element->ReadString(name.c_str(), mKeyNames[m - 1]))
            return CompleteInit(false, layerSet);
        // Held items are used by their full name; a bare name can never match.
        if (mKeyNames[m - 1].find(':') == std::string::npos)
            PLOG_ERROR("Lock \"%s\": key \"%s\" is no full item name (\"scene:item\") (%s)", mName.c_str(),
                       mKeyNames[m - 1].c_str(), element->Source().c_str());
    }
    // The scene's own use of field layers sees back_clear too; the lock draws it itself.
    QstImageLayerData* data = new QstImageLayerData(mBackClear->mDepth);
    data->SetNames(layerSet.mFolder, mBackClear->mLayerName);
    data->mForceLoad = true;
    QstImageLayer* layer = new QstImageLayer(data);
    // The scene-side layer takes back_clear's position from its record.
    layer->mX = mBackClear->mX;
    layer->mY = mBackClear->mY;
    mLayers.push_back(new QstFieldLayer(layer));
    layer->SetActive(false, true);
    // The lock starts shuffled as soon as it is built, before any profile is loaded over it.
    Shuffle();
    return CompleteInit(true, layerSet);
}

bool QstFieldLock15::AllKeysIn() const
{
    for (const Knob& knob : mKnobs)
        if (!knob.mKeyIn)
            return false;
    return true;
}

bool QstFieldLock15::IsSolved() const
{
    // Solved means every place holds the tile whose home it is.
    for (int32_t i = 0; i < kPlaces; ++i)
        if (mTiles[i].mHome != i)
            return false;
    return true;
}

void QstFieldLock15::MoveTile(int32_t place, bool snap)
{
    Tile& tile = mTiles[place];
    // The move starts from the previous target, which is the tile's resting place once the last
    // turn has been committed.
    tile.mFromX = tile.mToX;
    tile.mToX = mPlaces[place]->mX;
    tile.mFromY = tile.mToY;
    tile.mToY = mPlaces[place]->mY;
    if (snap) {
        tile.mFromX = tile.mX = tile.mToX;
        tile.mFromY = tile.mY = tile.mToY;
    }
}

void QstFieldLock15::Turn(int32_t block, bool clockwise)
{
    const int32_t* b = kBlocks[block];
    // Counterclockwise swaps the second and fourth entries, reversing the cycle. For block 0,
    // clockwise gives 0 to 1 to 4 to 3, and counterclockwise gives 0 to 3 to 4 to 1.
    const int32_t order[4] = {b[0], clockwise ? b[1] : b[3], b[2], clockwise ? b[3] : b[1]};
    // Each record moves one step along the order: first to second, ..., fourth to first.
    const Tile last = mTiles[order[3]];
    for (int32_t k = 3; k > 0; --k)
        mTiles[order[k]] = mTiles[order[k - 1]];
    mTiles[order[0]] = last;
    for (int32_t place : order)
        MoveTile(place, false);
    // mAnimT was reset to 0 when the previous turn was committed, so interpolation starts from the
    // beginning.
    mAnimating = true;
}

void QstFieldLock15::Shuffle()
{
    // Five 4-cycles make an odd permutation: the shuffled grid is never the solved one.
    for (int32_t i = 0; i < 5; ++i)
        Turn(static_cast<int32_t>(gMersenneRandom.Next() & 3), false);
    for (int32_t place = 0; place < kPlaces; ++place)
        MoveTile(place, true);
}

bool QstFieldLock15::UseItemAt(int32_t x, int32_t y, const std::string& heldItem, const std::string& heldState,
                               std::string& targetItem, std::string& targetState)
{
    if (mPlayable) {
        // Only a held item whose full name matches a listed key counts; the base UseItemAt runs in
        // every case.
        for (const std::string& keyName : mKeyNames) {
            if (keyName != heldItem)
                continue;
            // Any key fits any knob, every knob under the point.
            for (Knob& knob : mKnobs)
                if (IsOnLayer(knob.mRound, x, y))
                    knob.mKeyIn = true;
            if (AllKeysIn()) {
                mSkipShown = true;
                // Button 1 is the skip button, hidden until now.
                if (mButtons[1])
                    mButtons[1]->SetVisible(true, false);
            }
            break;
        }
    }
    return QstFieldMinigame::UseItemAt(x, y, heldItem, heldState, targetItem, targetState);
}

void QstFieldLock15::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    // A won lock keeps its picture: its knobs turn no more.
    if (mPlayable && !mWon && AllKeysIn() && !mAnimating && (button == 0 || button == 1)) {
        for (int32_t i = 0; i < kKnobs; ++i) {
            Knob& knob = mKnobs[i];
            if (!knob.mKeyIn || !IsOnLayer(knob.mRound, x, y))
                continue;
            const bool clockwise = button == 0;
            // Each knob has its own sound, key_01..key_04.
            PlaySoundEffect(LockName("key_%02d", i + 1));
            Turn(i, clockwise);
            // Each click sets the target half a turn from the start angle, so angles accumulate:
            // two clockwise clicks from 0 end at -2 pi.
            knob.mTargetAngle = clockwise ? knob.mStartAngle - PI_F : knob.mStartAngle + PI_F;
            break;
        }
    }
    QstFieldMinigame::OnMouseButtonDown(x, y, button, clicks);
}

void QstFieldLock15::Update(float dt)
{
    QstFieldMinigame::Update(dt);
    if (!mPlayable)
        return;
    // The ready overlay fades out once all keys are in and back in if that stops being true.
    StepTowards(mReadyAlpha, dt, AllKeysIn() ? 0.0f : 1.0f);
    if (!mAnimating)
        return;
    if (StepTowards(mAnimT, dt, 1.0f))
        mAnimating = false;
    for (Tile& tile : mTiles) {
        // The motion is linear: at mAnimT 0.5 a tile is halfway between its places. Knobs that
        // were not clicked have equal start and target angles, so they stay still.
        tile.mX = tile.mFromX + (tile.mToX - tile.mFromX) * mAnimT;
        tile.mY = tile.mFromY + (tile.mToY - tile.mFromY) * mAnimT;
    }
    for (Knob& knob : mKnobs)
        if (knob.mKeyIn)
            knob.mAngle = knob.mStartAngle + (knob.mTargetAngle - knob.mStartAngle) * mAnimT;
    if (mAnimating)
        return;
    // Commit the finished turn, so the next turn starts from where this one ended.
    mAnimT = 0;
    for (Tile& tile : mTiles) {
        tile.mFromX = tile.mToX;
        tile.mFromY = tile.mToY;
    }
    for (Knob& knob : mKnobs)
        if (knob.mKeyIn)
            knob.mStartAngle = knob.mTargetAngle;
    // The solved check runs only when a turn has just finished.
    if (IsSolved()) {
        PlaySoundEffect("open_door");
        Win();
        mAnimT = 0;
        mAnimating = false;
        // The solved picture stays whole while the lock opens: shuffled at once, it would only ever
        // have been seen mid-turn, its tiles apart and the turning knob cut by the blit.
    }
}

void QstFieldLock15::Draw(Graphics& g)
{
    // Without its layers the lock draws only as a plain field.
    if (!mPlayable) {
        QstFieldMinigame::Draw(g);
        return;
    }
    ApplyOpenTransform(g);
    // The scene's colour tints everything drawn below.
    g.mColor = Color::Modulate(mScene ? mScene->mColor : Color::White, g.mColor);
    if (mBackClear->mImage)
        g.DrawImageAt(mBackClear->mImage, LayerDrawX(*mBackClear), LayerDrawY(*mBackClear));
    for (const Tile& tile : mTiles)
        if (tile.mPart->mImage)
            g.DrawImageAt(tile.mPart->mImage, static_cast<int32_t>(tile.mX - static_cast<float>(mX)),
                          static_cast<int32_t>(tile.mY - static_cast<float>(mY)));
    if (mReadyAlpha > 0 && mBackReady->mImage) {
        g.SaveState();
        g.ModulateColor(Color::WithAlpha(Color::White, mReadyAlpha));
        g.DrawImageAt(mBackReady->mImage, LayerDrawX(*mBackReady), LayerDrawY(*mBackReady));
        g.RestoreState();
    }
    // The field's own layers lie over the tiles.
    QstFieldMinigame::Draw(g);
    // Only knobs with a key are drawn, rotated about their centre rounded down to whole pixels: a
    // 61-pixel-wide image turns about x = 30.
    for (const Knob& knob : mKnobs) {
        if (!knob.mKeyIn)
            continue;
        for (const MinigameLayer* layer : {knob.mRound, knob.mKey}) {
            Image* image = layer->mImage;
            if (!image)
                continue;
            DrawImageRotatedInZoom(
                g, image, static_cast<float>(LayerDrawX(*layer)), static_cast<float>(LayerDrawY(*layer)),
                static_cast<float>(static_cast<int32_t>(image->mWidth * 0.5f)),
                static_cast<float>(static_cast<int32_t>(image->mHeight * 0.5f)), nullptr, knob.mAngle);
        }
    }
}

bool QstFieldLock15::SaveMinigame(QstXmlElement* element)
{
    if (!QstFieldMinigame::SaveMinigame(element))
        return false;
    for (int32_t i = 0; i < kKnobs; ++i)
        if (mKnobs[i].mKeyIn)
            element->SetFloatAttribute(LockName("lock%d", i).c_str(), mKnobs[i].mTargetAngle);
    std::string parts;
    for (int32_t place = 0; place < kPlaces; ++place) {
        if (place)
            parts += ',';
        // The homes are written in place order, comma-separated; a solved grid saves
        // "0,1,2,3,4,5,6,7,8".
        parts += std::to_string(mTiles[place].mHome);
    }
    element->SetStringAttribute("parts", parts);
    return true;
}

bool QstFieldLock15::LoadMinigame(QstXmlElement* element, bool& inProgress)
{
    if (!QstFieldMinigame::LoadMinigame(element, inProgress))
        return false;
    if (!mPlayable)
        return true;
    bool anyLock = false;
    for (int32_t i = 0; i < kKnobs; ++i)
        anyLock = anyLock || element->HasAttribute(LockName("lock%d", i).c_str());
    // With no lock attribute, nothing was keyed: the shuffle from init stands, and inProgress is
    // left as it is.
    if (!anyLock)
        return true;
    inProgress = true;
    for (int32_t i = 0; i < kKnobs; ++i) {
        const std::string name = LockName("lock%d", i);
        if (!element->HasAttribute(name.c_str()))
            continue;
        Knob& knob = mKnobs[i];
        knob.mKeyIn = true;
        knob.mAngle = knob.mStartAngle = knob.mTargetAngle = FiniteOrZero(element->GetFloat(name.c_str(), 0));
    }
    const std::string parts = element->GetString("parts", "");
    if (!parts.empty()) {
        std::vector<int32_t> homes;
        ParseIntList(parts, homes);
        if (IsPermutationOfPlaces(homes)) {
            for (int32_t place = 0; place < kPlaces; ++place) {
                // Each tile's picture is taken again from its home place, because the record
                // carries the picture with it.
                mTiles[place].mHome = homes[place];
                mTiles[place].mPart = mPlaces[homes[place]];
            }
            for (int32_t place = 0; place < kPlaces; ++place)
                MoveTile(place, true);
        } else {
            PLOG_ERROR(
                "Lock \"%s\": saved tiles \"%s\" are not the nine places; the tiles stay shuffled (%s)",
                mName.c_str(), parts.c_str(), element->Source().c_str());
        }
    }
    // A fully keyed lock shows the skip button at once, and its ready overlay is hidden without a
    // fade.
    if (AllKeysIn()) {
        mSkipShown = true;
        mReadyAlpha = 0;
    }
    return true;
}

} // namespace Pavo
