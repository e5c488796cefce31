// The puzzle field: a picture cut into parts scattered over a tray. A part dropped close to a
// neighbour at the right relative place fuses with it; the first part lies in place from the
// start, and the puzzle is won when every part has joined it.
#pragma once

#include "src/game/minigames/ImgPart.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/minigames/TDrag.h"
#include "src/game/minigames/TDragListener.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Pavo {

class QstFieldPuzzle : public QstFieldMinigame, public TDragListener<ImgPart>
{
public:
    using Part = TDrag<ImgPart>;

    // The area loose parts are scattered over; never drawn.
    MinigameLayer* mTray = nullptr;
    // One per part, in number order.
    std::vector<MinigameLayer*> mPartLayers;
    // Owned (and the field's children). A part picked up moves to the end; a fused one is appended.
    std::list<Part*> mParts;
    // Snap distance in pixels.
    int32_t mRange = 30;
    int32_t mPartCount = 0;
    // A part's layer name to the names of its neighbours; one way only.
    std::map<std::string, std::vector<std::string>> mNeighbours;
    // The parts came from saved state: they are never scattered.
    bool mLoaded = false;
    // The first show turned the built parts' positions into field coordinates and scattered them.
    bool mScattered = false;

    QstFieldPuzzle(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);
    ~QstFieldPuzzle() override;

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void OnShow() override;
    bool SaveMinigame(QstXmlElement* element) override;
    bool LoadMinigame(QstXmlElement* element, bool& inProgress) override;

    void OnDragStart(Point grab, ImgPart* part) override;
    bool OnDrop(ImgPart* part) override;

    // Where the picture's origin lies if the part is at its true place.
    static Point GetAnchor(const ImgPart* part);
    bool AreNeighbours(const ImgPart* part, const ImgPart* other) const;

private:
    // One part of a saved state as read, before it replaces the field's parts.
    struct SavedPiece
    {
        PartPiece mPiece;
        float mX = 0;
        float mY = 0;
    };
    struct SavedPart
    {
        std::vector<SavedPiece> mPieces;
        int32_t mX = 0;
        int32_t mY = 0;
        bool mComplete = false;
    };

    Part* NewPart();
    void DeleteParts();
    Part* FindPart(const ImgPart* part);
    // Reads one saved part; false when an attribute it needs is missing (what was read stays).
    bool ReadSavedPart(QstXmlElement& element, SavedPart& part, std::vector<MinigameLayer*>& taken);
    // Once the field is laid out: a loaded part lying wholly off the field moves back with its
    // pieces together (its first piece that lies within it to that piece's start place); a piece
    // still off the field, or lying outside its part, leaves it for a part of its own at its start
    // place.
    void ReturnStrayPieces();
    // Where the layer set puts the piece's layer, taken as the piece's start again; false when
    // the set does not know the layer.
    bool RestoreStart(PartPiece& piece) const;
};

} // namespace Pavo
