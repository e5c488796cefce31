// A puzzle part: one or more picture pieces that move together. Fused parts hold the pieces of
// both, each at its whole-pixel offset inside the new part.
#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class Graphics;
class QstFieldPuzzle;
struct MinigameLayer;

struct PartPiece
{
    // Not owned (the puzzle's layer record); its x, y hold the piece's offset inside the part.
    MinigameLayer* mLayer = nullptr;
    // The layer name without the field's mask; it keys the neighbour table.
    std::string mName;
    // The layer's position as the layer set gives it.
    float mStartX = 0;
    float mStartY = 0;
};

class ImgPart : public Widget
{
public:
    // Not owned.
    QstFieldPuzzle* mOwner = nullptr;
    std::vector<PartPiece> mPieces;
    // At its final place; cannot be dragged.
    bool mComplete = false;

    // Implemented by TDrag.
    virtual void SetDragEnabled(bool enabled) = 0;
    virtual void SetDragBounds(const Rect& bounds) = 0;

    // The first piece; the part takes the layer's whole-pixel position and the piece keeps the
    // fraction as its offset. The size stays 0 until FitToPieces.
    void InitFromLayer(MinigameLayer* layer, QstFieldPuzzle* owner, const std::string& name);
    // Only while the part has no size: the union of the pieces' rectangles.
    void FitToPieces();

    void Draw(Graphics& g) override;
    // Some piece's pixel has an alpha above 5.
    bool HitTest(int32_t x, int32_t y) override;
};

} // namespace Pavo
