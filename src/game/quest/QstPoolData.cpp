#include "src/game/quest/QstPoolData.h"

#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstPoolItemFly.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinInput.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Pavo {

namespace {

std::set<const QstPoolData*>& LivePools()
{
    // Never destroyed: a pool may be deleted after the statics have gone (an exit() from inside a
    // library, which runs no exit path of the program's own).
    static auto& pools = *new std::set<const QstPoolData*>;
    return pools;
}

uint64_t gNextPoolItemSerial = 1;

// Shared by every pool: the developer keys are read on every 50th update of any pool.
int32_t gDeveloperKeyCounter = 0;

// A fly's arrival goes through here rather than to the pool: the pool may be gone by then.
class ArrivalRouter
{
public:
    void Arrived(QstPoolItem* item, uint64_t serial) { QstPoolData::OnFlyArrivedFor(item, serial); }
};
ArrivalRouter gArrivalRouter;

// Hit by a pixel of at least this alpha.
constexpr uint32_t kHitAlpha = 21;

bool ImageHit(Image* image, int32_t x, int32_t y)
{
    if (!image || x < 0 || y < 0 || x >= image->mWidth || y >= image->mHeight)
        return false;
    // Only memory pixels can be read; any other image is hit anywhere inside it.
    if (auto* pixels = dynamic_cast<MemoryImage*>(image))
        return (pixels->GetPixelAt(x, y) >> 24) >= kHitAlpha;
    return true;
}

int32_t ScreenHeight()
{
    return gAppBase ? gAppBase->mHeight : 768;
}

Vector2F ManagerMouse()
{
    WidgetManager* manager = GetWidgetHost()->GetWidgetManager();
    if (!manager)
        return Vector2F(0, 0);
    return Vector2F(static_cast<float>(manager->mMouseX), static_cast<float>(manager->mMouseY));
}

Vector2F BoundsCentre(QstItemState* state)
{
    const RectF bounds = state->GetBounds();
    return Vector2F(bounds.mX + bounds.mWidth * 0.5f, bounds.mY + bounds.mHeight * 0.5f);
}

} // namespace

// ---- QstPoolItem ----

QstPoolItem::QstPoolItem(QstPoolData* pool, QstItem* item, const std::string& stateName)
    : mPool(pool), mItem(item), mSerial(gNextPoolItemSerial++)
{
    if (!item || stateName.empty())
        return;
    mStateDraw = new QstItemStateDraw(item, stateName);
    mDisplayName = (*Lang::Instance())("PoolItems", item->mFullName + "_" + stateName);
}

QstPoolItem::~QstPoolItem()
{
    DeleteGlint();
    delete mStateDraw;
}

bool QstPoolItem::IsComplete() const
{
    return mItem && mStateDraw && mStateDraw->mState;
}

void QstPoolItem::Refit()
{
    if (IsComplete())
        mStateDraw->SetSize(mStateDraw->mState->GetBounds());
}

Vector2F QstPoolItem::GetScreenCentre() const
{
    if (!mStateDraw)
        return Vector2F(static_cast<float>(mPool->mPanelX), static_cast<float>(mPool->mPanelY));
    return Vector2F(mPool->mPanelX + mStateDraw->mX + mStateDraw->mWidth * 0.5f,
                    mPool->mPanelY + mStateDraw->mY + mStateDraw->mHeight * 0.5f);
}

void QstPoolItem::StartGlint()
{
    DeleteGlint();
    mGlint = GetGlobalParticles()->AddEffect("Hint", false);
    if (mGlint)
        mGlint->StartAt(GetScreenCentre());
}

void QstPoolItem::StopGlint()
{
    if (mGlint)
        mGlint->StopEmitting();
}

void QstPoolItem::DeleteGlint()
{
    if (!mGlint)
        return;
    // A detached effect runs until it finishes: stop it first so it does finish.
    mGlint->StopEmitting();
    GlobalParticlesHandle::Delete(mGlint);
    mGlint = nullptr;
}

// ---- QstPoolData ----

QstPoolData::QstPoolData()
{
    LivePools().insert(this);
}

QstPoolData::~QstPoolData()
{
    LivePools().erase(this);
    for (QstPoolPlace& place : mPlaces) {
        delete place.mItem;
        place.mItem = nullptr;
    }
}

