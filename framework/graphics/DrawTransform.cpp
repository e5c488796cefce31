/*
 * Keeps a 2-D transform in separate components for as long as each step allows, and falls back to
 * a full matrix once one does not. Translate, Rotate and Scale either fold into the components and
 * mark the matrix dirty, or, once mGeneral is set, pre-multiply mMatrix directly. Before switching
 * to the general form, the matrix is rebuilt from the components through UpdateMatrix, so nothing
 * gathered so far is lost.
 */
#include "framework/graphics/DrawTransform.h"

namespace Pavo {

void DrawTransform::UpdateMatrix()
{
    if (!mDirty)
        return;
    mDirty = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mPreTransX;
    mMatrix.m[1][2] = mPreTransY;
    // The simple form never holds a scale and a rotation together, so at most one of them goes
    // into the matrix.
    if (mHasScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHasRotation) {
        Matrix3x3::PreRotate(mMatrix, mAngle);
    }
    if (mPostTransX != 0 || mPostTransY != 0)
        Matrix3x3::PreTranslate(mMatrix, mPostTransX, mPostTransY);
}

void DrawTransform::Translate(float x, float y)
{
    if (mGeneral) {
        Matrix3x3::PreTranslate(mMatrix, x, y);
        return;
    }
    mDirty = true;
    // With no rotation or scale, the two translations are interchangeable and the pre-translation
    // collects the step. Otherwise the step goes to the post-translation, which keeps the
    // pre-translation at (0, 0) whenever a scale is set.
    if (mHasRotation || mHasScale) {
        mPostTransX += x;
        mPostTransY += y;
    } else {
        mPreTransX += x;
        mPreTransY += y;
    }
}

void DrawTransform::Rotate(float angle)
{
    if (mGeneral) {
        Matrix3x3::PreRotate(mMatrix, angle);
        return;
    }
    // A rotation on top of a scale has no simple form, so the components are baked into the matrix
    // first.
    if (mHasScale) {
        MakeGeneral();
        Matrix3x3::PreRotate(mMatrix, angle);
        return;
    }
    mDirty = true;
    mHasRotation = true;
    mAngle += angle;
}

void DrawTransform::Scale(float sx, float sy)
{
    if (mGeneral) {
        Matrix3x3::PreScale(mMatrix, sx, sy);
        return;
    }
    float newScaleX = mScaleX * sx;
    // The last term keeps the simple-form invariant when a mirrored transform is scaled again by a
    // positive factor (-1 x 2 would otherwise leave an x scale of -2 that no simple path can draw).
    bool leavesSimpleForm = mHasRotation || mPreTransX != 0 || mPreTransY != 0 ||
                            (sx < 0 && newScaleX != -1.0f) || sy < 0 || (newScaleX < 0 && newScaleX != -1.0f);
    if (leavesSimpleForm) {
        mGeneral = true;
        // The matrix is rebuilt from the components before the new scale is multiplied in, so it
        // carries the state up to this step.
        UpdateMatrix();
        Matrix3x3::PreScale(mMatrix, sx, sy);
        return;
    }
    mDirty = true;
    mHasScale = true;
    mScaleX = newScaleX;
    mScaleY *= sy;
}

void DrawTransform::MakeGeneral()
{
    if (mGeneral)
        return;
    mGeneral = true;
    UpdateMatrix();
}

} // namespace Pavo
