// Presenting the draw surface (windowed blit with the letter-box stretch, full-screen blit or
// flip) and the software cursor drawn over it and taken off again.
#include "framework/graphics/DDInterface.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageAnimation.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

#include <algorithm>

namespace Pavo {

namespace {

// Converts x, y, width and height into left, top, right and bottom with exclusive far edges: (10,
// 20, 30, 40) gives {10, 20, 40, 60}.
RECT ToRECT(const Rect& r)
{
    return RECT{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

} // namespace

// The screen position of the client area's top-left corner; (0, 0) when there is no window.
POINT DDInterface::ClientOrigin() const
{
    POINT p{0, 0};
    if (mHWnd)
        ClientToScreen(mHWnd, &p);
    return p;
}

// Presents the frame under mCritSect and returns false when not initialised, after a recorded 3-D
// error, or when a DirectDraw call fails. Windowed, the frame is blitted to the primary with the
// software cursor drawn on the source for the blit. Full screen, it is blitted when a system box
// shows or flipping is not allowed. Otherwise it is copied into the secondary surface (unless
// drawing already goes there), the cursor is drawn, and the surfaces are flipped.
bool DDInterface::Redraw(const Rect* rect)
{
    ScopedLock lock(mCritSect);
    if (!mInitialized)
        return false;
    if (mIs3D) {
        // A failed 3-D call this frame: 3-D goes off and the application rebuilds the display.
        if (!D3DState().mLastError.empty()) {
            mIs3D = false;
            return false;
        }
        // The open scene is ended first so the frame's 3-D drawing is finished before the surface
        // is read.
        if (mD3DInterface->mSceneBegun)
            mD3DInterface->EndScene();
    }

    RECT src, dst;
    // Only without widescreen can a dirty rectangle be copied one to one. With widescreen, the
    // whole surface is stretched into mPresentationRect.
    if (rect && !mIsWidescreen) {
        src = dst = ToRECT(*rect);
    } else {
        dst = ToRECT(mPresentationRect);
        src = RECT{0, 0, mWidth, mHeight};
    }
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    DWORD fxFlag = 0;
    if (mIsWidescreen) {
        fx.dwDDFX = DDBLTFX_ARITHSTRETCHY;
        fxFlag = DDBLT_DDFX;
    }
    // The primary surface is addressed in screen coordinates, so a client area starting at (100,
    // 50) moves the destination by that much.
    const POINT origin = ClientOrigin();
    dst.left += origin.x;
    dst.right += origin.x;
    dst.top += origin.y;
    dst.bottom += origin.y;

    // Pending drawing on the draw surface finishes before it is read.
    DDSURFACEDESC flush{};
    flush.dwSize = sizeof(flush);
    // DDLOCK_WAIT makes the lock wait for pending operations; a failed lock only skips the unlock.
    if (SUCCEEDED(mDrawSurface->Lock(nullptr, &flush, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        mDrawSurface->Unlock(nullptr);

    // The cursor position is read once per frame, so drawing the cursor and restoring under it use
    // the same box while the next position keeps changing.
    mCursorX = mNextCursorX.load(std::memory_order_relaxed);
    mCursorY = mNextCursorY.load(std::memory_order_relaxed);
    if (mIsWindowed) {
        IDirectDrawSurface* from = mDrawIntoBack ? mSecondarySurface : mDrawSurface;
        DrawSoftwareCursor(from, false);
        const HRESULT hr = mPrimarySurface->Blt(&dst, from, &src, DDBLT_WAIT | fxFlag, fxFlag ? &fx : nullptr);
        // The cursor is taken off the draw surface again so the application's next frame does not
        // draw over it.
        if (!mDrawIntoBack)
            RestoreUnderCursor(mDrawSurface);
        return !CheckResult("Redraw Windowed", hr);
    }
    if (mApp->IsSystemBoxShowing() || !mApp->GetPageFlipAllowed()) {
        const HRESULT hr = mPrimarySurface->Blt(&dst, mDrawSurface, &src, DDBLT_WAIT | fxFlag, fxFlag ? &fx : nullptr);
        return !CheckResult("Redraw FullScreen Blt", hr);
    }
    // When drawing goes straight into the back buffer, it already holds the frame and no copy is
    // needed.
    if (!mDrawIntoBack) {
        const HRESULT hr =
            mSecondarySurface->Blt(&dst, mDrawSurface, &src, DDBLT_WAIT | fxFlag, fxFlag ? &fx : nullptr);
        if (CheckResult("Redraw FullScreen Blt", hr))
            return false;
    }
    DrawSoftwareCursor(mSecondarySurface, true);
    return !CheckResult("Redraw FullScreen Flip", mPrimarySurface->Flip(nullptr, DDFLIP_WAIT));
}

// Saves the pixels under the cursor box into mOldCursorArea for RestoreUnderCursor, then draws the
// current cursor frame. Without a cursor image, primary surface or save surface, it records that
// nothing was saved.
void DDInterface::DrawSoftwareCursor(IDirectDrawSurface* target, bool screenCoordinates)
{
    if (!mCursorImage || !mPrimarySurface || !mOldCursorArea) {
        mHasOldCursorArea = false;
        return;
    }
    DDSURFACEDESC pd{};
    pd.dwSize = sizeof(pd);
    pd.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
    mPrimarySurface->GetSurfaceDesc(&pd);
    const Rect bounds(0, 0, static_cast<int32_t>(pd.dwWidth), static_cast<int32_t>(pd.dwHeight));
    // k is the cursor box centred on the cursor: a 32 x 32 cursor at (5, 5) gives (-11, -11, 32,
    // 32). Clipped at (0, 0), this gives r = (0, 0, 21, 21) with dx = dy = 11, the offset of the
    // visible part inside the box.
    const Rect k(mCursorX - mCursorWidth / 2, mCursorY - mCursorHeight / 2, mCursorWidth, mCursorHeight);
    Rect r = Rect::Intersect(mPresentationRect, k);
    int32_t dx = r.mX - k.mX, dy = r.mY - k.mY;
    if (screenCoordinates) {
        const POINT o = ClientOrigin();
        r.mX += o.x;
        r.mY += o.y;
    }
    auto save = [&] {
        RECT from = ToRECT(r), to{dx, dy, dx + r.mWidth, dy + r.mHeight};
        return r.mWidth > 0 && r.mHeight > 0 &&
               SUCCEEDED(mOldCursorArea->Blt(&to, target, &from, DDBLT_WAIT, nullptr));
    };
    mHasOldCursorArea = save();
    // When the first save fails or is empty, it is retried with the rectangle also limited to the
    // primary's size, and dx and dy are moved by the amount cut off the left and top.
    if (!mHasOldCursorArea) {
        const Rect c = Rect::Intersect(r, bounds);
        dx += c.mX - r.mX;
        dy += c.mY - r.mY;
        r = c;
        mHasOldCursorArea = save();
    }

    // A strip of frames shows one frame, centred like a whole image.
    const Rect cell = CursorCell(timeGetTime());
    const int32_t iw = cell.mWidth, ih = cell.mHeight;
    // The cursor is composed over a copy of the saved background in mNewCursorArea, and only the
    // visible part is blitted to the target. The other path draws straight into mScreenImage.
    if (target != mDrawSurface || mIs3D) {
        RECT all{0, 0, mCursorWidth, mCursorHeight};
        mNewCursorArea->Blt(&all, mOldCursorArea, &all, DDBLT_WAIT, nullptr);
        {
            Graphics g(mNewCursorAreaImage);
            // The cell is centred in the cursor box: a 24-pixel cell in a 32-pixel box starts 4
            // pixels in.
            g.DrawImagePart(mCursorImage, (mCursorWidth - iw) / 2, (mCursorHeight - ih) / 2, cell);
        }
        RECT from{dx, dy, dx + r.mWidth, dy + r.mHeight}, to = ToRECT(r);
        if (r.mWidth > 0 && r.mHeight > 0)
            target->Blt(&to, mNewCursorArea, &from, DDBLT_WAIT, nullptr);
    } else if (mScreenImage) {
        Graphics g(mScreenImage);
        // The same centring, in screen-image coordinates: the box's left edge, mCursorX -
        // mCursorWidth / 2, plus the offset inside it.
        g.DrawImagePart(mCursorImage, (mCursorWidth - iw) / 2 - mCursorWidth / 2 + mCursorX,
                        (mCursorHeight - ih) / 2 - mCursorHeight / 2 + mCursorY, cell);
    }
}

// The source rectangle of the cursor frame to show at time now, in milliseconds; an image with one
// cell gives the whole image. Elapsed milliseconds divided by 10 give the hundredths the animation
// counts in. Without an animation, the cell is 0. The index is clamped into the grid and read row
// by row, so with 4 columns, index 6 is column 2, row 1.
Rect DDInterface::CursorCell(uint32_t now) const
{
    if (!mCursorImage)
        return Rect();
    const Image& image = *mCursorImage;
    const int32_t cols = std::max(image.mNumCols, 1), rows = std::max(image.mNumRows, 1);
    if (cols == 1 && rows == 1)
        return Rect(0, 0, image.mWidth, image.mHeight);
    // Delays count in hundredths of a second.
    const int32_t cell =
        image.mAnimation ? image.mAnimation->CellAt(static_cast<int64_t>((now - mCursorImageSince) / 10)) : 0;
    const int32_t index = std::clamp(cell, 0, cols * rows - 1);
    return image.GetCellRect(index % cols, index / cols);
}

// Puts the saved pixels back over the cursor box, limited to mWidth x mHeight and read from the
// same offset inside the saved area. It then clears the flag, so a second call does nothing.
void DDInterface::RestoreUnderCursor(IDirectDrawSurface* target)
{
    if (!mHasOldCursorArea || !mPrimarySurface)
        return;
    const Rect k(mCursorX - mCursorWidth / 2, mCursorY - mCursorHeight / 2, mCursorWidth, mCursorHeight);
    const Rect r = Rect::Intersect(k, Rect(0, 0, mWidth, mHeight));
    RECT from{r.mX - k.mX, r.mY - k.mY, r.mX - k.mX + r.mWidth, r.mY - k.mY + r.mHeight}, to = ToRECT(r);
    if (r.mWidth > 0 && r.mHeight > 0)
        target->Blt(&to, mOldCursorArea, &from, DDBLT_WAIT, nullptr);
    mHasOldCursorArea = false;
}

} // namespace Pavo