bool QstPoolData::IsLivePoolItem(const QstPoolItem* item, uint64_t serial)
{
    if (!item)
        return false;
    for (const QstPoolData* pool : LivePools()) {
        for (const QstPoolPlace& place : pool->mPlaces) {
            if (place.mItem == item)
                return item->mSerial == serial;
        }
    }
    return false;
}

void QstPoolData::OnFlyArrivedFor(QstPoolItem* item, uint64_t serial)
{
    if (IsLivePoolItem(item, serial))
        item->mShown = true;
}

void QstPoolData::AddExtItemListener(const Delegate<void(QstPoolItemExtBase* item)>& listener)
{
    mExtItemListeners.push_back(listener);
}

void QstPoolData::RemoveExtItemListener(const Delegate<void(QstPoolItemExtBase* item)>& listener)
{
    mExtItemListeners.erase(std::remove(mExtItemListeners.begin(), mExtItemListeners.end(), listener),
                            mExtItemListeners.end());
}

void QstPoolData::HandToListeners(QstPoolItemExtBase* item)
{
    // One owner: the first listener takes it. With none nobody would draw or delete it, so it
    // goes at once (a fly arrives as it goes).
    if (mExtItemListeners.empty()) {
        if (item == mHeldDrag)
            mHeldDrag = nullptr;
        delete item;
        return;
    }
    mExtItemListeners.front()(item);
}

void QstPoolData::InitLayout()
{
    mSlideFraction = 1.0f;
    if (!mLayout) {
        PLOG_ERROR("QstPoolData::InitLayout: no layout");
        return;
    }
    // Each missing layer is logged by GetLayerRect; its image then stays null and its size 0.
    auto take = [this](const char* name, Image*& image, int32_t& x, int32_t& y) {
        const Rect rect = mLayout->GetLayerRect(name, false);
        const GuiLayer* layer = mLayout->FindLayer(name);
        image = layer ? layer->mImage : nullptr;
        x = rect.mX;
        y = rect.mY;
    };
    take("inventory/inventory", mPanelImage, mPanelX, mPanelY);
    mPanelWidth = mPanelImage ? mPanelImage->mWidth : 0;
    mPanelHeight = std::max(0, ScreenHeight() - mPanelY);
    take("inventory/lowarrow", mArrowImage, mArrowX, mArrowY);
    take("inventory/lowerline", mLineImage, mLineX, mLineY);
    take("inventory/place", mFrameImage, mFrameX, mFrameY);
    take("inventory/1", mPlaceImage, mFirstPlaceX, mFirstPlaceY);
    Image* secondPlace = nullptr;
    int32_t secondX = 0;
    int32_t secondY = 0;
    take("inventory/2", secondPlace, secondX, secondY);
    mArrowX -= mPanelX;
    mArrowY -= mPanelY;
    mLineX -= mPanelX;
    mLineY -= mPanelY;
    mFrameX -= mPanelX;
    mFrameY -= mPanelY;
    mFirstPlaceX -= mPanelX;
    mFirstPlaceY -= mPanelY;
    secondX -= mPanelX;
    mPlaceWidth = mPlaceImage ? mPlaceImage->mWidth : 0;
    mPlaceHeight = mPlaceImage ? mPlaceImage->mHeight : 0;
    mGap = secondX - mFirstPlaceX - mPlaceWidth;
    mStripX = mFirstPlaceX - mGap;
    mStripY = mFirstPlaceY - mGap;
    mStripWidth = 5 * (mPlaceWidth + mGap);
    mStripHeight = mPlaceHeight + mGap;
    mFocusScale = 1.0f;
    // Seven places at rest with their gaps fill the strip; without a place size nothing scales.
    mRestScale = mPlaceWidth > 0
                     ? static_cast<float>(5 * mPlaceWidth - 2 * mGap) / static_cast<float>(7 * mPlaceWidth)
                     : 1.0f;
    mNeighbourScale = (1.0f + mRestScale) / 2.0f;

    for (QstPoolPlace& place : mPlaces) {
        place.mBaseWidth = mPlaceWidth;
        place.mBaseHeight = mPlaceHeight;
        if (place.mItem)
            place.mItem->Refit();
    }
    while (mPlaces.size() < 5)
        AppendPlace();
}

