/*
 * Builds a frame animation description from the scene's painted layer records. DoInitFromXML
 * claims each record whose name starts with the mask, takes depth and a starting position from the
 * first match, and turns every frame position into an offset from the top-left of all matches.
 * DoLoad then loads each frame's image and sizes the description to the union of their rectangles;
 * DoUnload frees them. Group visibility and the pool picture read the same frame list.
 */
#include "src/game/quest/Layer/QstAnimLayerData.h"

#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/graphics/Rect.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"

#include <algorithm>

namespace Pavo {

QstAnimLayerData::QstAnimLayerData(int32_t depth) : QstLayerData(depth) {}

QstAnimLayerData::~QstAnimLayerData()
{
    EnsureUnloaded();
}

bool QstAnimLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                     const std::string& ownerName, TPoint<float>& position,
                                     QstFieldLayer* fieldLayer)
{
    if (!QstLayerData::DoInitFromXML(element, context, ownerName, position, fieldLayer))
        return false;
    if (!element->ReadString("anim_mask", mMask))
        return false;
    // An empty mask would prefix-match every record.
    if (mMask.empty()) {
        element->ReportError("Mask can't by empty");
        return false;
    }
    // The naming rules look at the folder's own name, without its closing "/".
    std::string ruleName = mMask;
    // The mask is not empty here, so back() is valid; "door/" gives "door".
    if (ruleName.back() == '/')
        ruleName.pop_back();
    ApplyNamingRules(ruleName);
    mFolder = context.mFolder;

    bool first = true;
    for (PsdLayerRecord& record : context.mLayerRecords) {
        if (record.mName.compare(0, mMask.size(), mMask) != 0)
            continue;
        if (first) {
            // Each earlier user of the record lifts the depth by one: a record at depth 10 already
            // used twice gives 12.
            mDepth = OffsetDepth(record.mDepth, static_cast<int64_t>(record.mUsers.size()));
            record.mUsers.push_back(fieldLayer);
            // The first match seeds the position, so the minimum below starts from a real frame.
            position.mX = record.mX;
            position.mY = record.mY;
            first = false;
        }
        record.mUsed = true;
        mFrames.push_back(Frame{record.mName, nullptr, record.mX, record.mY});
        position.mX = std::min(position.mX, record.mX);
        position.mY = std::min(position.mY, record.mY);
    }
    if (mFrames.empty()) {
        PLOG_ERROR("No one layer match mask: \"%s\" (%s; layer set \"%s\")", mMask.c_str(),
                   element->Source().c_str(), context.mFolder.c_str());
        return false;
    }
    // Frames at x 120 and 100 give position 100 and offsets 20 and 0.
    for (Frame& frame : mFrames) {
        frame.mX -= position.mX;
        frame.mY -= position.mY;
    }
    mLoop = element->GetBool("loop", false);
    mPingPong = element->GetBool("ping_pong", false);
    mFrameTime = element->GetFloat("anim_frame_time", 0.05f);
    return true;
}

void QstAnimLayerData::DoLoad()
{
    if (mFrames.empty())
        return;
    RectF bounds;
    bool first = true;
    for (Frame& frame : mFrames) {
        frame.mImage = LoadLayerImage(mFolder + frame.mName);
        // A frame whose picture fails to load gets a zero-size rectangle at its offset.
        const RectF rect(frame.mX, frame.mY, frame.mImage ? static_cast<float>(frame.mImage->mWidth) : 0.0f,
                         frame.mImage ? static_cast<float>(frame.mImage->mHeight) : 0.0f);
        // The first rectangle seeds the bounds, so a default RectF never enters the union.
        bounds = first ? rect : RectF::UnionWith(bounds, rect);
        first = false;
    }
    mWidth = bounds.mWidth;
    mHeight = bounds.mHeight;
}

void QstAnimLayerData::DoUnload()
{
    for (Frame& frame : mFrames) {
        // Clearing the pointer lets a later DoLoad load the frame again.
        delete frame.mImage;
        frame.mImage = nullptr;
    }
}

bool QstAnimLayerData::DoIsInVisibleGroup(const std::string& groupName, const std::string& mask)
{
    // All frames or none must match: 3 of 5 matching logs an error and counts as not visible.
    size_t matched = 0;
    for (const Frame& frame : mFrames)
        if (frame.mName.compare(0, mask.size(), mask) == 0)
            ++matched;
    if (matched == 0)
        return false;
    if (matched == mFrames.size())
        return true;
    PLOG_ERROR("DoIsInVisibleGroup(theGroupName=\"%s\", theMask=\"%s\") match %d/%d layers for Anim layer (\"%s\")",
               groupName.c_str(), mask.c_str(), static_cast<int>(matched), static_cast<int>(mFrames.size()),
               mFrames.front().mName.c_str());
    return false;
}

std::string QstAnimLayerData::GetName()
{
    return mMask;
}

std::string QstAnimLayerData::SavePoolImage(std::string& path, int32_t& width, int32_t& height)
{
    // With no frames, the cleared path is the result.
    if (mFrames.empty()) {
        path.clear();
        return path;
    }
    EnsureLoaded();
    return ExportPoolImage(mFrames.front().mImage, path, width, height);
}

} // namespace Pavo
