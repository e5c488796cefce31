// Records, groups, errors, getters and the bound ids of the resource manager.
#include "framework/resources/ResourceManager.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/Font.h"
#include "framework/resources/XMLParser.h"

namespace Pavo {

// These globals stay null until BindResourceIds fills them, so code that reads them earlier gets
// null.
Font* FONT_BUTTON = nullptr;
Font* FONT_CORBEL = nullptr;
Font* FONT_DEFAULT = nullptr;
Font* FONT_HEAD = nullptr;
Font* FONT_TEXT = nullptr;
Font* FONT_TEXT_BOLD = nullptr;
Image* IMAGE_BUTTON_CROSS = nullptr;
Image* IMAGE_BUTTON_SKIP = nullptr;
Image* IMAGE_BUTTON_SKIP_OVER = nullptr;
Image* IMAGE_CURSOR_AIM = nullptr;
Image* IMAGE_CURSOR_AIM_HIT = nullptr;
Image* IMAGE_CURSOR_AIM_MISS = nullptr;
Image* IMAGE_CURSOR_ARROW = nullptr;
Image* IMAGE_CURSOR_ARROW_RED = nullptr;
Image* IMAGE_CURSOR_DOOR = nullptr;
Image* IMAGE_CURSOR_HAND = nullptr;
Image* IMAGE_CURSOR_HAND2 = nullptr;
Image* IMAGE_CURSOR_ITEM = nullptr;
Image* IMAGE_CURSOR_MAGNIFIER = nullptr;
Image* IMAGE_DARK_BACK = nullptr;
Image* IMAGE_FIELD_BORDER = nullptr;
Image* IMAGE_HINT = nullptr;
Image* IMAGE_HINT_CIRCLE = nullptr;
Image* IMAGE_HINT_RECH = nullptr;
Image* IMAGE_LINE = nullptr;
Image* IMAGE_LOOP = nullptr;
Image* IMAGE_PARTS = nullptr;

void ResourceManager::ImageRes::DeleteResource()
{
    // Drops only this record's reference to the shared image; the record stays in its map and can
    // be loaded again.
    mImage.Release();
}

void ResourceManager::SoundRes::DeleteResource()
{
    // -1 marks an unloaded sound, so a second call does nothing.
    if (mSoundId >= 0) {
        // The slot is handed back only when a sound manager can be found, but the id is reset to
        // -1 either way, so IsLoaded reports the record as unloaded.
        if (SoundManager* sounds = mOwner ? mOwner->GetSoundManager() : nullptr)
            sounds->FreeSoundSlot(mSoundId);
        mSoundId = -1;
    }
}

ResourceManager::FontRes::~FontRes()
{
    // After DeleteResource has run, mFont is null and this delete does nothing; otherwise it frees
    // the loaded font.
    delete mFont;
}

void ResourceManager::FontRes::DeleteResource()
{
    delete mFont;
    mFont = nullptr;
}

ResourceManager::ResourceManager(PavoAppBase* app) : mApp(app) {}

ResourceManager::~ResourceManager()
{
    // Each record is owned by the one map it was added to. The group lists only point at records,
    // so they are cleared, not deleted.
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& [id, res] : *map) {
            res->DeleteResource();
            delete res;
        }
        map->clear();
    }
    mResGroupMap.clear();
    mLoadedGroups.clear();
    // The group load cursor pointed into mResGroupMap, which is now empty.
    mCurResGroupList = nullptr;
    delete mXMLParser;
    mXMLParser = nullptr;
}

SoundManager* ResourceManager::GetSoundManager() const
{
    // A sound manager set with SetSoundManager takes priority over the application's.
    if (mSoundManager)
        return mSoundManager;
    return mApp ? mApp->mSoundManager : nullptr;
}