void QstPoolData::LoadItemImages()
{
    for (QstPoolPlace& place : mPlaces) {
        if (!place.mItem || !place.mItem->IsComplete())
            continue;
        for (auto& [name, state] : place.mItem->mItem->mStates) {
            for (QstFieldItemLayer* layer : state->mLayers)
                layer->mLayer->mData->EnsureLoaded();
        }
    }
}

QstPoolPlace& QstPoolData::AppendPlace()
{
    QstPoolPlace place;
    place.mBaseX = static_cast<int32_t>(mPlaces.size()) * mGap + mFirstPlaceX;
    place.mBaseY = mFirstPlaceY;
    place.mBaseWidth = mPlaceWidth;
    place.mBaseHeight = mPlaceHeight;
    mPlaces.push_back(place);
    return mPlaces.back();
}

QstPoolPlace& QstPoolData::GetPoolPlace(QstItem* item)
{
    for (QstPoolPlace& place : mPlaces) {
        if (item ? (place.mItem && place.mItem->mItem == item) : !place.mItem)
            return place;
    }
    if (item)
        PLOG_ERROR("Item \"%s\" in pool not found", item->mName.c_str());
    return AppendPlace();
}

void QstPoolData::PutItem(QstItem* item, const std::string& newState, const std::string& arrivalAction,
                          QstItem* destination, bool noFly, QstItem* flyFrom, const Vector2F* flyFromPoint)
{
    if (!item) {
        PLOG_ERROR("QstPoolData::PutItem: no item (state \"%s\")", newState.c_str());
        return;
    }
    // The pool never holds an entry it cannot show.
    if (!item->FindState(newState)) {
        PLOG_ERROR("QstPoolData::PutItem: item \"%s\" has no state \"%s\"", item->mFullName.c_str(),
                   newState.c_str());
        return;
    }
    // An index: the place list may grow while listeners run.
    const size_t placeIndex = &GetPoolPlace(destination) - mPlaces.data();
    QstPoolItem* entry = destination ? nullptr : new QstPoolItem(this, item, newState);
    // The player's pool now differs from what was saved: the pool is what counts from here.
    if (entry)
        mKeptText.clear();

    if (!noFly) {
        Vector2F start;
        if (flyFrom && flyFrom->mCurrentState)
            start = BoundsCentre(flyFrom->mCurrentState);
        else if (flyFromPoint)
            start = *flyFromPoint;
        else if (item->mCurrentState)
            start = BoundsCentre(item->mCurrentState);
        const Vector2F end(mPanelX + mPanelWidth * 0.5f, mPanelY + mPanelHeight * 0.9f);
        auto* fly = new QstPoolItemFly(item, newState, start, end, arrivalAction);
        if (entry) {
            fly->mArrival.Bind(&gArrivalRouter, &ArrivalRouter::Arrived);
            fly->mArrivalItem = entry;
            fly->mArrivalSerial = entry->mSerial;
            QstPoolPlace& place = mPlaces[placeIndex];
            place.mTargetScale = 1.0f;
            place.mScale = 1.0f;
            place.mItem = entry;
        }
        HandToListeners(fly);
    } else if (entry) {
        entry->mShown = true;
        QstPoolPlace& place = mPlaces[placeIndex];
        place.mTargetScale = 1.0f;
        place.mScale = 1.0f;
        place.mItem = entry;
    }

    item->SetState(newState, false);
    if (QstPoolItem* held = mPlaces[placeIndex].mItem)
        held->Refit();
}

void QstPoolData::RemoveItem(QstItem* item)
{
    for (QstPoolPlace& place : mPlaces) {
        if (place.mItem && place.mItem->mItem == item) {
            delete place.mItem;
            place.mItem = nullptr;
            mKeptText.clear();
        }
    }
    mCompactPending = true;
}

void QstPoolData::Compact()
{
    std::vector<QstPoolItem*> items;
    for (QstPoolPlace& place : mPlaces) {
        if (place.mItem)
            items.push_back(place.mItem);
    }
    for (size_t i = 0; i < mPlaces.size(); ++i)
        mPlaces[i].mItem = i < items.size() ? items[i] : nullptr;
    mPlaces.resize(std::max<size_t>(5, items.size()));
}

bool QstPoolData::ContainsItem(QstItem* item) const
{
    if (!item)
        return false;
    for (const QstPoolPlace& place : mPlaces) {
        if (place.mItem && place.mItem->mItem == item)
            return true;
    }
    return false;
}

