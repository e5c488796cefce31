/*
 * Draws a two-tone outline around a field layer. The layer is drawn eight times with shifts: four
 * black copies 3 px off on the diagonals, then four copies in mColor 1 px off. This leaves a
 * coloured rim ringed in black.
 */
#include "src/game/quest/DrawAbres.h"

#include "src/game/quest/QstFieldLayer.h"

#include "framework/graphics/Graphics.h"

#include <cstdint>

void DrawAbres::BeforeDraw(Pavo::Graphics& g)
{
    // A nested call made while the copies are drawn returns at once.
    if (mBusy || !mFieldLayer)
        return;
    mBusy = true;
    g.mDrawMode = 2;
    static const int32_t kOuter[4][2] = {{3, 3}, {-3, 3}, {3, -3}, {-3, -3}};
    static const int32_t kInner[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto& shift : kOuter) {
        g.mColor = Pavo::Color(0, 0, 0, 255);
        g.mTransX += shift[0];
        g.mTransY += shift[1];
        mFieldLayer->DrawWithHook(g);
        g.mTransX -= shift[0];
        g.mTransY -= shift[1];
    }
    for (const auto& shift : kInner) {
        g.mColor = mColor;
        g.mTransX += shift[0];
        g.mTransY += shift[1];
        mFieldLayer->DrawWithHook(g);
        g.mTransX -= shift[0];
        g.mTransY -= shift[1];
    }
    // Mode and colour are set to fixed values, not restored to earlier ones.
    g.mDrawMode = 0;
    g.mColor = Pavo::Color(255, 255, 255, 255);
    mBusy = false;
}
