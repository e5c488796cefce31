/*
 * Holds what every layer description shares: it reads the common XML attributes, offers editor
 * rows and applies name-based rules. It guards the kind-specific load and unload with mLoaded, so
 * each runs once per change of state. Images are fetched through the application's image reader,
 * and a logged miss gives null. A memory image's pixels can be exported as a PNG under the pool
 * folder, after a check on its relative path. On refusal or failure the export answers an empty
 * path.
 */
#include "src/game/quest/Layer/QstLayerData.h"

#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/LayerPropertySink.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/app/PavoAppBase.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ImageLib.h"
#include "platform/win32/WinFile.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

namespace Pavo {

QstLayerData::QstLayerData(int32_t depth) : mDepth(depth) {}

QstLayerData::~QstLayerData() = default;

bool QstLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont&, const std::string&, TPoint<float>&,
                                 QstFieldLayer*)
{
    // The current colour is the default, so a missing attribute keeps whatever the constructor
    // set.
    mColor = element->GetColor(mColor);
    mMouseVisible = element->GetBool("mouse_visible", mMouseVisible);
    mDisabled = element->GetBool("disabled", mDisabled);
    if (element->HasAttribute("fade_time")) {
        const float fadeTime = element->GetFloat("fade_time", 0);
        // No time (zero, negative or not a number) means the change is instant.
        mFadeSpeed = fadeTime > 0 ? 1.0f / fadeTime : std::numeric_limits<float>::infinity();
    }
    // Only the attribute's presence is tested, so any value, even "false", sets the flag.
    if (element->HasAttribute("force_load"))
        mForceLoad = true;
    return true;
}

namespace {

std::wstring EditorSizeText(float size)
{
    wchar_t text[64];
    // %g drops needless zeros: 128 prints as "128" and 12.5 as "12.5".
    std::swprintf(text, 64, L"%g", static_cast<double>(size));
    return text;
}

} // namespace

void QstLayerData::BuildProperties(LayerPropertySink& sink)
{
    sink.AddFixedText(L"Width", EditorSizeText(mWidth));
    sink.AddFixedText(L"Height", EditorSizeText(mHeight));
    sink.AddBool(L"Disabled", &mDisabled);
    sink.AddBool(L"Mouse visible", &mMouseVisible);
    sink.AddColor(L"Color", &mColor);
}

bool QstLayerData::QueryFirst(int32_t)
{
    return false;
}

bool QstLayerData::QuerySecond(int32_t)
{
    return false;
}

std::string QstLayerData::SavePoolImage(std::string& path, int32_t&, int32_t&)
{
    path.clear();
    return path;
}

bool QstLayerData::QueryThird()
{
    return false;
}

void QstLayerData::EnsureLoaded()
{
    if (mLoaded)
        return;
    // The flag is set before DoLoad, so any second call returns early until EnsureUnloaded clears
    // it.
    mLoaded = true;
    DoLoad();
}

void QstLayerData::EnsureUnloaded()
{
    if (!mLoaded)
        return;
    mLoaded = false;
    DoUnload();
}

void QstLayerData::LoadIfShown(bool shown)
{
    // All four must hold; a field that has never been shown loads nothing here.
    if (mLoadOnShow && mVisible && mGroupVisible && shown)
        EnsureLoaded();
}

void QstLayerData::ApplyNamingRules(const std::string& name)
{
    // "hall/door_fx" loses mouse visibility and "hall/_door" is disabled; the length check keeps a
    // trailing "/" from reading past the end.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "_fx") == 0)
        mMouseVisible = false;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos && slash + 1 < name.size() && name[slash + 1] == '_')
        mDisabled = true;
}

Image* QstLayerData::LoadLayerImage(const std::string& path)
{
    // With no application the image is null and the miss is still logged.
    Image* image = gAppBase ? gAppBase->GetImage(path, true) : nullptr;
    if (!image)
        PLOG_ERROR("Image not found: \"%s\"", path.c_str());
    return image;
}

Image* QstLayerData::LoadSizedImage(const std::string& path)
{
    Image* image = LoadLayerImage(path);
    if (image) {
        // The layer's size follows the loaded picture; a miss leaves the previous size in place.
        mWidth = static_cast<float>(image->mWidth);
        mHeight = static_cast<float>(image->mHeight);
    }
    return image;
}

namespace {

// Content names only: nothing absolute and no step out of the pool folder.
bool IsSafeContentPath(const std::string& path)
{
    // Refuses an empty path, a leading "/" or "\", and a drive prefix such as "C:".
    if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':'))
        return false;
    size_t start = 0;
    // Using <= checks the last segment too: "a/../b" splits into "a", "..", "b" and is refused,
    // while "a..b" passes. Past the end, start goes beyond the size and the loop stops.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Every missing folder of the file's path, parent first.
void CreateParentFolders(const std::string& path)
{
    // "data\PoolItems\x\y.png" creates "data", then "data\PoolItems", then "data\PoolItems\x"; a
    // leading separator is skipped, and folders that already exist are left as they are.
    for (size_t at = path.find_first_of("/\\"); at != std::string::npos; at = path.find_first_of("/\\", at + 1))
        if (at > 0)
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

} // namespace

std::string QstLayerData::ExportPoolImage(Image* image, std::string& path, int32_t& width, int32_t& height)
{
    // Cleared first, so every early return answers an empty path.
    path.clear();
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return path;
    if (!IsSafeContentPath(source->mFilePath)) {
        PLOG_ERROR("Pool image path refused: \"%s\"", source->mFilePath.c_str());
        return path;
    }
    const uint32_t* pixels = source->GetPixels();
    ImageLib::Image copy(source->mWidth, source->mHeight);
    // Stops if the source has no pixels or the copy got no buffer.
    if (!pixels || !copy.mBits)
        return path;
    std::memcpy(copy.mBits, pixels, sizeof(uint32_t) * source->PixelCount());
    const std::string target = "data\\PoolItems\\" + source->mFilePath + ".png";
    CreateParentFolders(target);
    if (!ImageLib::SavePng(&copy, target.c_str())) {
        PLOG_ERROR("Can't write pool image \"%s\"", target.c_str());
        return path;
    }
    // The path and size are set only after the PNG was written.
    path = target;
    width = source->mWidth;
    height = source->mHeight;
    return path;
}

} // namespace Pavo
