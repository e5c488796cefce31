// The lock15 field: nine picture tiles in a 3 x 3 grid and four knobs at the inner corners. Once a
// key from the inventory is in every knob, a left click on a knob turns its 2 x 2 block of tiles
// clockwise and a right click counterclockwise; the lock opens when every tile is home.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include <array>
#include <cstdint>
#include <string>

namespace Pavo {

class QstFieldLock15 : public QstFieldMinigame
{
public:
    static constexpr int32_t kPlaces = 9;
    static constexpr int32_t kKnobs = 4;
    // Each block's places in clockwise order from its top-left one; index = knob index.
    static const int32_t kBlocks[kKnobs][4];

    struct Tile
    {
        MinigameLayer* mPart = nullptr;
        float mX = 0;
        float mFromX = 0;
        float mToX = 0;
        float mY = 0;
        float mFromY = 0;
        float mToY = 0;
        // The place the tile belongs to.
        int32_t mHome = 0;
    };

    struct Knob
    {
        MinigameLayer* mRound = nullptr;
        MinigameLayer* mKey = nullptr;
        bool mKeyIn = false;
        float mAngle = 0;
        float mStartAngle = 0;
        float mTargetAngle = 0;
    };

    // Index: the place the tile stands on now.
    std::array<Tile, kPlaces> mTiles;
    std::array<MinigameLayer*, kPlaces> mPlaces{};
    std::array<Knob, kKnobs> mKnobs;
    // Full item names ("scene:item").
    std::array<std::string, kKnobs> mKeyNames;
    bool mAnimating = false;
    float mAnimT = 0;
    MinigameLayer* mBackClear = nullptr;
    MinigameLayer* mBackReady = nullptr;
    float mReadyAlpha = 1.0f;

    QstFieldLock15(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void Draw(Graphics& g) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void Update(float dt) override;
    using QstField::Update;
    bool UseItemAt(int32_t x, int32_t y, const std::string& heldItem, const std::string& heldState,
                   std::string& targetItem, std::string& targetState) override;
    bool SaveMinigame(QstXmlElement* element) override;
    bool LoadMinigame(QstXmlElement* element, bool& inProgress) override;

    bool AllKeysIn() const;
    bool IsSolved() const;
    // The block of the knob index one place round; the tiles start moving toward their new places.
    void Turn(int32_t block, bool clockwise);
    // Five counterclockwise turns of random blocks, then every tile at its place at once. The turn
    // stays pending, so clicks wait for a second.
    void Shuffle();
    // The tile at the place heads for that place (and is there at once when snapping).
    void MoveTile(int32_t place, bool snap);
};

} // namespace Pavo