void QstPoolData::RefreshItem(QstItem* item)
{
    for (QstPoolPlace& place : mPlaces) {
        if (place.mItem && place.mItem->mItem == item) {
            if (place.mItem->mStateDraw)
                place.mItem->mStateDraw->SetState("");
            return;
        }
    }
}

QstItem* QstPoolData::GetHeldItem() const
{
    return mHeldDrag ? mHeldDrag->GetItem() : nullptr;
}

void QstPoolData::ReleaseHeldItem()
{
    if (!mHeldDrag)
        return;
    mHeldDrag->ClearHeldItemFlags();
    mHeldDrag = nullptr;
}

void QstPoolData::HighlightItem(QstItem* item)
{
    QstPoolItem* entry = nullptr;
    for (QstPoolPlace& place : mPlaces) {
        if (place.mItem && place.mItem->mItem == item && place.mItem->IsComplete()) {
            entry = place.mItem;
            break;
        }
    }
    if (!entry)
        return;
    if (mHighlightedItem) {
        for (QstPoolPlace& place : mPlaces) {
            if (place.mItem && place.mItem->mItem == mHighlightedItem)
                place.mItem->StopGlint();
        }
    }
    mHighlightedItem = item;
    entry->StartGlint();
    mHighlightTimer = 3.0f;
}

void QstPoolData::StopHighlight()
{
    if (mHighlightedItem) {
        for (QstPoolPlace& place : mPlaces) {
            if (place.mItem && place.mItem->mItem == mHighlightedItem)
                place.mItem->StopGlint();
        }
    }
    mHighlightedItem = nullptr;
    mHighlightTimer = 0.0f;
}

float QstPoolData::GetSlideOffset() const
{
    return SlideOffsetAt(mSlideFraction);
}

float QstPoolData::SlideOffsetAt(float fraction) const
{
    const float slide = mSlideDistance * (0.5f - 0.5f * std::cos(PI_F * fraction));
    const Rect& clear = mKeptClear;
    if (clear.mWidth <= 0 || clear.mHeight <= 0 || clear.mX >= mPanelX + mPanelWidth ||
        clear.mX + clear.mWidth <= mPanelX)
        return slide;
    // Never below the panel's lowered place, where its places still show.
    const float below = static_cast<float>(std::min(clear.mY + clear.mHeight - mPanelY, mSlideDistance));
    return std::max(slide, below);
}

Vector2F QstPoolData::MouseInPanel() const
{
    const Vector2F mouse = ManagerMouse();
    return Vector2F(mouse.mX - mPanelX, mouse.mY - mPanelY);
}

int32_t QstPoolData::FindPlaceAt(float x, float y) const
{
    const float stripTop = mStripY + GetSlideOffset();
    if (x < mStripX || x >= mStripX + mStripWidth || y < stripTop || y >= stripTop + mStripHeight)
        return -1;
    const size_t count = mPlaces.size();
    for (size_t i = 0; i < count; ++i) {
        const QstPoolPlace& p = mPlaces[i];
        if (x >= p.mX && x < p.mX + p.mWidth && y >= p.mY && y < p.mY + p.mHeight)
            return static_cast<int32_t>(i);
        // The gap to a neighbour is shared half and half, over the height both have.
        auto inHalfGap = [&](const QstPoolPlace& left, const QstPoolPlace& right, bool leftHalf) {
            const float from = left.mX + left.mWidth;
            const float to = right.mX;
            const float middle = (from + to) * 0.5f;
            const float top = std::max(left.mY, right.mY);
            const float bottom = std::min(left.mY + left.mHeight, right.mY + right.mHeight);
            if (y < top || y >= bottom)
                return false;
            return leftHalf ? (x >= from && x < middle) : (x >= middle && x < to);
        };
        if (i + 1 < count && inHalfGap(p, mPlaces[i + 1], true))
            return static_cast<int32_t>(i);
        if (i > 0 && inHalfGap(mPlaces[i - 1], p, false))
            return static_cast<int32_t>(i);
    }
    return -1;
}

