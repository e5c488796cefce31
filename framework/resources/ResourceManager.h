// The images, sounds and fonts the program addresses by string id, sorted into named groups and
// filled from the XML resource manifest. Groups load as a whole; getters hand out what is loaded.
// Main thread only: the maps are filled and loaded at start-up, before any loading thread runs.
#pragma once

#include "framework/images/ImageAnimation.h"
#include "framework/images/SharedImage.h"

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <set>
#include <string>

namespace Pavo {

class Font;
class Image;
class PavoAppBase;
class SoundManager;
class XMLParser;
class XMLParserElement;

// A resource id that is not loaded; carries the manager's error text at the time of the throw.
class ResourceManagerException : public std::exception
{
public:
    explicit ResourceManagerException(const std::string& what) : mWhat(what) {}
    const char* what() const noexcept override { return mWhat.c_str(); }

    std::string mWhat;
};

class ResourceManager
{
public:
    enum ResType
    {
        ResType_Image = 0,
        ResType_Sound = 1,
        ResType_Font = 2
    };

    class BaseRes
    {
    public:
        virtual ~BaseRes() = default;
        // Frees the loaded resource; the record stays and can be loaded again.
        virtual void DeleteResource() {}

        int mType = ResType_Image;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        bool mFromProgram = false;
    };

    class ImageRes : public BaseRes
    {
    public:
        ImageRes() { mType = ResType_Image; }
        void DeleteResource() override;

        SharedImageRef mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        ImageAnimation mAnimInfo;
    };

    class SoundRes : public BaseRes
    {
    public:
        explicit SoundRes(ResourceManager* owner) : mOwner(owner) { mType = ResType_Sound; }
        void DeleteResource() override;

        ResourceManager* mOwner;
        int mSoundId = -1;
        double mVolume = -1.0;
        int mPanning = 0;
    };

    class FontRes : public BaseRes
    {
    public:
        FontRes() { mType = ResType_Font; }
        ~FontRes() override;
        void DeleteResource() override;

        Font* mFont = nullptr;
        std::string mImagePath;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        int mSize = 0;
    };

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList>;

    explicit ResourceManager(PavoAppBase* app);

    // Reading the manifest.
    virtual bool ReadCommonAttributes(XMLParserElement* element, BaseRes* res, ResMap& map);
    virtual bool ReadSoundElement(XMLParserElement* element);
    virtual bool ReadImageElement(XMLParserElement* element);
    virtual bool ReadFontElement(XMLParserElement* element);
    virtual bool ReadDefaultsElement(XMLParserElement* element);
    virtual bool ReadGroupElements();
    // The input ended inside a group: an error unless the parser already has one.
    bool ReportGroupCutOff();
    // Freeing and loading.
    virtual void FreeGroup(const std::string& group);
    virtual void FreeGroupInMap(ResMap& map, const std::string& group);
    virtual bool LoadImageResource(ImageRes* res);
    virtual bool LoadFontResource(FontRes* res);
    virtual bool LoadSoundResource(SoundRes* res);
    virtual ~ResourceManager();
    virtual bool LoadNextInGroup();
    virtual void OnResourceLoaded(BaseRes* res);
    virtual void BeginGroupLoad(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    // Getters: throw ResourceManagerException when the id is unknown or not loaded.
    virtual SharedImageRef RequireImage(const std::string& id);
    virtual int RequireSound(const std::string& id);
    virtual Font* RequireFont(const std::string& id);

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    bool ReadManifestFile(const std::string& path);
    // Records the first error since the last reset (with the manifest line and file while it is
    // read); always false.
    bool ReportError(const std::string& text);
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }
    // The loaded font of a font resource, or null; records no error.
    Font* GetFont(const std::string& id);
    bool IsGroupLoaded(const std::string& group) const { return mLoadedGroups.count(group) != 0; }

    // The sound manager sounds load into: the one set here, else the application's.
    SoundManager* GetSoundManager() const;
    void SetSoundManager(SoundManager* soundManager) { mSoundManager = soundManager; }

    PavoAppBase* mApp;
    SoundManager* mSoundManager = nullptr;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    ResGroupMap mResGroupMap;
    std::set<std::string> mLoadedGroups;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;
    XMLParser* mXMLParser = nullptr;
    std::string mError;
    bool mHasFailed = false;

private:
    bool ReadManifestGroups();
    bool LoadAlphaImage(ImageRes* res, Image* image);
    bool LoadAlphaGridImage(ImageRes* res, Image* image);
    // Whether the record holds its resource.
    static bool IsLoaded(BaseRes* res);
};

// The fonts and images the framework and the game address directly, bound at start-up.
extern Font* FONT_BUTTON;
extern Font* FONT_CORBEL;
extern Font* FONT_DEFAULT;
extern Font* FONT_HEAD;
extern Font* FONT_TEXT;
extern Font* FONT_TEXT_BOLD;
extern Image* IMAGE_BUTTON_CROSS;
extern Image* IMAGE_BUTTON_SKIP;
extern Image* IMAGE_BUTTON_SKIP_OVER;
extern Image* IMAGE_CURSOR_AIM;
extern Image* IMAGE_CURSOR_AIM_HIT;
extern Image* IMAGE_CURSOR_AIM_MISS;
extern Image* IMAGE_CURSOR_ARROW;
extern Image* IMAGE_CURSOR_ARROW_RED;
extern Image* IMAGE_CURSOR_DOOR;
extern Image* IMAGE_CURSOR_HAND;
extern Image* IMAGE_CURSOR_HAND2;
extern Image* IMAGE_CURSOR_ITEM;
extern Image* IMAGE_CURSOR_MAGNIFIER;
extern Image* IMAGE_DARK_BACK;
extern Image* IMAGE_FIELD_BORDER;
extern Image* IMAGE_HINT;
extern Image* IMAGE_HINT_CIRCLE;
extern Image* IMAGE_HINT_RECH;
extern Image* IMAGE_LINE;
extern Image* IMAGE_LOOP;
extern Image* IMAGE_PARTS;

// Binds the globals above, fonts first, from the given manager; false at the first id that is
// missing (the globals bound before it keep their values).
bool BindResourceIds(ResourceManager* manager);
// The same from the application's resource manager.
bool BindResourceIds();

} // namespace Pavo
