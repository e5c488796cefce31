// The profile screen over the main menu: five entries, create, delete, rename and back. In
// first-run form it shows only the darkening and the create dialog.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/Widget.h"
#include "src/game/shell/ShellPopup.h"

#include <array>
#include <memory>
#include <string>

namespace Pavo {

class DarkBack;
class GuiLayout;
class Image;
class ScaleButton;

// One entry of the list: a name (or the empty text) and its time played.
class TProfileItem : public Widget, public EditListener, public ButtonListener
{
public:
    int32_t mIndex = 0;
    Image* mNormalImage = nullptr;
    Image* mActiveImage = nullptr;
    // Relative to the entry's bounds.
    Point mNormalPos;
    Point mActivePos;
    Rect mTextRect;
    std::wstring mName;
    float mTimePlayed = 0.0f;
    bool mIsSelected = false;
    float mScale = 1.0f;
    Color mColor = Color(255, 255, 255, 255);
    // The entry's centre as built, in the screen's coordinates.
    int32_t mHomeCentreX = 0;
    int32_t mHomeCentreY = 0;
    float mFractionX = 0.0f;
    float mFractionY = 0.0f;
    // Told of a press on an entry with a name.
    Delegate<void(const std::wstring&)> mOnSelect;

    // Takes its images from the layout's "profiles/profile<index>/" layers (the images stay the
    // layout's) and hides that group.
    TProfileItem(GuiLayout& layout, int32_t index);

    void Draw(Graphics& graphics) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnMouseEnter() override;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
};

class ProfileScreen : public ShellPopup
{
public:
    static const char* const kFolder; // "data/gui/profiles/"
    static constexpr int32_t kEntries = 5;
    enum : int32_t
    {
        kCreateButton = 0,
        kDeleteButton = 1,
        kRenameButton = 2,
        kBackButton = 3,
    };

    std::array<ScaleButton*, 4> mButtons{};
    std::array<TProfileItem*, kEntries> mEntries{};
    std::wstring mCurrentAtOpen;
    std::wstring mSelected;
    std::wstring mHeadText;
    Rect mHeadRect;
    std::wstring mSelectText;
    Rect mSelectRect;
    Delegate<void(const std::wstring&)> mNameChanged;
    bool mCloseRequest = false;
    bool mEmptyCheckDone = true;
    bool mOpened = false;
    bool mFirstRun = false;

    ProfileScreen(DarkBack* backdrop, const Delegate<void(const std::wstring&)>& nameChanged);

    void EnterFirstRunMode();
    void RefreshItems();
    void SelectByName(const std::wstring& name);
    void CreateProfile();
    // Asks for a new profile when the player has none (developer save states are none of theirs).
    void CheckNoProfiles();
    static bool HasPlayerProfiles();
    void TryClose();
    void ApplySelectedProfile();
    void AnimateChildren(float t) override;
    static std::wstring ReadCurrentName();

    void Update() override;
    void Draw(Graphics& graphics) override;
    void OnKeyDown(int32_t key) override;
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int32_t id) override;

protected:
    void OnRemoved() override;

private:
    void Build();
    void DeleteSelected();
    void RenameSelected();
};

// Makes a backdrop and the profile screen on the board (backdrop first); a click beside the
// screen tries to close it like the back button. nameChanged is told the chosen name (the main
// menu's SetPlayerName). firstRun: only the darkening and the create dialog.
ProfileScreen* OpenProfileScreen(Widget* board, bool firstRun,
                                 const Delegate<void(const std::wstring&)>& nameChanged);

} // namespace Pavo