float QstPoolData::ScrollTargetFor(float mouseX) const
{
    const float span = static_cast<float>(5 * (mPlaceWidth + mGap) - 2 * mGap - mPlaceWidth);
    float f = span != 0.0f ? (mouseX - mPanelX - mFirstPlaceX - mPlaceWidth * 0.5f) / span : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    float sum = 0.0f;
    const size_t count = std::min<size_t>(mPlaces.size(), 1000);
    for (size_t i = 0; i < count; ++i)
        sum += mPlaces[i].mWidth + mGap;
    return (sum - 5.0f * (mPlaceWidth + mGap)) * f;
}

void QstPoolData::Update(float dt)
{
    // 1. Idle.
    if (mMouseOver || mHeldDrag)
        mIdleTimer = 0.0f;
    else
        StepTowards(mIdleTimer, dt, mIdleLimit);

    // 2. Show value.
    const float showTarget = (!mMouseOver && mIdleTimer >= mIdleLimit) ? -1.0f : 1.0f;
    StepTowards(mShowValue, 0.3f, showTarget);

    // 3. Slide; the hover follows the moving panel.
    const bool hidden = (mShowValue <= 0.0f && mHighlightTimer <= 0.0f) || mForcedHidden;
    const float slideTarget = hidden ? 1.0f : 0.0f;
    if (mSlideFraction != slideTarget) {
        StepTowards(mSlideFraction, 2.0f * std::fabs(mShowValue) * dt, slideTarget);
        const Vector2F mouse = MouseInPanel();
        MouseMove(static_cast<int32_t>(mouse.mX), static_cast<int32_t>(mouse.mY));
    }
    if (mSlideFraction == 1.0f && mCompactPending) {
        mCompactPending = false;
        Compact();
    }

    // 4. Scroll target from the mouse, over or not.
    float scrollTarget = ScrollTargetFor(ManagerMouse().mX);

    // 5. Developer keys: keypad i highlights the item of place i.
    if (++gDeveloperKeyCounter % 50 == 0) {
        for (int32_t i = 0; i <= 8; ++i) {
            if ((GetKeyState(VK_NUMPAD0 + i) & 0x8000) && i < static_cast<int32_t>(mPlaces.size()) &&
                mPlaces[i].mItem && mPlaces[i].mItem->IsComplete())
                HighlightItem(mPlaces[i].mItem->mItem);
        }
    }

    // 6. Highlight: count down, and centre the highlighted item in the strip.
    if (mHighlightTimer > 0.0f && StepTowards(mHighlightTimer, dt, 0.0f))
        StopHighlight();
    if (mHighlightedItem) {
        float before = 0.0f;
        float total = 0.0f;
        int32_t found = -1;
        for (size_t i = 0; i < mPlaces.size(); ++i) {
            const QstPoolPlace& place = mPlaces[i];
            total += place.mWidth + mGap;
            if (found < 0 && place.mItem && place.mItem->mItem == mHighlightedItem) {
                found = static_cast<int32_t>(i);
                before += place.mWidth * 0.5f;
            } else if (found < 0) {
                before += place.mWidth + (i > 0 ? mGap : 0);
            }
        }
        if (found >= 0) {
            const float limit = std::max(0.0f, total - mStripWidth);
            scrollTarget = std::clamp(before - mStripWidth * 0.5f, 0.0f, limit);
        }
    }

    // 7. Scroll.
    StepTowards(mScroll, std::max(std::fabs(mScroll - scrollTarget) * 10.0f * dt, 150.0f * dt), scrollTarget);

    // 8. Few places: no magnifying until the next layout.
    if (mPlaces.size() < 8) {
        mNeighbourScale = mFocusScale;
        mRestScale = mFocusScale;
    }

    // 9 and 10. Places and their items; the place under the mouse and its neighbours grow.
    LayoutPlaces(dt);
}

