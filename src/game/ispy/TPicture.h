// A hidden-object picture: the elements of one layered scene read from data/hog/<name>/, its find
// list and the state of the current hunt. The board draws it; the picture itself draws nothing.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "src/game/ispy/TMessenger.h"
#include "src/game/ispy/TNotepad.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Pavo {

class IniFile;
class LayerSprite;
class TLevel;
class TPaintElement;
struct ElementFrame;

class TPicture : public Widget, public TMessenger
{
public:
    // Not owned.
    TLevel* mOwner = nullptr;
    // Case kept: used in file paths and profile keys.
    std::string mName;
    // Elements outside "trash/"; owned.
    std::vector<TPaintElement*> mScenery;
    // The findable objects, under "trash/"; owned.
    std::vector<TPaintElement*> mObjects;
    // Rows the find list gets in a hunt.
    int mObjectCount = 100;
    // An object that must be on the list.
    std::string mSpecialItem;
    // Drawn and hit-tested this hunt, in depth order.
    std::vector<TPaintElement*> mDrawn;
    // Found this hunt, taken out of mDrawn.
    std::vector<TPaintElement*> mFound;
    bool mDone = false;
    bool mStarted = false;
    Rect mPictureRect;
    TNotepad mNotepad;
    // Expires with the picture: a board that outlives its level (the store cleared under it) sees
    // that the picture is gone.
    std::shared_ptr<const bool> mLifeToken = std::make_shared<const bool>(true);

    TPicture(std::string name, TLevel* owner, bool loadNow);
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    ~TPicture() override;

    std::string GetName() const;
    TPaintElement* FindPaintElement(const std::string& name) const;
    TPaintElement* FindObject(const std::string& name) const;
    void WritePicIni(IniFile& ini) const;
    // The notepad joins the picture's parent as a sibling.
    void OnAttachedToManager(WidgetManager* manager) override;
    void Draw(Graphics& graphics) override;
    void Load(bool loadNow);

    // The element under a point in board coordinates; null when none.
    TPaintElement* HitTest(int x, int y) const;

    // Logs, naming the file, every object with names that can never be found, and a list shorter
    // than mObjectCount because of them or of the find list's settings. The level calls it once
    // the picture is loaded and its count set.
    void ReportUnfindableObjects() const;
    // Whether a hunt can get any row: an object a click can hit with a name the language gives a
    // text, as Reset chooses them. Found objects count, and so do images still waiting to load.
    bool HasRowsToFind() const;

    // The hunt.
    void Reset();
    void Start();
    bool IsDone();
    void OnMessage(int id, TMessenger* sender, TMessageData* data) override;
    void RequestHint();
    TPaintElement* FindDrawnByDisplayName(const std::wstring& text) const;
    void TakeFoundElement(TPaintElement* element);
    void RecordUsage(const std::wstring& text);
    void ActivateElements(const std::wstring& text);
    void SaveState(const std::string& levelName);
    void LoadState(const std::string& levelName);
    void ClearSavedState(const std::string& levelName);

    // "data/hog/<name>/"; empty when the name is refused (see IsSafePictureName).
    std::string Folder() const;
    // A name that could leave data/hog/ or confuse the file layer reaches no file.
    static bool IsSafePictureName(const std::string& name);
};

// The picture rectangle from two corners of [section] key of the game ini.
Rect ReadPictureRect(const std::string& section, const std::string& key);

// Frame images queued for the board's loading step, consumed from the front. An element removes
// its own entries when it is destroyed first.
std::deque<ElementFrame>& PendingFrameImages();

} // namespace Pavo
