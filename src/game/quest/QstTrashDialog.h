// The close-up of an item just found: a text naming it and the item itself in the middle. When
// closed the item flies down towards the pool and fades, and the dialog goes away once both the
// closing and the flight have ended.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Pavo {

class DarkBack;
class GuiLayout;
class QstPoolItem;
class QstPoolItemFly;
class ScaleButton;

class QstTrashDialog : public Widget, public ButtonListener
{
public:
    // Owned, images loaded.
    GuiLayout* mLayout;
    std::string mItemFullName;
    float mAppear = 0.0f;
    float mAppearTarget = 1.0f;
    ScaleButton* mCloseButton = nullptr;
    Rect mTextRect;
    std::wstring mText;
    // Owned; null when the name gave no item with a "pool" state.
    QstPoolItemFly* mFlyItem = nullptr;
    bool mFlying = false;
    bool mFlyDone = false;
    // Not owned.
    DarkBack* mBackdrop;
    Delegate<void()> mOnClosed;

    QstTrashDialog(DarkBack* backdrop, const std::string& itemFullName, const Delegate<void()>& onClosed);
    ~QstTrashDialog() override;

    void Update() override;
    void Draw(Graphics& g) override;
    void OnButtonReleased(int32_t id) override;

    void ClosePressed();
    void OnFlyDone(QstPoolItem* item, uint64_t serial);

    // The caption: the first "%s" or "%ls" of the format takes the item's text and "%%" gives "%";
    // anything else, a second "%s" too, stands as written. The format comes from a data file.
    static std::wstring FormatCaption(const std::wstring& format, const std::wstring& itemText);

private:
    void Build();
    bool mGone = false;
};

} // namespace Pavo
