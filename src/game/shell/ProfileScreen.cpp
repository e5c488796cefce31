/*
 * Runs the profile chooser. A fixed row of TProfileItem slots, each drawn from its
 * profiles/profileN layers, shows the players' profiles with time played. Create, delete, rename
 * and back buttons act on the profile store through modal name dialogs. Selection lives in
 * mSelected, while mCurrentAtOpen keeps the profile that was current when the screen opened. The
 * switch to the chosen profile happens on removal in ApplySelectedProfile. Closing goes through
 * mCloseRequest, acted on in Update, which also runs the empty-store check once the screen is
 * fully open.
 */
#include "src/game/shell/ProfileScreen.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinInput.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/shell/TPsdEditDialog.h"

#include <algorithm>
#include <cstdio>

namespace Pavo {

namespace {

// CreateProfile refuses a new profile once this many player profiles are listed.
constexpr size_t kMostProfiles = 5;
// UI sound played when the pointer enters a slot that holds a profile.
constexpr int32_t kHoverSound = 1;

// Fills one integer into a printf format, cut to 63 characters; index 2 with "profiles/profile%d/"
// gives "profiles/profile2/".
std::string Formatted(const char* format, int32_t index)
{
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

// Kept for the rest of the run once read.
const std::wstring& EmptyProfileText()
{
    static const std::wstring text = (*Lang::Instance())("Interface", "EmptyProfileText");
    return text;
}

// Takes the layer's position with its image's size; the rect is empty when the layer or its image
// is missing.
Rect ImageRect(const GuiLayer* layer)
{
    if (!layer || !layer->mImage)
        return Rect();
    return Rect(layer->mX, layer->mY, layer->mImage->mWidth, layer->mImage->mHeight);
}

// An empty side yields the other unchanged. Otherwise it returns the smallest rect covering both:
// (10,10,20,20) with (25,5,10,10) gives left 10, top 5, right 35 and bottom 30, so (10,5,25,25).
Rect Union(const Rect& a, const Rect& b)
{
    if (a.mWidth <= 0 || a.mHeight <= 0)
        return b;
    if (b.mWidth <= 0 || b.mHeight <= 0)
        return a;
    const int32_t left = std::min(a.mX, b.mX);
    const int32_t top = std::min(a.mY, b.mY);
    const int32_t right = std::max(a.mX + a.mWidth, b.mX + b.mWidth);
    const int32_t bottom = std::max(a.mY + a.mHeight, b.mY + b.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

// The players' profiles the list shows: save states sort among their names; leaving them out
// closes the list up, so every player profile keeps a place.
std::vector<std::wstring> ListedProfiles()
{
    std::vector<std::wstring> names;
    Profiles::Instance()->GetProfileNames(names);
    // Longer names are the developer save states': never listed.
    std::erase_if(names, [](const std::wstring& name) { return name.size() > PROFILE_NAME_LONGEST; });
    return names;
}

} // namespace

// ---- TProfileItem ----

TProfileItem::TProfileItem(GuiLayout& layout, int32_t index) : mIndex(index)
{
    // Every layer under the slot's prefix is hidden in the shared layout, since the slot draws
    // those images itself.
    const std::string prefix = Formatted("profiles/profile%d/", index);
    layout.SetLayersVisibleByPart(prefix, false);
    GuiLayer* normal = layout.FindLayer(prefix + "profile_in");
    GuiLayer* active = layout.FindLayer(prefix + "profile_ac");
    if (!normal || !normal->mImage)
        layout.GetLayerRect(prefix + "profile_in", true); // reports it by name
    mNormalImage = normal ? normal->mImage : nullptr;
    mActiveImage = active ? active->mImage : nullptr;
    const Rect normalRect = ImageRect(normal);
    const Rect activeRect = ImageRect(active);
    // The widget covers both images, and each is drawn at its offset inside it. With normal at
    // (100,200) and active at (95,195), bounds start at (95,195), mNormalPos is (5,5) and
    // mActivePos is (0,0).
    const Rect bounds = Union(normalRect, activeRect);
    SetBoundsRect(bounds);
    mNormalPos = Point(normalRect.mX - bounds.mX, normalRect.mY - bounds.mY);
    mActivePos = Point(activeRect.mX - bounds.mX, activeRect.mY - bounds.mY);
    // The text placeholder is made relative to the slot as well.
    mTextRect = layout.GetLayerRect(Formatted("placeholders/profile%d", index), true);
    mTextRect.mX -= bounds.mX;
    mTextRect.mY -= bounds.mY;
    // The centre is taken from the unscaled bounds just set.
    mHomeCentreX = mX + mWidth / 2;
    mHomeCentreY = mY + mHeight / 2;
}

void TProfileItem::Draw(Graphics& graphics)
{
    // Scaling is about the slot's own centre, and images are tinted by mColor, which
    // AnimateChildren sets from the pop-in.
    graphics.mScaleOrigX = graphics.mTransX + static_cast<float>(mWidth) * 0.5f;
    graphics.mScaleOrigY = graphics.mTransY + static_cast<float>(mHeight) * 0.5f;
    graphics.mScaleX = mScale;
    graphics.mScaleY = mScale;
    graphics.mColorizeImages = true;
    graphics.mColor = mColor;
    Image* image = mIsSelected ? mActiveImage : mNormalImage;
    const Point& at = mIsSelected ? mActivePos : mNormalPos;
    if (image) {
        graphics.DrawImageAt(image, at.mX, at.mY);
        // Hover draws the same image a second time in white at alpha 64 with draw mode 1, only for
        // a slot that holds a profile.
        if (mIsOver && !mName.empty()) {
            graphics.SaveState();
            graphics.mDrawMode = 1;
            graphics.mColor = Color(255, 255, 255, 64);
            graphics.DrawImageAt(image, at.mX, at.mY);
            graphics.RestoreState();
        }
    }
    // Text takes the highlight colour tinted by the slot colour, with red, green and blue dimmed
    // by 204/255 when the slot is not selected.
    Color text = Color::Modulate(ShellHighlightColor, mColor);
    if (!mIsSelected)
        text = Color::Modulate(text, Color(204, 204, 204, 255));
    graphics.mColor = text;
    if (FONT_TEXT_BOLD) {
        graphics.mFont = FONT_TEXT_BOLD;
        graphics.WriteWrappedText(mName.empty() ? EmptyProfileText() : mName,
                                  Rect(38, 15, mWidth - 70, mHeight - 40), -1, -1, nullptr);
    }
    if (!mName.empty() && FONT_TEXT) {
        // Seconds are shown as hh:mm:ss, so 3725 gives 01:02:05; the line sits 25 pixels above the
        // text placeholder's bottom.
        const int32_t total = static_cast<int32_t>(mTimePlayed);
        const std::wstring time =
            FormatWideString(L"%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
        graphics.mFont = FONT_TEXT;
        graphics.WriteWrappedText(time,
                                  Rect(mTextRect.mX, mTextRect.mY + mTextRect.mHeight - 25, mTextRect.mWidth, 0),
                                  -1, 0, nullptr);
    }
}

// Hits only where the normal image, read as memory pixels, has alpha above 10, at coordinates
// relative to the slot; any other image type never hits.
bool TProfileItem::HitTest(int32_t x, int32_t y)
{
    auto* pixels = dynamic_cast<MemoryImage*>(mNormalImage);
    if (!pixels)
        return false;
    const int32_t px = x - mNormalPos.mX;
    const int32_t py = y - mNormalPos.mY;
    if (px < 0 || py < 0 || px >= pixels->mWidth || py >= pixels->mHeight)
        return false;
    return (pixels->GetPixelAt(px, py) >> 24) > 10;
}

void TProfileItem::OnMouseEnter()
{
    Widget::OnMouseEnter();
    if (!mName.empty())
        GetWidgetHost()->PlayUiSound(kHoverSound);
    Invalidate();
}

// Empty slots and the slot already selected ignore clicks; otherwise the name goes to mOnSelect,
// which Build binds to SelectByName.
void TProfileItem::OnMouseDown(int32_t, int32_t, int32_t)
{
    if (!mName.empty() && !mIsSelected)
        mOnSelect(mName);
}

// ---- ProfileScreen ----

const char* const ProfileScreen::kFolder = "data/gui/profiles/";

// The layout is always read from kFolder.
ProfileScreen::ProfileScreen(DarkBack* backdrop, const Delegate<void(const std::wstring&)>& nameChanged)
    : ShellPopup(new GuiLayout(kFolder, true), backdrop), mNameChanged(nameChanged)
{
    Build();
}

void ProfileScreen::Build()
{
    PlaceOnLayer("frame");

    // Slot i takes the layers under profiles/profile{i}/, and each slot's pick goes through
    // SelectByName.
    for (int32_t i = 0; i < kEntries; ++i) {
        mEntries[i] = new TProfileItem(*mLayout, i);
        mEntries[i]->mOnSelect = Delegate<void(const std::wstring&)>(this, &ProfileScreen::SelectByName);
        AddChild(mEntries[i]);
    }

    const struct
    {
        int32_t id;
        const char* normal;
        const char* hover;
        const char* key;
        bool choice;
    } buttons[] = {
        {kCreateButton, "buttons/create/create_in", "buttons/create/create_ac", "ProfileCreate", true},
        {kDeleteButton, "buttons/delete/delete_in", "buttons/delete/delete_ac", "ProfileDelete", true},
        {kRenameButton, "buttons/rename/rename_in", "buttons/rename/rename_ac", "ProfileRename", true},
        {kBackButton, "buttons/close/close_in", "buttons/close/close_ac", "ProfileBack", false},
    };
    // Create, delete and rename use the highlight colour and sit 3 pixels lower in every state;
    // back uses the text colour. Each button is stored in mButtons at its own id.
    for (const auto& b : buttons) {
        ScaleButton* button = MakePopupButton(*mLayout, b.id, b.normal, b.hover, this, b.key,
                                              b.choice ? ShellHighlightColor : ShellTextColor);
        if (b.choice) {
            button->mNormalOffset.mY += 3;
            button->mOverOffset.mY += 3;
            button->mDownOffset.mY += 3;
        }
        mButtons[b.id] = button;
        AddChild(button);
    }

    mHeadText = (*Lang::Instance())("Interface", "ProfileHead");
    mHeadRect = mLayout->GetLayerRect("placeholders/profile", true);
    mSelectText = (*Lang::Instance())("Interface", "ProfileText");
    mSelectRect = mLayout->GetLayerRect("placeholders/select", true);
    // The profile current at opening is both the starting selection and what ApplySelectedProfile
    // compares against on removal.
    mCurrentAtOpen = ReadCurrentName();
    mSelected = mCurrentAtOpen;
    RefreshItems();
    // Controls start posed at appear progress 0.
    AnimateChildren(0.0f);
}

std::wstring ProfileScreen::ReadCurrentName()
{
    return Profiles::Instance()->GetCurrentProfileName();
}

// Hides every button and slot; with mFirstRun set, Draw draws nothing either, so the screen itself
// shows nothing.
void ProfileScreen::EnterFirstRunMode()
{
    mFirstRun = true;
    for (ScaleButton* button : mButtons)
        button->SetVisible(false);
    for (TProfileItem* entry : mEntries)
        entry->SetVisible(false);
}

void ProfileScreen::RefreshItems()
{
    Profiles* profiles = Profiles::Instance();
    std::vector<std::wstring> names = ListedProfiles();
    // Each profile's own time played, read without making it current. The current player's runs
    // in the game and reaches the file at the next save point. A profile found damaged here is
    // told and leaves the store, so the names are taken again.
    const std::wstring current = profiles->GetCurrentProfileName();
    std::vector<float> times;
    for (const std::wstring& name : names) {
        // Only the current profile is loaded, and only if loading succeeds does the running game's
        // time apply; every other name reads its stored time.
        const double time = name == current && profiles->LoadCurrentProfile()
                                ? GameControllerCommon::Instance()->GetPlayerInfo()->mTimePlayed
                                : PlayerInfo::StoredTimePlayed(name);
        times.push_back(static_cast<float>(time));
    }
    // Times follow the first list's order. The second list, taken after any damaged profile has
    // left, fills the slots, and each slot finds its time by name. Slots past the list's end get
    // an empty name and time 0.
    const std::vector<std::wstring> read = names;
    names = ListedProfiles();
    for (int32_t i = 0; i < kEntries; ++i) {
        TProfileItem* entry = mEntries[i];
        entry->mName = static_cast<size_t>(i) < names.size() ? names[i] : std::wstring();
        const auto at = std::find(read.begin(), read.end(), entry->mName);
        entry->mTimePlayed = at != read.end() ? times[static_cast<size_t>(at - read.begin())] : 0.0f;
        entry->mIsSelected = !entry->mName.empty() && entry->mName == mSelected;
        entry->Invalidate();
    }
    // The selection may have been the damaged one.
    if (!mSelected.empty() && !profiles->HasProfile(mSelected))
        mSelected.clear();
}

// Moves the selection by name without touching the store's current profile.
void ProfileScreen::SelectByName(const std::wstring& name)
{
    for (TProfileItem* entry : mEntries)
        entry->mIsSelected = entry->mName == name;
    mSelected = name;
    Invalidate();
}

void ProfileScreen::CreateProfile()
{
    Profiles* profiles = Profiles::Instance();
    // Only the players' profiles count: developer save states are none of theirs.
    const std::vector<std::wstring> names = ListedProfiles();
    // With five listed profiles, only a notice is shown.
    if (names.size() >= kMostProfiles) {
        ShowNameDialog("ProfDlgNoMoreOk", "", "ProfDlgNoMoreText", nullptr, false);
    } else {
        std::wstring name;
        const int32_t result =
            ShowNameDialog("ProfDlgCreateOk", "ProfDlgCreateCancel", "ProfDlgCreateText", &name, !names.empty());
        // Cancelling or an empty name creates nothing.
        if (result == TPsdEditDialog::kOkButton && !name.empty()) {
            if (profiles->HasProfile(name)) {
                ShowNameDialog("ProfDlgExistsOk", "", "ProfDlgExistsText", nullptr, false);
            } else if (profiles->CreateProfile(name)) {
                // Written at once, so a crash before the first save point keeps it; the current
                // profile stays what it was until the screen closes.
                const std::wstring current = profiles->GetCurrentProfileName();
                profiles->SelectProfile(name);
                profiles->SaveCurrentProfile();
                profiles->SelectProfile(current);
                mSelected = name;
                RefreshItems();
                // The new profile stays selected, and Update closes the screen and reports its
                // name.
                mCloseRequest = true;
            }
        }
    }
    // Focus returns to the screen whatever the outcome.
    if (mManager)
        mManager->FocusWidget(this);
}

bool ProfileScreen::HasPlayerProfiles()
{
    return !ListedProfiles().empty();
}

// Asks for a first profile when no player profile is listed.
void ProfileScreen::CheckNoProfiles()
{
    if (!HasPlayerProfiles())
        CreateProfile();
}

void ProfileScreen::TryClose()
{
    if (mSelected.empty()) {
        ShowNameDialog("ProfDlgAnyProfileOk", "", "ProfDlgAnyProfileText", nullptr, false);
        // The backdrop calls once per binding: it must answer the next click beside the screen too.
        if (mBackdrop && mProgress.mAppearTarget != 0.0f)
            mBackdrop->mCloseCallback = Delegate<void()>(this, &ProfileScreen::TryClose);
        if (mManager)
            mManager->FocusWidget(this);
    } else {
        // Closing waits for Update, which reports the selection and closes.
        mCloseRequest = true;
    }
}

void ProfileScreen::DeleteSelected()
{
    if (mSelected.empty())
        return;
    // The question names the player, and its Delete is the red button.
    if (ShowNameDialog("ProfDlgDeleteYes", "ProfDlgDeleteNo", "ProfDlgDeleteText", nullptr, true, 10, &mSelected,
                       true) != TPsdEditDialog::kOkButton)
        return;
    Profiles* profiles = Profiles::Instance();
    const std::wstring current = profiles->GetCurrentProfileName();
    const bool deletingCurrent = mSelected == current;
    if (deletingCurrent) {
        // Its state goes into its own file (about to go), never into the next current profile.
        GameControllerCommon::Instance()->CloseProfile();
    }
    // Clearing it keeps ApplySelectedProfile from selecting and saving the deleted profile on
    // removal.
    if (mSelected == mCurrentAtOpen)
        mCurrentAtOpen.clear();
    profiles->DeleteProfile(mSelected);
    // The store would make the next profile current; the player chooses instead. Deleting
    // another profile leaves the current one as it was.
    profiles->SelectProfile(deletingCurrent ? std::wstring() : current);
    mSelected.clear();
    RefreshItems();
}

void ProfileScreen::RenameSelected()
{
    if (mSelected.empty())
        return;
    std::wstring name = mSelected;
    // Nothing happens on cancel, an empty name or an unchanged name.
    if (ShowNameDialog("ProfDlgRenameOk", "ProfDlgRenameCancel", "ProfDlgRenameText", &name, true) !=
            TPsdEditDialog::kOkButton ||
        name.empty() || name == mSelected)
        return;
    Profiles* profiles = Profiles::Instance();
    if (profiles->HasProfile(name)) {
        ShowNameDialog("ProfDlgExistsOk", "", "ProfDlgExistsText", nullptr, false);
        return;
    }
    // The store keeps the renamed profile current when it was; any other stays current. A profile
    // found damaged on the way has left the store: the list shows what is left.
    if (!profiles->RenameProfile(mSelected, name)) {
        RefreshItems();
        return;
    }
    // mCurrentAtOpen follows the rename, so ApplySelectedProfile still sees the same profile and
    // does nothing if it stays selected.
    if (mCurrentAtOpen == mSelected)
        mCurrentAtOpen = name;
    mSelected = name;
    RefreshItems();
}

void ProfileScreen::OnButtonPressed(int32_t id)
{
    switch (id) {
    case kCreateButton:
        CreateProfile();
        break;
    // After a delete the screen takes focus back, and an emptied store asks at once for a new
    // profile.
    case kDeleteButton:
        DeleteSelected();
        if (mManager)
            mManager->FocusWidget(this);
        CheckNoProfiles();
        break;
    case kRenameButton:
        RenameSelected();
        // As after the other questions, so Escape still reaches the screen.
        if (mManager)
            mManager->FocusWidget(this);
        break;
    case kBackButton:
        TryClose();
        break;
    default:
        break;
    }
}

// Escape acts as the back button; other keys go to the base widget.
void ProfileScreen::OnKeyDown(int32_t key)
{
    if (key == VK_ESCAPE)
        OnButtonPressed(kBackButton);
    else
        Widget::OnKeyDown(key);
}

// Nothing changes if the selection is still the profile current at opening. Otherwise that
// profile, if any, is made current again so the controller saves into its own file and closes it.
// Then the selection becomes current and is loaded; an empty selection leaves no profile current.
void ProfileScreen::ApplySelectedProfile()
{
    if (mSelected == mCurrentAtOpen)
        return;
    Profiles* profiles = Profiles::Instance();
    GameControllerCommon* controller = GameControllerCommon::Instance();
    if (!mCurrentAtOpen.empty()) {
        profiles->SelectProfile(mCurrentAtOpen);
        controller->Save();
        controller->CloseProfile();
    }
    profiles->SelectProfile(mSelected);
    if (!mSelected.empty())
        controller->Load();
}

// Buttons and slots scale toward the screen centre by the pop-in scale and take the pop-in colour.
void ProfileScreen::AnimateChildren(float t)
{
    const float s = PopInScale(t);
    const Color c = PopInColor(t);
    const int32_t cx = mWidth / 2;
    const int32_t cy = mHeight / 2;
    for (ScaleButton* button : mButtons)
        AnimateScaleButton(button, s, c, cx, cy);
    for (TProfileItem* entry : mEntries) {
        PlaceScaledProfileItem(entry, s, cx, cy);
        entry->mColor = c;
    }
}

void ProfileScreen::Update()
{
    if (!mEmptyCheckDone) {
        mEmptyCheckDone = true;
        CheckNoProfiles();
    }
    // The bound delegate hears the selected name, and the screen is disabled before Close.
    if (mCloseRequest) {
        mCloseRequest = false;
        if (mNameChanged.IsBound())
            mNameChanged(mSelected);
        SetDisabled(true);
        Close();
    }
    // mOpened is set on the first Update in which the appear progress and its target are both 1.
    // Clearing mEmptyCheckDone then makes the next Update run CheckNoProfiles once.
    const bool wasOpened = mOpened;
    ShellPopup::Update();
    if (!wasOpened && mProgress.mAppear == 1.0f && mProgress.mAppearTarget == 1.0f) {
        // The empty-store check runs once the screen is fully open.
        mOpened = true;
        mEmptyCheckDone = false;
    }
}

// Removal from the board is when the chosen profile becomes the running one.
void ProfileScreen::OnRemoved()
{
    ApplySelectedProfile();
}

void ProfileScreen::Draw(Graphics& graphics)
{
    // In first-run mode the screen draws nothing of its own.
    if (mFirstRun)
        return;
    ApplyPopInTransform(graphics, mProgress.mAppear, mWidth, mHeight);
    mLayout->Draw(graphics);
    graphics.mColor = Color::Modulate(graphics.mColor, ShellTextColor);
    DrawLineInRect(graphics, FONT_HEAD, mHeadText, mHeadRect, 1);
    DrawLineInRect(graphics, FONT_TEXT_BOLD, mSelectText, mSelectRect, 0);
}

ProfileScreen* OpenProfileScreen(Widget* board, bool firstRun, const Delegate<void(const std::wstring&)>& nameChanged)
{
    auto* backdrop = new DarkBack();
    auto* screen = new ProfileScreen(backdrop, nameChanged);
    if (firstRun)
        screen->EnterFirstRunMode();
    // Every way out ends alike: a click beside the screen is the back button.
    backdrop->mCloseCallback = Delegate<void()>(screen, &ProfileScreen::TryClose);
    AddPopupToBoard(board, backdrop, screen, 0);
    return screen;
}

} // namespace Pavo