bool ResourceManager::ReportError(const std::string& text)
{
    // Only the first error since the last reset is kept and later calls change nothing, so the
    // text names the first failure rather than a follow-on one.
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = text;
    if (mXMLParser) {
        int line = mXMLParser->GetCurrentLine();
        if (line > 0)
            mError += " on Line " + std::to_string(line);
        std::string file = mXMLParser->GetFileName();
        if (!file.empty())
            mError += " in File '" + file + "'";
    }
    // Returning false lets callers write return ReportError(...) as their failure result.
    return false;
}

bool ResourceManager::IsLoaded(BaseRes* res)
{
    switch (res->mType) {
    case ResType_Image:
        return static_cast<ImageRes*>(res)->mImage.GetImage() != nullptr;
    case ResType_Sound:
        return static_cast<SoundRes*>(res)->mSoundId != -1;
    case ResType_Font:
        return static_cast<FontRes*>(res)->mFont != nullptr;
    }
    // A record of any other type counts as loaded, so LoadNextInGroup skips it.
    return true;
}

void ResourceManager::BeginGroupLoad(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    mCurResGroup = group;
    // operator[] creates an empty list for an unknown group, so loading such a group succeeds with
    // nothing loaded.
    mCurResGroupList = &mResGroupMap[group];
    // Loading resumes from this iterator. Appending to a std::list does not invalidate it.
    mCurResGroupListItr = mCurResGroupList->begin();
}

bool ResourceManager::LoadNextInGroup()
{
    // After the first failure nothing more loads until BeginGroupLoad clears the flag.
    if (mHasFailed || mCurResGroupList == nullptr)
        return false;
    // The loop returns after each real load, so one call loads at most one record, and callers
    // repeat the call until it returns false.
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        BaseRes* res = *mCurResGroupListItr++;
        // "!program" records are supplied by code, and records that are already loaded are passed
        // over without counting as a load.
        if (res->mFromProgram || IsLoaded(res))
            continue;
        switch (res->mType) {
        case ResType_Image:
            return LoadImageResource(static_cast<ImageRes*>(res));
        case ResType_Sound:
            return LoadSoundResource(static_cast<SoundRes*>(res));
        case ResType_Font:
            return LoadFontResource(static_cast<FontRes*>(res));
        }
    }
    // False means either that the group is finished or that a loader failed; HadError tells the
    // two apart.
    return false;
}

// Hook for subclasses, called after every successful load.
void ResourceManager::OnResourceLoaded(BaseRes*) {}

bool ResourceManager::LoadGroup(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    BeginGroupLoad(group);
    // The body is empty because LoadNextInGroup does all the work.
    while (LoadNextInGroup()) {
    }
    if (mHasFailed)
        return false;
    // Only a fully loaded group is marked. After a failure the group stays out of mLoadedGroups,
    // although the records loaded before the failure stay loaded.
    mLoadedGroups.insert(group);
    return true;
}

void ResourceManager::FreeGroupInMap(ResMap& map, const std::string& group)
{
    // An empty group name frees every record in the map.
    for (auto& [id, res] : map)
        if (group.empty() || res->mResGroup == group)
            res->DeleteResource();
}

void ResourceManager::FreeGroup(const std::string& group)
{
    FreeGroupInMap(mImageMap, group);
    FreeGroupInMap(mSoundMap, group);
    FreeGroupInMap(mFontMap, group);
    // The records stay in the maps and group lists, so the group can be loaded again.
    mLoadedGroups.erase(group);
}

SharedImageRef ResourceManager::RequireImage(const std::string& id)
{
    auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        auto* res = static_cast<ImageRes*>(it->second);
        // A known id whose image is not loaded is treated like an unknown id.
        if (res->mImage.GetImage() != nullptr)
            return res->mImage;
    }
    ReportError(FormatString("Image resource not found: %s", id.c_str()));
    // ReportError keeps only the first error since the last reset, so the exception may carry the
    // text of an earlier error instead of this one.
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::RequireSound(const std::string& id)
{
    auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        auto* res = static_cast<SoundRes*>(it->second);
        if (res->mSoundId != -1)
            return res->mSoundId;
    }
    ReportError(FormatString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::RequireFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        auto* res = static_cast<FontRes*>(it->second);
        if (res->mFont != nullptr)
            return res->mFont;
    }
    ReportError(FormatString("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::GetFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    // Unlike RequireFont, an unknown id or a known but unloaded one gives null here, with no error
    // recorded.
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second)->mFont;
}

