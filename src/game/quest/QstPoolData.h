// The inventory pool of one cluster of scenes: the items the player has picked up, laid out as a
// sliding dock at the bottom of the screen. The model lays itself out from the HUD layout,
// animates, draws and answers the mouse; QstPoolWidget forwards its events here. Items enter
// flying (QstPoolItemFly) and leave dragged (QstPoolItemDrag), both drawn by QstPoolExtBoard.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/Vector2F.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

namespace Pavo {

class GlobalParticlesHandle;
class Graphics;
class GuiLayout;
class Image;
class QstItem;
class QstItemState;
class QstItemStateDraw;
class QstLayer;
class QstPoolData;
class QstPoolItemDrag;
class QstPoolItemExtBase;

// An item in the pool. Owned by the pool; deleting it deletes its state draw and glint handle.
class QstPoolItem
{
public:
    QstPoolData* mPool;
    QstItem* mItem;
    // Null when the entry has no state (a stale saved entry); such an entry is never drawn.
    QstItemStateDraw* mStateDraw = nullptr;
    // Off while the item is still flying in.
    bool mShown = false;
    float mFitScale = 1.0f;
    std::wstring mDisplayName;
    DrawTransform mTransform;
    // Not list-owned: deleted with the entry.
    GlobalParticlesHandle* mGlint = nullptr;
    // Tells this entry apart from a later one at the same address.
    uint64_t mSerial;

    // Without an item or state name the entry has no state draw.
    QstPoolItem(QstPoolData* pool, QstItem* item, const std::string& stateName);
    QstPoolItem(const QstPoolItem&) = delete;
    QstPoolItem& operator=(const QstPoolItem&) = delete;
    ~QstPoolItem();

    // Both an item and a state to show it in.
    bool IsComplete() const;
    // The state draw takes its state's current bounds.
    void Refit();
    // The centre of the state draw, in screen coordinates.
    Vector2F GetScreenCentre() const;
    // Any old glint is stopped and deleted; "Hint" starts at the item's centre.
    void StartGlint();
    void StopGlint();
    void DeleteGlint();
    // Each layer copy scaled by the fit scale about its own centre.
    DrawTransform PoolCopyTransform(QstItemStateDraw* draw, QstLayer* copy);
};

// One place of the strip.
class QstPoolPlace
{
public:
    QstPoolItem* mItem = nullptr;
    // Relative to the panel; only the size is read after creation.
    int32_t mBaseX = 0;
    int32_t mBaseY = 0;
    int32_t mBaseWidth = 0;
    int32_t mBaseHeight = 0;
    // Relative to the panel, slide included; recomputed every update.
    float mX = 0;
    float mY = 0;
    float mWidth = 0;
    float mHeight = 0;
    float mTargetScale = 1.0f;
    float mScale = 1.0f;
};

class QstPoolData
{
public:
    // Set by the board before InitLayout; not owned.
    GuiLayout* mLayout = nullptr;
    QstPoolItemDrag* mHeldDrag = nullptr;
    Image* mPanelImage = nullptr;
    int32_t mSlideDistance = 100;
    // 0 up, 1 down.
    float mSlideFraction = 1.0f;
    float mShowValue = 0.0f;
    float mIdleTimer = 3.0f;
    float mIdleLimit = 3.0f;
    Image* mArrowImage = nullptr;
    int32_t mArrowX = 0;
    int32_t mArrowY = 0;
    Image* mLineImage = nullptr;
    int32_t mLineX = 0;
    int32_t mLineY = 0;
    Image* mFrameImage = nullptr;
    int32_t mFrameX = 0;
    int32_t mFrameY = 0;
    Image* mPlaceImage = nullptr;
    int32_t mFirstPlaceX = 0;
    int32_t mFirstPlaceY = 0;
    int32_t mPlaceWidth = 0;
    int32_t mPlaceHeight = 0;
    int32_t mGap = 0;
    // Relative to the panel: the window through which five places are seen.
    int32_t mStripX = 0;
    int32_t mStripY = 0;
    int32_t mStripWidth = 0;
    int32_t mStripHeight = 0;
    float mFocusScale = 1.0f;
    float mRestScale = 1.0f;
    float mNeighbourScale = 1.0f;
    std::vector<QstPoolPlace> mPlaces;
    float mScroll = 0.0f;
    // (item, its pool state) -> whether it may be dragged out.
    Delegate<bool(QstItem* item, QstItemState* state)> mDragPermission;
    // Screen coordinates; the height reaches to the bottom of the screen.
    int32_t mPanelX = 0;
    int32_t mPanelY = 0;
    int32_t mPanelWidth = 0;
    int32_t mPanelHeight = 0;
    bool mMouseOver = false;
    bool mCompactPending = false;
    QstItem* mHighlightedItem = nullptr;
    float mHighlightTimer = 0.0f;
    // Called with every new flying or dragged item; the listener takes ownership.
    std::vector<Delegate<void(QstPoolItemExtBase* item)>> mExtItemListeners;
    // (text, seconds) while the mouse rests on an item.
    Delegate<void(const std::wstring& text, float seconds)> mHoverDelegate;
    // The panel stays down and shows no tool tips while set.
    bool mForcedHidden = false;
    // Screen coordinates: while not empty, the panel rises no higher than its bottom where it lies
    // over the panel's width, so what it holds (a close-up's buttons) is seen and pressed; the
    // scene sets it every update.
    Rect mKeptClear;

