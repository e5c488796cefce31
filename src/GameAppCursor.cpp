// The game's nine cursor kinds: the system cursor image of the application's cursor indices and the
// overlay the cursor widget draws (pulsing for the door and the magnifier), and the freeze a popup
// field holds the cursor with.
#include "src/GameApp.h"

#include "framework/resources/ResourceManager.h"
#include "framework/widgets/CursorWidget.h"

namespace Pavo {

namespace {

constexpr int32_t kCursorKinds = 9;
constexpr int32_t kHandKind = 4;
// The application's cursor indices that show the kind's image.
constexpr int32_t kImageIndices = 4;

struct CursorKindLook
{
    // Null: the transparent 1 x 1 image.
    Image** image;
    Image** overlay;
};

const CursorKindLook kLooks[kCursorKinds] = {
    {nullptr, nullptr},
    {&IMAGE_CURSOR_ARROW, nullptr},
    {&IMAGE_CURSOR_ARROW_RED, nullptr},
    {nullptr, &IMAGE_CURSOR_DOOR},
    {nullptr, &IMAGE_CURSOR_HAND},
    {nullptr, &IMAGE_CURSOR_MAGNIFIER},
    {&IMAGE_CURSOR_AIM, nullptr},
    {&IMAGE_CURSOR_AIM_HIT, nullptr},
    {&IMAGE_CURSOR_AIM_MISS, nullptr},
};

} // namespace

void GameApp::SetCursorType(int32_t kind)
{
    if (mCursorFrozen) {
        mRememberedCursorKind = kind;
        return;
    }
    ShowCursorKind(kind);
}

void GameApp::ShowCursorKind(int32_t kind)
{
    mGameCursorKind = kind;
    const bool known = kind >= 0 && kind < kCursorKinds;
    Image* image = nullptr;
    Image* overlay = nullptr;
    if (known) {
        image = kLooks[kind].image ? *kLooks[kind].image : mEmptyCursorImage;
        overlay = kLooks[kind].overlay ? *kLooks[kind].overlay : nullptr;
    }
    for (int32_t index = 0; index < kImageIndices; ++index) {
        mCursorImages[index] = image;
        ApplyCursorImage();
    }
    SetCursorKind(0);
    ApplyCursorImage();

    if (!mCursorWidget)
        return;
    mCursorWidget->mCursorImage = overlay;
    mCursorWidget->mUseAltImage = 0;
    mCursorWidget->mCursorScale = 1.0f;
    mCursorWidget->mPulsePhase = 0.0f;
    if (kind == kHandKind) {
        mCursorWidget->mAltCursorImage = IMAGE_CURSOR_HAND2;
        mCursorWidget->mPulsing = false;
        mCursorWidget->mMaxPulseScale = 0.0f;
    } else {
        mCursorWidget->mPulsing = known && kLooks[kind].overlay != nullptr;
        mCursorWidget->mMaxPulseScale = 0.9f;
    }
}

void GameApp::FreezeCursor()
{
    mCursorFrozen = true;
    mRememberedCursorKind = mGameCursorKind;
    if (mGameCursorKind == kHandKind && mCursorWidget)
        mCursorWidget->mUseAltImage = 1;
}

void GameApp::ReapplyCursorKind()
{
    ShowCursorKind(mGameCursorKind);
    if (mCursorFrozen && mGameCursorKind == kHandKind && mCursorWidget)
        mCursorWidget->mUseAltImage = 1;
}

void GameApp::UnfreezeCursor()
{
    if (!mCursorFrozen)
        return;
    mCursorFrozen = false;
    if (mGameCursorKind == kHandKind && mCursorWidget)
        mCursorWidget->mUseAltImage = 0;
    SetCursorType(mRememberedCursorKind);
}

} // namespace Pavo
