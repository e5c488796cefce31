// The music box: a note strip shows a melody of five notes, and the player sets one pin per melody
// position on a cylinder of seven note columns and five rows, then pulls the lever. The cylinder
// turns and plays the pins row by row; a missing or wrong pin sounds wrong and the cylinder turns
// back. Three melodies, drawn when the field is built, are played in turn; the third wins.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class TGameButton;

// One note shown on the strip.
struct MusicKey
{
    // Not owned: one of the field's note layers.
    MinigameLayer* mNote = nullptr;
    float mFlash = 0;
    bool mRight = true;
};

// One pin of the cylinder, at its centre in scene coordinates.
struct MusicPin
{
    int32_t mX = 0;
    int32_t mY = 0;
    bool mHovered = false;
    float mHoverGlow = 0;
    bool mSelected = false;
    // How far the pin is set, 0 to 1.
    float mPin = 0;
    float mFlash = 0;
    bool mRight = true;
};

class QstFieldMusicBox : public QstFieldMinigame
{
public:
    static constexpr int32_t kNotes = 7;
    static constexpr int32_t kPositions = 5;
    static constexpr int32_t kMelodies = 3;
    static constexpr int32_t kLeverId = 5433;

    using Melody = std::array<int32_t, kPositions>;
    using Strip = std::array<MusicKey, kPositions>;
    // Indexed by note, then melody position (0 is the lowest row).
    using Section = std::array<std::array<MusicPin, kPositions>, kNotes>;

    std::array<Melody, kMelodies> mMelodies{};
    // Note n's picture; for n < 5 also the horizontal slot of strip position n.
    std::array<MinigameLayer*, kNotes> mNotes{};
    // 0 shows the current melody, 1 the next one above it.
    std::array<Strip, 2> mStrips{};
    // 0 is the playable one; 1 stays empty and is drawn one window above it.
    std::array<Section, 2> mSections{};
    int32_t mStage = 0;
    // 0 to 5: the row about to play (5: the melody has played through).
    int32_t mPlayPosition = 0;
    float mPlayTime = 0;
    // The strip's turn to the next melody, 0 to 1.
    float mTurnProgress = 0;
    MinigameLayer* mCylinder = nullptr;
    MinigameLayer* mStrip = nullptr;
    float mStripTurns = 0;
    int32_t mFirstPinX = 0;
    int32_t mFirstPinY = 0;
    MinigameLayer* mColumnStepSource = nullptr;
    MinigameLayer* mRowStepSource = nullptr;
    int32_t mColumnStep = 0;
    int32_t mRowStep = 0;
    MinigameLayer* mPin = nullptr;
    MinigameLayer* mPinLight = nullptr;
    MinigameLayer* mLeverNormal = nullptr;
    MinigameLayer* mLeverOver = nullptr;
    // Owned; made on the first show.
    TGameButton* mLever = nullptr;
    // Drawn last, unclipped, in this order.
    std::vector<MinigameLayer*> mOverlays;
    MinigameLayer* mStripWindow = nullptr;
    MinigameLayer* mCylinderWindow = nullptr;
    bool mPlaying = false;
    bool mRewinding = false;
    bool mAdvancing = false;
    bool mLaidOut = false;

    QstFieldMusicBox(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);
    ~QstFieldMusicBox() override;

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void OnShow() override;
    void OnHide() override;
    void Update(float dt) override;
    using QstField::Update;
    void Draw(Graphics& g) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void OnButtonReleased(int32_t id, int32_t clicks) override;

    void GenerateMelodies();
    void SetStripNotes(int32_t strip, int32_t melody);
    // Once, on the first show (the pin picture's size is known then): the pin centres and the lever.
    void LayOut();
    void SetupLever();
    void StartPlayback();
    // Every pin of the playable section unset.
    void ClearPins();
    // How far the cylinder has turned, in pixels: one window height at the end of a melody.
    int32_t CylinderTurn() const;

private:
    void UpdatePlayback(float dt);
    void PlayRow();
    void DrawKeys(Graphics& g);
    void DrawPins(Graphics& g);
};

} // namespace Pavo
