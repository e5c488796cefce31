// The resource manifest: groups of Image, Sound, Font and SetDefaults elements read into records.
#include "framework/resources/ResourceManager.h"

#include "framework/base/AnsiText.h"
#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "framework/resources/XMLParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace Pavo {

namespace {

// Frame counts and list lengths beyond this are content errors, not animations.
constexpr int kMaxFrames = 4096;

using Element = XMLParserElement;

bool HasAttribute(const Element* element, const wchar_t* name)
{
    // Checks presence only, so an attribute given as an empty string still counts.
    return element->mAttributes.count(name) != 0;
}

std::string Attribute(const Element* element, const wchar_t* name)
{
    auto it = element->mAttributes.find(name);
    // A missing attribute and an empty one both read as an empty string; HasAttribute tells them
    // apart.
    return it == element->mAttributes.end() ? std::string() : WideToAnsiText(it->second);
}

// The leading decimal number at text[pos] (blanks and a sign allowed), saturating to 32 bits;
// 0 when there is none.
int LeadingNumber(const std::string& text, size_t pos = 0)
{
    // e.g. "  -12px" gives -12, "abc" gives 0 and "99999999999" gives INT_MAX.
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    long long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos)
        value = std::min<long long>(value * 10 + (text[pos] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Hexadecimal as "%x" reads it (blanks, an optional "0x"); false when no digit follows.
bool ParseHex(const std::string& text, uint32_t& out)
{
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    // "0x" is skipped only when a hex digit follows, so "0x" alone reads as 0 from its leading
    // zero.
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
        pos + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos + 2])))
        pos += 2;
    uint64_t value = 0;
    size_t start = pos;
    for (; pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
        // The cap keeps the value from overflowing, so "1FFFFFFFF" gives 0xFFFFFFFF.
        value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10),
                                   0xFFFFFFFFull);
    }
    // On failure out keeps its old value, so an unreadable alphacolor leaves the default.
    if (pos == start)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// "1,2,,3" gives 1, 2, 0, 3. False when the list is longer than any animation may be.
bool ParseIntList(const std::string& text, std::vector<int32_t>& list)
{
    list.clear();
    size_t pos = 0;
    for (;;) {
        // The check comes before each push, so 4096 items pass and a 4097th fails.
        if (list.size() >= static_cast<size_t>(kMaxFrames))
            return false;
        // Each item starts right after the previous comma. LeadingNumber stops at the comma or any
        // other non-digit, and an empty text gives a single 0.
        list.push_back(LeadingNumber(text, pos));
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            return true;
        pos = comma + 1;
    }
}

std::string StripOneTrailingSeparator(std::string text)
{
    // Only one separator is removed: "gfx//" becomes "gfx/".
    if (!text.empty() && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    return text;
}

} // namespace

// Fills in what the manifest leaves out: the ping-pong map, the begin and end delays, the total.
static void CompleteAnimation(ImageAnimation& anim, int frameCount, int beginDelay, int endDelay)
{
    // At least one frame and a delay of at least 1, so missing delays never give frames of no
    // length.
    anim.mFrameCount = std::max(1, frameCount);
    anim.mFrameDelay = std::max(1, anim.mFrameDelay);
    // Builds the map forward and then back without repeating the ends: 4 frames give 0,1,2,3,2,1,
    // which is 6 steps. This replaces any framemap from the manifest.
    if (anim.mType == ImageAnimation::ANIM_PINGPONG && anim.mFrameCount > 1) {
        anim.mFrameMap.clear();
        for (int i = 0; i < anim.mFrameCount; ++i)
            anim.mFrameMap.push_back(i);
        for (int i = anim.mFrameCount - 2; i >= 1; --i)
            anim.mFrameMap.push_back(i);
    }
    // With a map, the frame count becomes the map's length instead of the number of image cells.
    if (!anim.mFrameMap.empty())
        anim.mFrameCount = static_cast<int32_t>(anim.mFrameMap.size());
    // The begin delay overrides the first frame's delay and creates the per-frame list when there
    // is none.
    if (beginDelay > 0) {
        if (anim.mPerFrameDelay.empty())
            anim.mPerFrameDelay.resize(1, 0);
        anim.mPerFrameDelay[0] = beginDelay;
    }
    if (endDelay > 0) {
        // mFrameCount is at least 1 here, so last never underflows.
        size_t last = static_cast<size_t>(anim.mFrameCount - 1);
        if (anim.mPerFrameDelay.size() <= last)
            anim.mPerFrameDelay.resize(last + 1, 0);
        anim.mPerFrameDelay[last] = endDelay;
    }
    long long total = 0;
    if (anim.mPerFrameDelay.empty()) {
        total = static_cast<long long>(anim.mFrameCount) * anim.mFrameDelay;
    } else {
        // The list is cut or padded to the frame count, and entries below 1 take the common delay.
        // E.g. delay 50, list "10,,30" and 4 frames give 10,50,30,50 and a total of 140.
        anim.mPerFrameDelay.resize(static_cast<size_t>(anim.mFrameCount), 0);
        for (int32_t& delay : anim.mPerFrameDelay) {
            if (delay < 1)
                delay = anim.mFrameDelay;
            total += delay;
        }
    }
    // Summed in long long and capped to fit the int32 field.
    anim.mTotalDuration = static_cast<int32_t>(std::min<long long>(total, INT_MAX));
    if (!anim.mFrameMap.empty())
        anim.mFrameMap.resize(static_cast<size_t>(anim.mFrameCount), 0);
}

