// A 2-D transform kept as separate components (the simple form, which cheap drawing paths can use)
// until a step forces a full matrix (the general form).
#pragma once

#include "framework/graphics/Matrix3x3.h"

namespace Pavo {

class DrawTransform
{
public:
    // Valid in the general form, and in the simple form after UpdateMatrix.
    Matrix3x3 mMatrix;
    // The matrix must be rebuilt from the components.
    bool mDirty = true;
    // The matrix is the only truth; the components below are no longer used.
    bool mGeneral = false;
    // Simple-form invariants: never both set; with a scale the pre-translation is (0, 0); the x scale
    // is never negative except exactly -1 (a horizontal mirror); the y scale is never negative.
    bool mHasRotation = false;
    bool mHasScale = false;
    float mPreTransX = 0; // applied first
    float mPreTransY = 0;
    float mPostTransX = 0; // applied last
    float mPostTransY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mAngle = 0; // radians

    DrawTransform() = default;

    void Translate(float x, float y);
    void Rotate(float angle);
    void Scale(float sx, float sy);
    void MakeGeneral();
    // Rebuilds the matrix from the components when dirty: p -> post + R(angle) (p + pre), or
    // p -> post + S p.
    void UpdateMatrix();
};

} // namespace Pavo