void QstPoolData::LayoutPlaces(float dt)
{
    const float slide = GetSlideOffset();
    const float centreY = mPlaceHeight * 0.5f + mFirstPlaceY + slide;
    float x = mFirstPlaceX - mScroll;
    for (QstPoolPlace& place : mPlaces) {
        StepTowards(place.mScale, 2.0f * dt, place.mTargetScale);
        place.mWidth = mPlaceWidth * place.mScale;
        place.mHeight = mPlaceHeight * place.mScale;
        place.mX = x;
        place.mY = centreY - place.mHeight / 2.0f;
        x += place.mWidth + mGap;
        QstPoolItem* entry = place.mItem;
        if (!entry || !entry->IsComplete())
            continue;
        QstItemStateDraw* draw = entry->mStateDraw;
        draw->mX = place.mX + place.mWidth * 0.5f - draw->mWidth * 0.5f;
        draw->mY = place.mY + place.mHeight * 0.5f - draw->mHeight * 0.5f;
        float fit = 1.0f;
        if (draw->mWidth > 0.0f && draw->mHeight > 0.0f)
            fit = std::min({1.0f, (mPlaceWidth - 20) / draw->mWidth, (mPlaceHeight - 20) / draw->mHeight});
        entry->mFitScale = place.mScale * fit;
        if (entry->mGlint)
            entry->mGlint->MoveTo(entry->GetScreenCentre());
    }

    const Vector2F mouse = MouseInPanel();
    const int32_t over = FindPlaceAt(mouse.mX, mouse.mY);
    for (size_t i = 0; i < mPlaces.size(); ++i) {
        QstPoolPlace& place = mPlaces[i];
        const int32_t index = static_cast<int32_t>(i);
        if (index == over) {
            place.mTargetScale = mFocusScale;
            QstPoolItem* entry = place.mItem;
            if (entry && entry->IsComplete() && entry->mShown && !mForcedHidden && mHoverDelegate.IsBound())
                mHoverDelegate(entry->mDisplayName, 0.1f);
        } else if (over >= 0 && (index == over - 1 || index == over + 1)) {
            place.mTargetScale = mNeighbourScale;
        } else {
            place.mTargetScale = mRestScale;
        }
    }
}

DrawTransform QstPoolData::CopyTransform(const QstItemStateDraw* draw, const QstLayer* copy, float scale)
{
    DrawTransform transform;
    // Full size stays a plain blit, pixel for pixel.
    if (scale != 1.0f)
        transform.Scale(scale, scale);
    transform.Translate(draw->mX + copy->mX + copy->mData->mWidth * 0.5f,
                        draw->mY + copy->mY + copy->mData->mHeight * 0.5f);
    return transform;
}

DrawTransform QstPoolItem::PoolCopyTransform(QstItemStateDraw* draw, QstLayer* copy)
{
    return QstPoolData::CopyTransform(draw, copy, mFitScale);
}

void QstPoolData::Draw(Graphics& g)
{
    const float slide = GetSlideOffset();
    const int32_t slideY = static_cast<int32_t>(slide);
    if (mArrowImage)
        g.DrawImageAt(mArrowImage, mArrowX, mArrowY);
    if (mPanelImage)
        g.DrawImageAt(mPanelImage, 0, slideY);

    g.SaveState();
    g.IntersectClip(mStripX, mStripY + slideY, mStripWidth, mStripHeight);
    // Item layers modulate the colour they are given; a widget's graphics start black.
    g.mColor = Color::White;
    for (QstPoolPlace& place : mPlaces) {
        if (mPlaceImage) {
            g.DrawImageGrid(Rect(static_cast<int32_t>(place.mX), static_cast<int32_t>(place.mY),
                                 static_cast<int32_t>(place.mWidth), static_cast<int32_t>(place.mHeight)),
                            mPlaceImage);
        }
        QstPoolItem* entry = place.mItem;
        if (entry && entry->mShown && entry->IsComplete())
            entry->mStateDraw->DrawWith(&g,
                                        QstItemStateDrawTransform(entry, &QstPoolItem::PoolCopyTransform));
    }
    g.RestoreState();

    if (mFrameImage)
        g.DrawImageAt(mFrameImage, mFrameX, mFrameY + slideY);
    if (mLineImage)
        g.DrawImageAt(mLineImage, mLineX, mLineY);
}

void QstPoolData::OnButtonClick(int32_t, int32_t) {}

bool QstPoolData::HitTest(int32_t x, int32_t y)
{
    // While it slides the panel also holds the place it has when up: a press aimed at a place as the
    // panel sinks away from under the pointer is the pool's, not the scene's beneath (and the panel,
    // under the pointer again, comes back up).
    const bool sliding = mSlideFraction > 0.0f && mSlideFraction < 1.0f;
    return ImageHit(mPanelImage, x, y - static_cast<int32_t>(GetSlideOffset())) ||
           (sliding && ImageHit(mPanelImage, x, y - static_cast<int32_t>(SlideOffsetAt(0.0f)))) ||
           ImageHit(mArrowImage, x - mArrowX, y - mArrowY) || ImageHit(mLineImage, x - mLineX, y - mLineY);
}