bool ResourceManager::ReadManifestFile(const std::string& path)
{
    // A fresh parser is made for each file. It must exist while the file is read so that
    // ReportError can add the line and file.
    delete mXMLParser;
    mXMLParser = new XMLParser();
    if (!mXMLParser->OpenFile(path)) {
        ReportError("Resource file not found: " + path);
    } else {
        XMLParserElement element;
        bool gotStart = false;
        // Skips everything up to the first start tag, which must be the root.
        while (mXMLParser->NextElement(&element)) {
            if (element.mType == XMLParserElement::TYPE_START) {
                gotStart = true;
                break;
            }
        }
        if (mXMLParser->HasFailed())
            ReportError(WideToAnsiText(mXMLParser->GetErrorText()));
        // This branch is also taken when the file had no start tag at all.
        if (!gotStart || element.mValue != L"ResourceManifest" || mXMLParser->HasFailed())
            ReportError("Expecting ResourceManifest tag");
        else
            ReadManifestGroups();
        if (mXMLParser->HasFailed())
            ReportError(WideToAnsiText(mXMLParser->GetErrorText()));
    }
    // Errors recorded after this point carry no line or file.
    delete mXMLParser;
    mXMLParser = nullptr;
    // mHasFailed is not cleared here, so an error recorded before the call also gives false.
    return !mHasFailed;
}

bool ResourceManager::ReadManifestGroups()
{
    XMLParserElement element;
    // End tags and other element types at top level, such as the closing root tag, are passed
    // over.
    while (mXMLParser->NextElement(&element)) {
        if (element.mType == XMLParserElement::TYPE_START) {
            if (element.mValue != L"Resources")
                return ReportError("Invalid Section '" + WideToAnsiText(element.mValue) + "'");
            std::string id = Attribute(&element, L"id");
            if (id.empty())
                return ReportError("No id specified.");
            mCurResGroup = id;
            // A group id may appear in several Resources sections, and they all append to the same
            // list.
            mCurResGroupList = &mResGroupMap[id];
            if (!ReadGroupElements())
                return false;
        } else if (element.mType == XMLParserElement::TYPE_ELEMENT) {
            return ReportError("Element Not Expected '" + WideToAnsiText(element.mValue) + "'");
        }
    }
    return true;
}

bool ResourceManager::ReadGroupElements()
{
    XMLParserElement element;
    while (mXMLParser->NextElement(&element)) {
        if (element.mType == XMLParserElement::TYPE_START) {
            bool ok = false;
            if (element.mValue == L"Image")
                ok = ReadImageElement(&element);
            else if (element.mValue == L"Sound")
                ok = ReadSoundElement(&element);
            else if (element.mValue == L"Font")
                ok = ReadFontElement(&element);
            else if (element.mValue == L"SetDefaults")
                ok = ReadDefaultsElement(&element);
            else
                return ReportError("Invalid Section '" + WideToAnsiText(element.mValue) + "'");
            if (!ok)
                return false;
            // Each element is empty: its own end comes next, with at most comments before it.
            XMLParserElement end;
            bool ended = false;
            while (mXMLParser->NextElement(&end)) {
                if (end.mType == XMLParserElement::TYPE_COMMENT)
                    continue;
                ended = end.mType == XMLParserElement::TYPE_END;
                if (!ended)
                    return ReportError("Unexpected element found.");
                break;
            }
            if (!ended)
                return ReportGroupCutOff();
        } else if (element.mType == XMLParserElement::TYPE_ELEMENT) {
            return ReportError("Element Not Expected '" + WideToAnsiText(element.mValue) + "'");
        } else if (element.mType == XMLParserElement::TYPE_END) {
            // The end tag of the Resources section closes the group.
            return true;
        }
    }
    // The input ran out before the group's end tag.
    return ReportGroupCutOff();
}