bool BindResourceIds(ResourceManager* manager)
{
    struct FontId
    {
        Font** global;
        const char* id;
    };
    struct ImageId
    {
        Image** global;
        const char* id;
    };
    // Static tables that are walked in order. Fonts bind before images, and an exception stops at
    // the first missing id, so the later globals keep their values.
    static const FontId kFonts[] = {
        {&FONT_BUTTON, "FONT_BUTTON"}, {&FONT_CORBEL, "FONT_CORBEL"}, {&FONT_DEFAULT, "FONT_DEFAULT"},
        {&FONT_HEAD, "FONT_HEAD"},     {&FONT_TEXT, "FONT_TEXT"},     {&FONT_TEXT_BOLD, "FONT_TEXT_BOLD"},
    };
    static const ImageId kImages[] = {
        {&IMAGE_BUTTON_CROSS, "IMAGE_BUTTON_CROSS"},
        {&IMAGE_BUTTON_SKIP, "IMAGE_BUTTON_SKIP"},
        {&IMAGE_BUTTON_SKIP_OVER, "IMAGE_BUTTON_SKIP_OVER"},
        {&IMAGE_CURSOR_AIM, "IMAGE_CURSOR_AIM"},
        {&IMAGE_CURSOR_AIM_HIT, "IMAGE_CURSOR_AIM_HIT"},
        {&IMAGE_CURSOR_AIM_MISS, "IMAGE_CURSOR_AIM_MISS"},
        {&IMAGE_CURSOR_ARROW, "IMAGE_CURSOR_ARROW"},
        {&IMAGE_CURSOR_ARROW_RED, "IMAGE_CURSOR_ARROW_RED"},
        {&IMAGE_CURSOR_DOOR, "IMAGE_CURSOR_DOOR"},
        {&IMAGE_CURSOR_HAND, "IMAGE_CURSOR_HAND"},
        {&IMAGE_CURSOR_HAND2, "IMAGE_CURSOR_HAND2"},
        {&IMAGE_CURSOR_ITEM, "IMAGE_CURSOR_ITEM"},
        {&IMAGE_CURSOR_MAGNIFIER, "IMAGE_CURSOR_MAGNIFIER"},
        {&IMAGE_DARK_BACK, "IMAGE_DARK_BACK"},
        {&IMAGE_FIELD_BORDER, "IMAGE_FIELD_BORDER"},
        {&IMAGE_HINT, "IMAGE_HINT"},
        {&IMAGE_HINT_CIRCLE, "IMAGE_HINT_CIRCLE"},
        {&IMAGE_HINT_RECH, "IMAGE_HINT_RECH"},
        {&IMAGE_LINE, "IMAGE_LINE"},
        {&IMAGE_LOOP, "IMAGE_LOOP"},
        {&IMAGE_PARTS, "IMAGE_PARTS"},
    };
    if (manager == nullptr)
        return false;
    try {
        for (const FontId& font : kFonts)
            *font.global = manager->RequireFont(font.id);
        // The record's own reference keeps the image alive; the global holds the plain pointer.
        for (const ImageId& image : kImages)
            *image.global = manager->RequireImage(image.id).GetImage();
    } catch (const ResourceManagerException&) {
        // The failure text stays in the manager, where GetErrorText returns it for the caller to
        // show.
        return false;
    }
    return true;
}

bool BindResourceIds()
{
    // Without an application nothing is bound and the result is false.
    return BindResourceIds(gAppBase ? gAppBase->mResourceManager : nullptr);
}

} // namespace Pavo
