// The burner: numbered loose parts dropped onto an apparatus in their order. Each right part
// cross-fades the apparatus into its next stage over a second; a wrong part flies back home. The
// game is won when the last stage has faded in. It shows no skip button.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/minigames/SPart.h"
#include "src/game/minigames/TDrag.h"
#include "src/game/minigames/TDragListener.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Pavo {

class QstFieldGorelka : public QstFieldMinigame, public TDragListener<SPart>
{
public:
    using Part = TDrag<SPart>;
    // (picture, shadow).
    using Stage = std::pair<MinigameLayer*, MinigameLayer*>;

    // Owned (and the field's children), in number order.
    std::vector<Part*> mParts;
    std::vector<Stage> mStages;
    // "cur_ind".
    int32_t mCurrentStage = 0;
    // "cur_part": how far the current stage has faded in over the previous one.
    float mStageFade = 1.0f;
    // "is_win": the last stage was reached; the win waits for its fade.
    bool mWinPending = false;

    QstFieldGorelka(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);
    ~QstFieldGorelka() override;

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void OnShow() override;
    void Update(float dt) override;
    using QstField::Update;
    void Draw(Graphics& g) override;
    bool IsHintExcluded() override;
    bool SaveMinigame(QstXmlElement* element) override;
    bool LoadMinigame(QstXmlElement* element, bool& inProgress) override;

    void OnDragStart(Point grab, SPart* part) override;
    bool OnDrop(SPart* part) override;

    // The current stage's picture in field coordinates (empty without its image).
    Rect StageRect(int32_t stage) const;

private:
    // The stage in the close-up's colour `base` (which fades while it opens or closes).
    void DrawStage(Graphics& g, const Color& base, const Stage& stage, float alpha);
    // Gone from view and from the mouse: a placed part never catches a press meant for one behind.
    static void RetirePart(Part* part);
};

} // namespace Pavo