bool ResourceManager::ReportGroupCutOff()
{
    // The parser's own failure is reported by the caller; an input that simply stops inside a
    // group would otherwise read as a shorter group.
    if (mXMLParser->HasFailed())
        return false;
    return ReportError("Unexpected End of File");
}

bool ResourceManager::ReadCommonAttributes(XMLParserElement* element, BaseRes* res, ResMap& map)
{
    std::string path = Attribute(element, L"path");
    if (path.empty())
        return ReportError("No path specified.");
    // "!program" marks a record supplied by code, which LoadNextInGroup never loads.
    res->mFromProgram = path == "!program";
    // Paths starting with '!' are special forms and are kept as given; the others get the default
    // path, e.g. "images/" and "a.png" give "images/a.png".
    res->mPath = path[0] == '!' ? path : mDefaultPath + path;
    std::string id = Attribute(element, L"id");
    // An id attribute that is given but empty yields the prefix alone.
    res->mId = mDefaultIdPrefix + (HasAttribute(element, L"id") ? id : GetFileNameNoExt(res->mPath));
    res->mResGroup = mCurResGroup;
    // On a duplicate id the record is in neither the map nor the group list, and the caller's
    // unique_ptr deletes it.
    if (!map.emplace(res->mId, res).second)
        return ReportError("Resource already defined.");
    // Outside a Resources section no list is set yet, so the current group's list is looked up
    // here.
    if (mCurResGroupList == nullptr)
        mCurResGroupList = &mResGroupMap[mCurResGroup];
    mCurResGroupList->push_back(res);
    return true;
}

