/*
 * Loads a hidden-object picture from the layers.ini and pic.ini in its folder, splitting layer
 * keys into scenery and findable objects under "trash/", and finds which drawn element lies under
 * a click. The constructor calls Load before it reads the picture rectangle. Load trims the
 * pic.ini keys against layers.ini and rewrites pic.ini when the two disagree. The picture owns
 * every element in mScenery and mObjects, while mDrawn and mFound only point into them. The
 * notepad is a member but lives in the parent's child list: it is added on attach and removed on
 * destruction.
 */
#include "src/game/ispy/TPicture.h"

#include "src/game/ispy/TPaintElement.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Pavo {

namespace {

const char kTrashPrefix[] = "trash/";
// Length without the terminating zero: 6 for "trash/".
constexpr size_t kTrashPrefixLength = sizeof kTrashPrefix - 1;

// Lowercases ASCII letters only and passes every other byte through; used for ini section names,
// so a mixed-case picture name selects a lower-case section.
std::string Lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool StartsWith(const std::string& text, const char* head, size_t length)
{
    return text.size() >= length && text.compare(0, length, head) == 0;
}

// The element a layer key belongs to: scenery up to the first '/', objects up to the first '/'
// after "trash/".
std::string ElementNameOf(const std::string& key)
{
    // Searching for the slash from past the prefix keeps the object's own part: "trash/cup/1"
    // gives "trash/cup", "wall/top" gives "wall", and a key with no further slash stays whole.
    const size_t from = StartsWith(key, kTrashPrefix, kTrashPrefixLength) ? kTrashPrefixLength : 0;
    const size_t slash = key.find('/', from);
    return slash == std::string::npos ? key : key.substr(0, slash);
}

// One is a prefix of the other.
bool KeysMatch(const std::string& a, const std::string& b)
{
    // Compares only the shorter length: "trash/cup" and "trash/cup/1" match, but "trash/cup" and
    // "trash/cap" do not.
    const size_t n = std::min(a.size(), b.size());
    return a.compare(0, n, b, 0, n) == 0;
}

int ClampToInt(int64_t value)
{
    // Saturates instead of wrapping when a 64-bit difference leaves the int range.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// A function-local static built on first use, so every caller shares one queue.
std::deque<ElementFrame>& PendingFrameImages()
{
    static std::deque<ElementFrame> pending;
    return pending;
}

Rect ReadPictureRect(const std::string& section, const std::string& key)
{
    const Rect corners = GameIniGetRect(section, key, Rect(0, 0, 0, 0));
    // The ini rect fields carry two corners, not a size, and widening to 64 bits keeps x2 - x1
    // from overflowing; corners (100, 50, 20, 10) give Rect(20, 10, 80, 40).
    const int64_t x1 = corners.mX;
    const int64_t y1 = corners.mY;
    const int64_t x2 = corners.mWidth;
    const int64_t y2 = corners.mHeight;
    return Rect(ClampToInt(std::min(x1, x2)), ClampToInt(std::min(y1, y2)), ClampToInt(std::llabs(x2 - x1)),
                ClampToInt(std::llabs(y2 - y1)));
}

bool TPicture::IsSafePictureName(const std::string& name)
{
    // Rejects empty and dot names and any slash, backslash, colon or control character, so Folder
    // can only name a direct child of data/hog/.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

TPicture::TPicture(std::string name, TLevel* owner, bool loadNow) : mOwner(owner), mName(std::move(name))
{
    mNotepad.mPicture = this;
    Load(loadNow);
    // Read after Load; HitTest subtracts this rectangle's origin from board coordinates.
    mPictureRect = ReadPictureRect("Game", "Picture");
    // Hint requests reach OnMessage, which ignores them until Start sets mStarted.
    Subscribe(kMsgHintRequested);
}

TPicture::~TPicture()
{
    // The notepad is a member that only visits the parent's child list.
    if (mNotepad.mParent != nullptr)
        mNotepad.mParent->RemoveChild(&mNotepad);
    // Each element is erased from mDrawn before it is deleted, so mDrawn never holds a freed
    // pointer; found elements are also in mObjects and are deleted through that list.
    for (std::vector<TPaintElement*>* list : {&mScenery, &mObjects}) {
        for (TPaintElement* element : *list) {
            auto at = std::find(mDrawn.begin(), mDrawn.end(), element);
            if (at != mDrawn.end())
                mDrawn.erase(at);
            delete element;
        }
        list->clear();
    }
    mDrawn.clear();
    mFound.clear();
}

std::string TPicture::GetName() const
{
    return mName;
}

std::string TPicture::Folder() const
{
    // A refused name yields an empty folder, which Load treats as nothing to read.
    return IsSafePictureName(mName) ? "data/hog/" + mName + "/" : std::string();
}

TPaintElement* TPicture::FindPaintElement(const std::string& name) const
{
    // Searches scenery only; objects are looked up by FindObject.
    for (TPaintElement* element : mScenery) {
        if (element->mName == name)
            return element;
    }
    return nullptr;
}

TPaintElement* TPicture::FindObject(const std::string& name) const
{
    for (TPaintElement* element : mObjects) {
        if (element->mName == name)
            return element;
    }
    return nullptr;
}

void TPicture::WritePicIni(IniFile& ini) const
{
    // The same lower-cased section that Load reads; each object writes its own keys into it.
    ini.SelectSection(Lowered(mName));
    for (TPaintElement* object : mObjects)
        object->SaveToIni(ini);
}

void TPicture::OnAttachedToManager(WidgetManager*)
{
    // The HasChild check keeps a second attach from adding the notepad twice.
    if (mParent != nullptr && !mParent->HasChild(&mNotepad))
        mParent->AddChild(&mNotepad);
}

void TPicture::Draw(Graphics&)
{
}

void TPicture::Load(bool loadNow)
{
    mScenery.clear();
    mObjects.clear();
    const std::string folder = Folder();
    if (folder.empty()) {
        PLOG_INFO("hog picture name \"%s\" refused: nothing read", mName.c_str());
        return;
    }
    const std::string section = Lowered(mName);

    IniFile layers;
    layers.Load(folder + "layers.ini");
    std::vector<std::string> layerKeys;
    layers.GetKeyNames(section, layerKeys);

    IniFile pic;
    pic.Load(folder + "pic.ini");
    std::vector<std::string> picKeys;
    pic.GetKeyNames(section, picKeys);

    // A line naming no layer is dropped from the keys (it stays in the file) and asks for a rewrite.
    bool rewrite = false;
    std::vector<std::string> kept;
    // A pic.ini key "trash/cup" is kept when layers.ini has "trash/cup/1"; a pic.ini key
    // "trash/old" that matches no layer marks the file for a rewrite.
    for (const std::string& key : picKeys) {
        const bool matches = std::any_of(layerKeys.begin(), layerKeys.end(),
                                         [&](const std::string& layer) { return KeysMatch(key, layer); });
        if (matches)
            kept.push_back(key);
        else
            rewrite = true;
    }

    pic.SelectSection(section);
    // Several layer keys of one element collapse into one element, because names that already have
    // an element are skipped.
    for (const std::string& key : layerKeys) {
        const std::string elementName = ElementNameOf(key);
        if (!StartsWith(key, kTrashPrefix, kTrashPrefixLength)) {
            if (FindPaintElement(elementName) == nullptr)
                mScenery.push_back(new TPaintElement(elementName, folder, layers, pic, loadNow));
            continue;
        }
        if (FindObject(elementName) == nullptr)
            mObjects.push_back(new TPaintElement(elementName, folder, layers, pic, loadNow));
        // An object with no pic.ini key of its own also forces a rewrite, so the saved file gains
        // that object.
        if (std::find(kept.begin(), kept.end(), elementName) == kept.end())
            rewrite = true;
    }

    if (rewrite) {
        // Writes every object into the selected section of the IniFile that was just read, then
        // saves it.
        WritePicIni(pic);
        if (!pic.Save())
            PLOG_INFO("hog picture \"%s\": cannot write %s", mName.c_str(), pic.mPath.c_str());
    }
    SortPaintElementsByDepth(mScenery);
    SortPaintElementsByDepth(mObjects);
}

TPaintElement* TPicture::HitTest(int x, int y) const
{
    // Subtracted in 64 bits before the conversion to float, so the subtraction cannot overflow
    // int.
    const float px = static_cast<float>(static_cast<int64_t>(x) - mPictureRect.mX);
    const float py = static_cast<float>(static_cast<int64_t>(y) - mPictureRect.mY);
    // The click point and its eight neighbours two pixels away, so a click just beside a thin
    // opaque edge still hits.
    static const float kOffsets[9][2] = {{0, 0},  {0, -2}, {0, 2},  {-2, 0}, {2, 0},
                                         {-2, -2}, {-2, 2}, {2, -2}, {2, 2}};
    TPaintElement* remembered = nullptr;
    // Walks mDrawn from its end, so elements later in the depth order are tested first.
    for (auto at = mDrawn.rbegin(); at != mDrawn.rend(); ++at) {
        TPaintElement* element = *at;
        if (element->mDepth == 0 || element->mIsEffect || element->mCurrent == nullptr)
            continue;
        for (const auto& offset : kOffsets) {
            if (!element->mCurrent->IsOpaqueAt(px + offset[0], py + offset[1]))
                continue;
            // An active element wins at once; an inactive one is only remembered, and it is
            // returned only when no active element lies under any of the nine points.
            if (!element->mInactive)
                return element;
            remembered = element;
        }
    }
    return remembered;
}

} // namespace Pavo