void QstPoolData::MouseMove(int32_t x, int32_t y)
{
    mMouseOver = HitTest(x, y);
}

void QstPoolData::MouseDrag(int32_t x, int32_t y)
{
    MouseMove(x, y);
}

void QstPoolData::MouseLeave()
{
    mMouseOver = false;
}

void QstPoolData::MouseDown(int32_t x, int32_t y, int32_t, int32_t)
{
    if (mHeldDrag) {
        ReleaseHeldItem();
        return;
    }
    const int32_t index = FindPlaceAt(static_cast<float>(x), static_cast<float>(y));
    if (index < 0)
        return;
    QstPoolItem* entry = mPlaces[index].mItem;
    if (!entry || !entry->mShown || !entry->IsComplete())
        return;
    if (mDragPermission.IsBound() && !mDragPermission(entry->mItem, entry->mStateDraw->mState))
        return;
    mHeldDrag = new QstPoolItemDrag(entry->mItem);
    // The picture stays held where it was pressed: the press point from the centre of the picture in
    // the place, back in the item's own pixels.
    const QstItemStateDraw* draw = entry->mStateDraw;
    if (entry->mFitScale > 0.0f)
        mHeldDrag->HoldAt((x - (draw->mX + draw->mWidth * 0.5f)) / entry->mFitScale,
                          (y - (draw->mY + draw->mHeight * 0.5f)) / entry->mFitScale);
    HandToListeners(mHeldDrag);
}

void QstPoolData::MouseUp(int32_t, int32_t, int32_t, int32_t) {}

bool QstPoolData::ContainsItemNamed(const std::string& fullName) const
{
    return std::any_of(mPlaces.begin(), mPlaces.end(), [&](const QstPoolPlace& place) {
        return place.mItem && place.mItem->IsComplete() && place.mItem->mItem->mFullName == fullName;
    });
}