bool ResourceManager::ReadImageElement(XMLParserElement* element)
{
    auto res = std::make_unique<ImageRes>();
    if (!ReadCommonAttributes(element, res.get(), mImageMap))
        return false;
    // The map owns the record from here on.
    ImageRes* image = res.release();

    // These flags depend only on whether the attribute is present; nopal turns palettizing off.
    image->mPalletize = !HasAttribute(element, L"nopal");
    image->mA4R4G4B4 = HasAttribute(element, L"a4r4g4b4");
    image->mA8R8G8B8 = HasAttribute(element, L"a8r8g8b8");
    image->mDDSurface = HasAttribute(element, L"ddsurface");
    image->mMinimizeSubdivisions = HasAttribute(element, L"minsubdivide");
    const bool in3D = mApp != nullptr && mApp->DisplayDrawsIn3D();
    // The choice between the 2D and 3D attributes uses the display mode at the time the manifest
    // is read.
    image->mPurgeBits = HasAttribute(element, L"nobits") || (in3D && HasAttribute(element, L"nobits3d")) ||
                        (!in3D && HasAttribute(element, L"nobits2d"));
    if (HasAttribute(element, L"alphaimage"))
        image->mAlphaImage = mDefaultPath + Attribute(element, L"alphaimage");
    if (HasAttribute(element, L"alphacolor"))
        ParseHex(Attribute(element, L"alphacolor"), image->mAlphaColor);
    image->mVariant = Attribute(element, L"variant");
    if (HasAttribute(element, L"alphagrid"))
        image->mAlphaGridImage = mDefaultPath + Attribute(element, L"alphagrid");
    // A grid of no cells would divide by zero and give cells of no size.
    if (HasAttribute(element, L"rows"))
        image->mRows = std::max(1, LeadingNumber(Attribute(element, L"rows")));
    if (HasAttribute(element, L"cols"))
        image->mCols = std::max(1, LeadingNumber(Attribute(element, L"cols")));

    std::string anim = Attribute(element, L"anim");
    std::transform(anim.begin(), anim.end(), anim.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ImageAnimation& info = image->mAnimInfo;
    if (!HasAttribute(element, L"anim") || anim == "none")
        info.mType = ImageAnimation::ANIM_NONE;
    else if (anim == "once")
        info.mType = ImageAnimation::ANIM_ONCE;
    else if (anim == "loop")
        info.mType = ImageAnimation::ANIM_LOOP;
    else if (anim == "pingpong")
        info.mType = ImageAnimation::ANIM_PINGPONG;
    else
        return ReportError("Invalid animation type.");

    if (info.mType != ImageAnimation::ANIM_NONE) {
        // Frames run along the longer of the two grid directions, e.g. 1 row and 8 columns give 8
        // frames.
        int frameCount = std::max(image->mRows, image->mCols);
        // Errors from here on return after the record has entered its map and group list, so it
        // stays registered.
        if (frameCount > kMaxFrames)
            return ReportError("Invalid animation type.");
        if (HasAttribute(element, L"framedelay"))
            info.mFrameDelay = LeadingNumber(Attribute(element, L"framedelay"));
        // A missing attribute reads as empty and gives 0, which CompleteAnimation treats as no
        // begin or end delay.
        int beginDelay = LeadingNumber(Attribute(element, L"begindelay"));
        int endDelay = LeadingNumber(Attribute(element, L"enddelay"));
        if (HasAttribute(element, L"perframedelay") &&
            !ParseIntList(Attribute(element, L"perframedelay"), info.mPerFrameDelay))
            return ReportError("Invalid animation type.");
        if (HasAttribute(element, L"framemap") && !ParseIntList(Attribute(element, L"framemap"), info.mFrameMap))
            return ReportError("Invalid animation type.");
        CompleteAnimation(info, frameCount, beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ReadSoundElement(XMLParserElement* element)
{
    auto res = std::make_unique<SoundRes>(this);
    if (!ReadCommonAttributes(element, res.get(), mSoundMap))
        return false;
    SoundRes* sound = res.release();
    if (HasAttribute(element, L"volume")) {
        std::string text = Attribute(element, L"volume");
        char* end = nullptr;
        double volume = std::strtod(text.c_str(), &end);
        // The sound layer turns the volume into an integer level: infinity or NaN cannot be one.
        if (end != text.c_str() && !std::isfinite(volume))
            return ReportError("Invalid volume");
        if (end != text.c_str())
            sound->mVolume = volume;
    }
    if (HasAttribute(element, L"pan")) {
        std::string text = Attribute(element, L"pan");
        // Text that is not a number gives 0, meaning no pan. Values outside ±10000 are errors.
        long long pan = std::strtoll(text.c_str(), nullptr, 10);
        if (pan < -10000 || pan > 10000)
            return ReportError("Invalid pan");
        sound->mPanning = static_cast<int>(pan);
    }
    return true;
}

bool ResourceManager::ReadFontElement(XMLParserElement* element)
{
    auto res = std::make_unique<FontRes>();
    if (!ReadCommonAttributes(element, res.get(), mFontMap))
        return false;
    FontRes* font = res.release();
    // Read for every font; LoadFontResource decides what to do with it.
    font->mImagePath = Attribute(element, L"image");
    static const std::string kSysPrefix = "!sys:";
    // "!sys:" names a system font, so "!sys:Name" leaves "Name" as the path.
    if (font->mPath.compare(0, kSysPrefix.size(), kSysPrefix) == 0) {
        font->mSysFont = true;
        font->mPath = font->mPath.substr(kSysPrefix.size());
        font->mSize = HasAttribute(element, L"size") ? LeadingNumber(Attribute(element, L"size")) : 0;
        // A missing, non-numeric or non-positive size is an error for system fonts.
        if (font->mSize <= 0)
            return ReportError("SysFont needs point size");
        font->mBold = HasAttribute(element, L"bold");
        font->mItalic = HasAttribute(element, L"italic");
        font->mUnderline = HasAttribute(element, L"underline");
    } else {
        font->mSysFont = false;
    }
    return true;
}

bool ResourceManager::ReadDefaultsElement(XMLParserElement* element)
{
    if (HasAttribute(element, L"path")) {
        // An empty path clears the default: "/" alone would name the root of the file system.
        std::string path = StripOneTrailingSeparator(Attribute(element, L"path"));
        // "gfx\\" and "gfx/" both become "gfx/", while an empty path or a lone separator clears
        // the default.
        mDefaultPath = path.empty() ? std::string() : path + "/";
    }
    if (HasAttribute(element, L"idprefix"))
        mDefaultIdPrefix = StripOneTrailingSeparator(Attribute(element, L"idprefix"));
    return true;
}

} // namespace Pavo
