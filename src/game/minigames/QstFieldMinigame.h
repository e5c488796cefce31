// The base of the popup fields that hold a minigame: the field's "OnWin" group run once after a
// win or skip, the skip button's delay, the tutorial shown on opening, the game's own state inside
// the field's saved state, and the painted layers a game draws itself.
#pragma once

#include "framework/widgets/WinActionsRunner.h"
#include "src/game/quest/QstField.h"

#include <cstdint>
#include <list>
#include <string>

namespace Pavo {

class DelayActor;
class Graphics;
class Image;

// One painted layer that a game draws and hit-tests itself, in scene coordinates.
struct MinigameLayer
{
    // The layer set's folder followed by the layer's name: what the image is loaded from.
    std::string mImagePath;
    // The full name, mask included.
    std::string mLayerName;
    // Top-left corner; games may move it.
    float mX = 0;
    float mY = 0;
    // Owned; loaded while the field is shown, null otherwise (or when the load failed).
    Image* mImage = nullptr;
    int32_t mDepth = 0;

    // 0 without an image.
    int32_t Width() const;
    int32_t Height() const;
};

class QstFieldMinigame : public QstField, public WinActionsRunner
{
public:
    static constexpr float kDefaultSkipTime = 120.0f;

    bool mInProgress = false;
    bool mTutorSeen = false;
    std::string mTypeName;
    bool mHasTutorial = true;
    std::string mOnWinGroupName;
    // Games keep pointers to the records: a list never moves them.
    std::list<MinigameLayer> mLayerRecords;
    bool mWon = false;
    // Set by a game once it found every layer it needs; until then the field stays a plain field
    // (no game input, tutorial, skip, saved game state or win).
    bool mPlayable = false;

    QstFieldMinigame(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);
    ~QstFieldMinigame() override;

    // The plain field's reading, then the OnWin group and the skip delay; games call it first and
    // return false when it does.
    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void SaveState(QstXmlElement* element) override;
    bool LoadState(QstXmlElement* element) override;
    void OnShow() override;
    void OnHide() override;
    void OnOpen() override;
    bool IsHintExcluded() override;
    void OnButtonReleased(int32_t id, int32_t clicks) override;

    // The game's state in the field's state element: the base writes "skip_time" and "tutor";
    // games add theirs after calling the base.
    virtual bool SaveMinigame(QstXmlElement* element);
    // A game sets inProgress when the element held its state.
    virtual bool LoadMinigame(QstXmlElement* element, bool& inProgress);

    // The record of the painted layer (mask + name when withMask); null when the set has none.
    // The layer is then the game's: the field does not also make a static layer of it.
    MinigameLayer* GetLayer(SLoadLayerDataCont& layerSet, const std::string& name, bool withMask = true);
    // As GetLayer, but a missing layer is reported ("Layer \"<full name>\" not found") the first
    // time in this field; games end their InitFromXML with false then.
    MinigameLayer* RequireLayer(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& name);
    // The end of a game's InitFromXML: with every layer found the game becomes playable (true);
    // else the layers it took go back to the field, which stays a plain field (false).
    bool CompleteInit(bool layersFound, SLoadLayerDataCont& layerSet);
    // Solved or skipped: the OnWin group starts after the current update, once per field.
    void Win();
    // The game is solved: won, no longer in progress, and its skip put away. False when it already
    // was won (or is no game): the caller then starts nothing. Games that run their OnWin group at
    // once go through it as Win does, so neither a skip nor the game itself runs the group again.
    bool MarkWon();
    void RunOnWinActions() override;
    void ShowTutorial();

    // ---- Coordinates (field-relative mouse, scene-relative layers) ----
    // Where the layer's top-left corner lands in the field's drawing coordinates (truncated).
    int32_t LayerDrawX(const MinigameLayer& layer) const;
    int32_t LayerDrawY(const MinigameLayer& layer) const;
    // The mouse is on the layer where its pixel has an alpha above 10; never without pixels.
    bool IsOnLayer(const MinigameLayer* layer, int32_t mouseX, int32_t mouseY) const;

protected:
    // Not owned: the actor handed to the deferred delete by Win, until it runs.
    DelayActor* mPendingActor = nullptr;
    bool mLayerMissingReported = false;

private:
    friend class MinigameDelayActor;
};

} // namespace Pavo