std::string QstPoolData::SaveXml() const
{
    if (!mKeptText.empty())
        return mKeptText;
    TiXmlDocument doc;
    TiXmlElement* root = nullptr;
    auto write = [&](const std::string& item, const std::string& state) {
        if (!root)
            root = static_cast<TiXmlElement*>(doc.LinkEndChild(new TiXmlElement("Pool")));
        auto* element = new TiXmlElement("PoolPlace");
        element->SetAttribute("item", item);
        element->SetAttribute("item_state", state);
        root->LinkEndChild(element);
    };
    // A carried place gives way to the item held again (its state had gone, the player put it
    // back in another): the pool never holds an item twice.
    auto writeCarried = [&](const CarriedPlace& place) {
        if (!ContainsItemNamed(place.mItem))
            write(place.mItem, place.mState);
    };
    auto carried = mCarriedPlaces.begin();
    size_t written = 0;
    for (const QstPoolPlace& place : mPlaces) {
        const QstPoolItem* entry = place.mItem;
        if (!entry || !entry->IsComplete())
            continue;
        for (; carried != mCarriedPlaces.end() && carried->mBefore <= written; ++carried)
            writeCarried(*carried);
        write(entry->mItem->mFullName, entry->mStateDraw->mState->mName);
        ++written;
    }
    for (; carried != mCarriedPlaces.end(); ++carried)
        writeCarried(*carried);
    if (!root)
        return std::string();
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

namespace {
// Far beyond any real pool; a damaged profile cannot make more places than this.
constexpr int32_t kMaxLoadedPlaces = 1000;
} // namespace

bool QstPoolData::OnXmlError(const std::string& message, const TiXmlElement* element)
{
    const std::string path = element ? GetXmlElementPath(element, nullptr) : std::string();
    // "(load from profile%s%s): %s\n" with ("; " or "", path, message).
    const std::string line =
        std::string("(load from profile") + (element ? "; " : "") + path + "): " + message + "\n";
    // Which profile entry and line, when the text came with its source.
    const TiXmlDocument* doc = element ? element->GetDocument() : nullptr;
    const std::string source = doc && !doc->ValueStr().empty() ? GetXmlElementSource(element) : std::string();
    OutputDebugStringA((source.empty() ? line : line + "(" + source + ")\n").c_str());
    std::string text = element ? message + "\n" + path : message;
    if (!source.empty())
        text += "\n" + source;
    MessageBoxA(nullptr, text.c_str(), "Xml error (load from profile)!", MB_OK);
    return false;
}

void QstPoolData::LoadXml(const std::string& text, const std::string& source)
{
    if (text.empty())
        return;
    // Cut off, flipped, renamed or oversized: nothing in it can be trusted, and the next save must
    // not wipe it either. The player is told once, here.
    // what: how it is damaged; detail: the parser's words or the entry's line, if any.
    auto keep = [&](const std::string& what, const std::string& detail) {
        mKeptText = text;
        std::string where = source.empty() ? std::string() : "\"" + source + "\"";
        if (!detail.empty())
            where += (where.empty() ? "" : ": ") + detail;
        PLOG_ERROR("Saved pool %s, kept as it is; the pool starts empty%s%s%s", what.c_str(),
                   where.empty() ? "" : " (", where.c_str(), where.empty() ? "" : ")");
        OnXmlError("The saved pool" + (source.empty() ? std::string() : " in \"" + source + "\"") + " " + what +
                       (detail.empty() ? std::string() : " (" + detail + ")") +
                       ". The pool starts empty for this session; its saved text is kept as it is until something "
                       "is put into the pool or taken out of it.",
                   nullptr);
    };
    // Profile text: nesting deep enough to exhaust the parser's stack is refused unread.
    TiXmlDocument doc;
    if (!QstScene::ParseBoundedXml(doc, text.c_str()))
        return keep("is not XML", doc.ErrorDesc());
    doc.SetValue(source);
    TiXmlElement* root = doc.RootElement();
    if (!root || root->ValueStr() != "Pool")
        return keep("has no root \"Pool\"", "");
    // The game writes nothing but complete places: anything else is damage, and what it hid (a
    // place whose tag or attribute name lost a byte) would be lost with the next save. So would
    // the places past the bound, were the pool to load only the first of them.
    int32_t places = 0;
    for (const TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
        const std::string line = "line " + std::to_string(node->Row());
        const TiXmlElement* child = node->ToElement();
        if (!child || child->ValueStr() != "PoolPlace")
            return keep("has an entry that is not a \"PoolPlace\"", line);
        for (const char* attribute : {"item", "item_state"}) {
            if (!child->Attribute(attribute))
                return keep(std::string("has a \"PoolPlace\" entry without \"") + attribute + "\"", line);
        }
        if (++places > kMaxLoadedPlaces)
            return keep("has more than " + std::to_string(kMaxLoadedPlaces) + " places", line);
    }
    const QstXmlErrorHandler handler(this, &QstPoolData::OnXmlError);
    size_t held = 0;
    for (const QstPoolPlace& place : mPlaces)
        held += place.mItem && place.mItem->IsComplete() ? 1 : 0;
    for (TiXmlElement* child = root->FirstChildElement("PoolPlace"); child;
         child = child->NextSiblingElement("PoolPlace")) {
        // Both names are there (checked above).
        QstXmlElement element(child, handler);
        const std::string itemName = element.GetString("item", "");
        const std::string stateName = element.GetString("item_state", "");
        // An entry the pool cannot show takes no place (a blank one would be), but it is the
        // player's: the item may come back with its scene file.
        QstItem* item = QstGameControllerScene::Instance()->FindItemByFullName(itemName);
        if (!item) {
            PLOG_ERROR("QstPoolData::LoadXml: saved item \"%s\" not found; kept unshown (%s)", itemName.c_str(),
                       element.Source().c_str());
            mCarriedPlaces.push_back({itemName, stateName, held});
            continue;
        }
        if (!item->FindState(stateName)) {
            PLOG_ERROR("QstPoolData::LoadXml: saved item \"%s\" has no state \"%s\"; kept unshown (%s)",
                       itemName.c_str(), stateName.c_str(), element.Source().c_str());
            mCarriedPlaces.push_back({itemName, stateName, held});
            continue;
        }
        QstPoolPlace& place = GetPoolPlace(nullptr);
        place.mTargetScale = 1.0f;
        place.mScale = 1.0f;
        auto* entry = new QstPoolItem(this, item, stateName);
        entry->mShown = true;
        place.mItem = entry;
        ++held;
    }
}

} // namespace Pavo