    // A saved place whose item or state the game does not have (the item's scene did not load, or
    // a content update removed it): never shown, written back as it was read, ahead of the entry
    // that followed it then (`mBefore`: the number of entries the pool held before it).
    struct CarriedPlace
    {
        std::string mItem;
        std::string mState;
        size_t mBefore = 0;
    };
    // In the order read.
    std::vector<CarriedPlace> mCarriedPlaces;
    // A saved text that did not load whole (no XML, cut off, another root, an entry that is not a
    // complete "PoolPlace", more places than a pool loads): none of it is applied, the pool starts
    // empty, and every save writes it back as it was read until something is put into the pool or
    // taken out of it.
    std::string mKeptText;

    QstPoolData();
    QstPoolData(const QstPoolData&) = delete;
    QstPoolData& operator=(const QstPoolData&) = delete;
    virtual ~QstPoolData();

    virtual void Draw(Graphics& g);
    virtual void OnButtonClick(int32_t button, int32_t clicks);
    // Panel coordinates.
    virtual bool HitTest(int32_t x, int32_t y);
    virtual void MouseMove(int32_t x, int32_t y);
    virtual void MouseDrag(int32_t x, int32_t y);
    virtual void MouseLeave();
    virtual void MouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks);
    virtual void MouseUp(int32_t x, int32_t y, int32_t button, int32_t clicks);

    void InitLayout();
    void LoadItemImages();
    // Empty names and null items mean "none"; a null fly-from point means none.
    void PutItem(QstItem* item, const std::string& newState, const std::string& arrivalAction,
                 QstItem* destination, bool noFly, QstItem* flyFrom, const Vector2F* flyFromPoint);
    // With no item, the first empty place; a new place is appended when none fits.
    QstPoolPlace& GetPoolPlace(QstItem* item);
    void RemoveItem(QstItem* item);
    bool ContainsItem(QstItem* item) const;
    void RefreshItem(QstItem* item);
    // The item of the held drag, or null.
    QstItem* GetHeldItem() const;
    // Gives the held item back: its drag fades out and the pool holds no drag.
    void ReleaseHeldItem();
    void HighlightItem(QstItem* item);
    void StopHighlight();
    void Update(float dt);
    // The pool's profile entry, the carried places among the items: empty without either; the
    // kept text while there is one.
    std::string SaveXml() const;
    // The whole text is checked before any of it is applied: a damaged one is told once (a log
    // line and a box) and kept (`mKeptText`). `source` names where the text was kept (the
    // profile's file and entry) in log lines and boxes.
    void LoadXml(const std::string& text, const std::string& source = std::string());

    void AddExtItemListener(const Delegate<void(QstPoolItemExtBase* item)>& listener);
    void RemoveExtItemListener(const Delegate<void(QstPoolItemExtBase* item)>& listener);

    // How far the panel is slid down: by the slide, and below the kept-clear area.
    float GetSlideOffset() const;
    float SlideOffsetAt(float fraction) const;
    // The index of the place the panel point is over, or -1.
    int32_t FindPlaceAt(float x, float y) const;
    // Items close up into the holes; at least five places stay.
    void Compact();

    // Identity, scaled about the copy's centre, placed where the draw puts the copy.
    static DrawTransform CopyTransform(const QstItemStateDraw* draw, const QstLayer* copy, float scale);

    // Whether the entry is still held by a place of a pool that exists.
    static bool IsLivePoolItem(const QstPoolItem* item, uint64_t serial);
    // A fly's arrival for a pool entry: shows it when it still exists.
    static void OnFlyArrivedFor(QstPoolItem* item, uint64_t serial);

private:
    // Whether a complete entry holds the item of that full name.
    bool ContainsItemNamed(const std::string& fullName) const;
    // Profile errors: a debugger line and a box; loading goes on.
    bool OnXmlError(const std::string& message, const TiXmlElement* element);
    void HandToListeners(QstPoolItemExtBase* item);
    QstPoolPlace& AppendPlace();
    void LayoutPlaces(float dt);
    // The mouse position relative to the panel.
    Vector2F MouseInPanel() const;
    float ScrollTargetFor(float mouseX) const;
};

} // namespace Pavo
