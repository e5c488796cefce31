/*
 * Runs a chain-carrying minigame. InitFromXML reads the coil item and state, plus one hook item
 * and anchor per numbered attribute, and builds a hidden ChainLayer for each hook at one chosen
 * depth. OnFieldClick activates the chain on the coil and walks mCurrentTarget from hook to hook.
 * IsClickAllowed treats a click with no cursor kind while active as the winning drop. Update eases
 * a hand toward the mouse and runs StepChain for every chain with the hand relative to that
 * chain's anchor. mActive and mCurrentTarget are saved and restored.
 */
#include "src/game/minigames/QstFieldChain.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/minigames/SavedNumbers.h"
#include "src/game/quest/Layer/QstChainLayerData.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstXmlElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Pavo {

namespace {

// The chain has no bounds of its own (it hangs wherever the hand takes it): its empty rectangle
// would otherwise stretch the field's layout to the screen's corner.
class ChainFieldLayer : public QstFieldLayer
{
public:
    using QstFieldLayer::QstFieldLayer;
    bool IgnoredForBounds() override { return true; }
};

// The previous position equals the current one, so the Verlet step gives the point no initial
// velocity; an inverse mass of 1 lets it move.
ChainPoint RestingPoint(float x, float y)
{
    ChainPoint p;
    p.mX = p.mPrevX = x;
    p.mY = p.mPrevY = y;
    p.mInvMass = 1.0f;
    return p;
}

// Returns a static empty string for layers without an item, so callers can compare the result
// without null checks.
const std::string& ItemNameOf(QstFieldLayer* layer)
{
    static const std::string none;
    auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer);
    if (!itemLayer || !itemLayer->mState || !itemLayer->mState->mItem)
        return none;
    return itemLayer->mState->mItem->mName;
}

} // namespace

// Example: a at x 0, b at x 10, rest 6, both weights 1. Then k = 4 / 20 = 0.2, a moves to 2 and b
// to 8, exactly 6 apart. With wa = 0, k = 0.4, a stays and b moves to 6.
void SatisfyLink(ChainPoint& a, float wa, ChainPoint& b, float wb, float rest)
{
    const float vx = b.mX - a.mX;
    const float vy = b.mY - a.mY;
    const float d = std::sqrt(vx * vx + vy * vy);
    const float w = wa + wb;
    if (d == 0 || w == 0)
        return;
    const float k = (d - rest) / (w * d);
    a.mX += vx * k * wa;
    a.mY += vy * k * wa;
    b.mX -= vx * k * wb;
    b.mY -= vy * k * wb;
}

int32_t MaxChainPoints(float linkLength)
{
    // 1024 by 768 is used when there is no app base or its size is not positive. That diagonal is
    // 1280, and 1280 / 55 gives 23, plus 2 makes 25.
    float width = 1024;
    float height = 768;
    if (gAppBase && gAppBase->mWidth > 0 && gAppBase->mHeight > 0) {
        width = static_cast<float>(gAppBase->mWidth);
        height = static_cast<float>(gAppBase->mHeight);
    }
    return static_cast<int32_t>(std::sqrt(width * width + height * height) / linkLength) + 2;
}

void StepChain(ChainLayer& chain, float handX, float handY)
{
    const float linkLength = chain.mLinkLength;
    // The negated comparison also rejects a NaN link length. On bad input the chain is left
    // untouched.
    if (!(linkLength > 0) || !std::isfinite(handX) || !std::isfinite(handY))
        return;
    std::deque<ChainPoint>& points = chain.mPoints;
    std::deque<ChainLink>& links = chain.mLinks;

    // Each step moves a link's length at most 10 pixels toward its target, so a freshly short link
    // grows over several steps.
    for (ChainLink& link : links)
        StepTowards(link.mLength, 10.0f, link.mTargetLength);

    const float step = chain.mTimeStep;
    // Verlet step: the move since the previous position plus force times inverse mass and time
    // step. Forces are cleared afterwards, so gravity never accumulates across steps.
    for (ChainPoint& p : points) {
        p.mForceY += chain.mGravity;
        const float moveX = p.mX - p.mPrevX + p.mInvMass * p.mForceX * step;
        const float moveY = p.mY - p.mPrevY + p.mInvMass * p.mForceY * step;
        p.mPrevX = p.mX;
        p.mPrevY = p.mY;
        p.mX += moveX;
        p.mY += moveY;
        p.mForceX = 0;
        p.mForceY = 0;
    }

    // links[0] ties the first point to a weightless anchor that never moves; link i ties point i -
    // 1 to point i. Two passes tighten the chain, and only when there is more than one link.
    if (links.size() > 1 && !points.empty()) {
        for (int pass = 0; pass < 2; ++pass) {
            ChainPoint anchor;
            anchor.mInvMass = 0;
            SatisfyLink(anchor, 0, points[0], points[0].mInvMass, links[0].mLength);
            for (size_t i = 1; i < points.size() && i < links.size(); ++i)
                SatisfyLink(points[i - 1], points[i - 1].mInvMass, points[i], points[i].mInvMass, links[i].mLength);
        }
    }

    float tx = handX;
    float ty = handY;
    float distance = std::sqrt(tx * tx + ty * ty);
    // A hand closer than one link is pushed out to exactly one link along the same direction. The
    // swapped atan2 arguments measure the angle from the y axis, and sin and cos undo that. A hand
    // at (0, 20) becomes (0, 55); a hand at (0, 0) also goes straight down to (0, 55).
    if (distance < linkLength) {
        const float phi = std::atan2(tx, ty);
        tx = linkLength * std::sin(phi);
        ty = linkLength * std::cos(phi);
        distance = std::sqrt(tx * tx + ty * ty);
    }
    // Example: distance 130 and link 55 give n = 2 and r = 20, so three points are needed. The
    // short remainder link sits at the anchor end.
    const int32_t n = static_cast<int32_t>(distance / linkLength);
    const float r = distance - static_cast<float>(n) * linkLength;
    // A far anchor must not make one update allocate without limit.
    const int32_t needed = std::min(n + (r != 0 ? 1 : 0), MaxChainPoints(linkLength));
    const size_t count = static_cast<size_t>(needed);

    if (count > points.size()) {
        // With three points the backs are 110, 55 and 0, placing the points 20, 75 and 130 from
        // the anchor. The last point is on the hand and links[0] is shortened to r.
        if (points.empty()) {
            // On the straight line from the hand toward the anchor, one link apart.
            const float ux = tx / distance;
            const float uy = ty / distance;
            for (int32_t i = 0; i < needed; ++i) {
                const float back = linkLength * static_cast<float>(needed - 1 - i);
                points.push_back(RestingPoint(tx - ux * back, ty - uy * back));
                links.push_back({linkLength, linkLength});
            }
            if (r != 0)
                links[0] = {r, r};
        } else {
            const int32_t added = needed - static_cast<int32_t>(points.size());
            // The old first link no longer touches the anchor, so it is given a full target
            // length.
            links[0].mTargetLength = linkLength;
            const ChainPoint q = points[0];
            const float phi = std::atan2(q.mX, q.mY);
            // s scales the new links so that they plus the remainder span q's distance to the
            // anchor. Example: q 40 away, one point added, r 20: s = 40 / 75, about 0.53. The new
            // links start at the scaled spacing and grow to full length through the step at the
            // top.
            const float s = std::sqrt(q.mX * q.mX + q.mY * q.mY) / (static_cast<float>(added) * linkLength + r);
            const float spacing = linkLength * s;
            const float dx = -std::sin(phi);
            const float dy = -std::cos(phi);
            for (int32_t k = 0; k < added; ++k) {
                const float along = spacing * static_cast<float>(k);
                points.push_front(RestingPoint(q.mX + dx * along, q.mY + dy * along));
                links.push_front({spacing, linkLength});
            }
            if (r != 0)
                links[0] = {s * r, r};
        }
    } else {
        // Points and links are trimmed from the anchor end, keeping the hand end intact.
        while (points.size() > count) {
            points.pop_front();
            if (!links.empty())
                links.pop_front();
        }
    }

    // The anchor-end link always aims at the remainder, which is zero length when the distance is
    // a whole number of links.
    if (!links.empty())
        links[0].mTargetLength = r;
    if (!points.empty()) {
        ChainPoint& last = points.back();
        last.mX = tx;
        last.mY = ty;
        // The pinned hand point has zero inverse mass, so the constraints pull the rest of the
        // chain toward it instead.
        last.mInvMass = 0;
    }
}

QstFieldChain::QstFieldChain(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName)
{
    mHasTutorial = false;
}

int32_t QstFieldChain::TopDepth(SLoadLayerDataCont& layerSet)
{
    int32_t depth = 0;
    for (QstFieldLayer* layer : mLayers)
        depth = std::max(depth, layer->GetOrder());
    // The field's static layers are built only after every field has been read.
    for (const PsdLayerRecord& record : layerSet.mLayerRecords)
        if (record.mName.compare(0, mMask.size(), mMask) == 0)
            depth = std::max(depth, record.mDepth);
    // The result is 0 when there are no layers and no records matching the mask prefix.
    return depth;
}

bool QstFieldChain::ReadAnchor(QstXmlElement* element, int32_t n, float& x, float& y, bool& result)
{
    const std::string attribute = FormatString("chain_pos%d", n);
    const char* text = element->GetAttributeText(attribute.c_str(), true);
    // A missing attribute ends the list quietly, with result false. Only a blank value is
    // reported.
    if (!text) {
        result = false;
        return false;
    }
    const std::string value(text);
    if (value.find_first_not_of(" \t") == std::string::npos) {
        result = element->ReportError("Attribute \"chain_pos\" can't be empty");
        return false;
    }
    // A lone number keeps y at 300: "120" gives (120, 300).
    x = 500;
    y = 300;
    StringTokenizer tokens(value);
    for (float* number : {&x, &y}) {
        std::string token;
        if (!tokens.NextToken(token))
            break;
        // Infinity, NaN or a number too large for a float is as unusable as none.
        if (!std::isfinite(static_cast<float>(std::strtod(token.c_str(), nullptr)))) {
            result = element->ReportError("Attribute \"chain_pos\" can't be empty");
            return false;
        }
        // The strtod check only screens the token; the stored value comes from the tokenizer's
        // ReadFloat.
        StringTokenizer(token).ReadFloat(*number);
    }
    return true;
}

bool QstFieldChain::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    const bool base = QstFieldMinigame::InitFromXML(element, layerSet);
    if (!base || !element->ReadString("chain_item_name", mChainItemName) ||
        !element->ReadString("chain_item_state", mChainItemState))
        return false;

    int32_t depth = 0;
    // Without insert_chain_after, the chains go above every layer of the field. Otherwise they go
    // 10 above the named layer: depth 40 becomes 50.
    const std::string after = element->GetString("insert_chain_after", "");
    if (after.empty()) {
        depth = TopDepth(layerSet);
    } else {
        const PsdLayerRecord* record = layerSet.FindLayer(after);
        if (!record) {
            const bool result =
                element->ReportError("Layer \"" + after + "\" not found (attribute \"insert_chain_after\"");
            // Init is completed as failed, and the report's answer becomes the return value.
            CompleteInit(false, layerSet);
            return result;
        }
        depth = record->mDepth + 10;
    }

    struct Declared
    {
        std::string mItem;
        float mX, mY;
    };
    std::vector<Declared> declared;
    // Reading stops at the first empty target_item, so items 1, 2 and 4 yield only two targets.
    for (int32_t n = 1;; ++n) {
        const std::string item = element->GetString(FormatString("target_item%d", n).c_str(), "");
        if (item.empty())
            break;
        float x = 0;
        float y = 0;
        bool result = false;
        if (!ReadAnchor(element, n, x, y, result)) {
            CompleteInit(false, layerSet);
            return result;
        }
        declared.push_back({item, x, y});
    }
    if (declared.empty()) {
        const bool result =
            element->ReportError("No one target item declared (attribute \"target_item1\", \"target_item2\", ...");
        CompleteInit(false, layerSet);
        return result;
    }

    // Every chain's data points at mLinkLayout, so the image set in OnShow and cleared in OnHide
    // reaches all chains at once.
    mLink = GetLayer(layerSet, kLinkLayerName, false);
    if (!mLink) {
        element->ReportError(std::string("Layer \"") + kLinkLayerName + "\" not found");
        return CompleteInit(false, layerSet);
    }
    for (const Declared& target : declared) {
        // Each chain starts hidden. mTargets keeps declaration order, which is the order the hooks
        // are visited.
        auto* data = new QstChainLayerData(depth);
        data->mLinkLayer = &mLinkLayout;
        data->mAnchorX = target.mX;
        data->mAnchorY = target.mY;
        auto* chain = new ChainLayer(data, kGravity, kLinkLength, kChainDrawValue);
        chain->SetVisible(false, true);
        mLayers.push_back(new ChainFieldLayer(chain));
        mTargets.push_back({target.mItem, chain});
    }
    return CompleteInit(true, layerSet);
}

void QstFieldChain::OnShow()
{
    QstFieldMinigame::OnShow();
    mLinkLayout.mImage = mLink ? mLink->mImage : nullptr;
}

void QstFieldChain::OnHide()
{
    QstFieldMinigame::OnHide();
    mLinkLayout.mImage = nullptr;
}

void QstFieldChain::OnOpen()
{
    QstFieldMinigame::OnOpen();
    // The hand snaps to the mouse on open instead of sweeping in from its old place.
    mSnapHand = true;
}

void QstFieldChain::GetMousePoint(float& x, float& y) const
{
    const WidgetManager* manager = mManager ? mManager : GetWidgetHost()->GetWidgetManager();
    const Point screen = GetScreenPosition();
    // Subtracting the field's screen position and adding mX and mY turns the manager's mouse
    // position into the coordinates that mX and mY use.
    x = static_cast<float>((manager ? manager->mMouseX : 0) + mX - screen.mX);
    y = static_cast<float>((manager ? manager->mMouseY : 0) + mY - screen.mY);
}

void QstFieldChain::Update(float dt)
{
    QstField::Update(dt);
    if (!mPlayable)
        return;
    float mouseX = 0;
    float mouseY = 0;
    GetMousePoint(mouseX, mouseY);
    if (mSnapHand) {
        mSnapHand = false;
        mHandX = mouseX;
        mHandY = mouseY;
    } else {
        const float dx = mHandX - mouseX;
        const float dy = mHandY - mouseY;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > 0) {
            // The per-axis steps are proportional to each axis's share of the distance, so the
            // hand moves in a straight line. Example: dx 30, dy 40, d 50, dt 0.001 gives steps of
            // 6 and 8, 10 pixels in all.
            StepTowards(mHandX, std::fabs(dx) * kHandSpeed * dt / d, mouseX);
            StepTowards(mHandY, std::fabs(dy) * kHandSpeed * dt / d, mouseY);
        }
    }
    // Every chain is stepped, including hidden ones, so a chain appearing at the next hook already
    // hangs from its anchor.
    for (ChainTarget& target : mTargets)
        StepChain(*target.mChain, mHandX - target.mChain->mDesc->mAnchorX, mHandY - target.mChain->mDesc->mAnchorY);
}

bool QstFieldChain::FilterItemHover(int32_t, int32_t, QstFieldLayer* layer, int32_t& cursorKind)
{
    // While active, only the current hook's item keeps its normal hover. Any other layer gets
    // CursorNone and is reported as handled. mTargets is never empty after init, and
    // mCurrentTarget stays in range while active.
    if (!mActive || ItemNameOf(layer) == mTargets[static_cast<size_t>(mCurrentTarget)].mItemName)
        return false;
    cursorKind = CursorNone;
    return true;
}

bool QstFieldChain::OnFieldClick(int32_t, int32_t, QstFieldLayer* layer)
{
    if (!mPlayable || !dynamic_cast<QstFieldItemLayer*>(layer))
        return false;
    const std::string& item = ItemNameOf(layer);
    if (mActive) {
        if (item != mTargets[static_cast<size_t>(mCurrentTarget)].mItemName)
            return false;
        mTargets[static_cast<size_t>(mCurrentTarget)].mChain->SetVisible(false, false);
        ++mCurrentTarget;
        if (mCurrentTarget < static_cast<int32_t>(mTargets.size()))
            mTargets[static_cast<size_t>(mCurrentTarget)].mChain->SetVisible(true, false);
        else
            mActive = false;
        // Every path returns false, so the item's own click actions still run.
        return false;
    }
    const QstItemState* state = static_cast<QstFieldItemLayer*>(layer)->mState;
    // The dynamic_cast above has already established the layer type.
    if (item == mChainItemName && state->mName == mChainItemState) {
        mActive = true;
        mCurrentTarget = 0;
        mTargets[0].mChain->SetVisible(true, false);
    }
    return false;
}

bool QstFieldChain::IsClickAllowed(int32_t, int32_t)
{
    // Clicks pass normally unless the chain is held and no hover cursor applies, which means the
    // pointer is over empty space.
    if (!mActive || mCursorType != CursorNone)
        return true;
    // Dropped on empty space: that is the win, at once and only the first time.
    mActive = false;
    for (ChainTarget& target : mTargets)
        target.mChain->SetVisible(false, false);
    if (MarkWon())
        RunOnWinActions();
    return false;
}

bool QstFieldChain::IsHintExcluded()
{
    return false;
}

bool QstFieldChain::SaveMinigame(QstXmlElement* element)
{
    if (!QstFieldMinigame::SaveMinigame(element))
        return false;
    // Attributes are written only when they differ from their defaults; on load, a missing
    // cur_target means 0.
    if (mActive)
        element->SetStringAttribute("is_chain_active", "1");
    if (mCurrentTarget != 0)
        element->SetIntAttribute("cur_target", mCurrentTarget);
    return true;
}

bool QstFieldChain::LoadMinigame(QstXmlElement* element, bool& inProgress)
{
    if (!QstFieldMinigame::LoadMinigame(element, inProgress))
        return false;
    if (!element->HasAttribute("is_chain_active"))
        return true;
    int32_t target = 0;
    if (const char* text = element->GetAttributeText("cur_target", false)) {
        // Example: with three targets, a saved "3" is out of range. The error is logged and the
        // load still succeeds with the chain inactive.
        if (!ParseSavedInt(text, target) || target < 0 || target >= static_cast<int32_t>(mTargets.size())) {
            PLOG_ERROR("Chain \"%s\": saved cur_target \"%s\" is no target; the chain stays inactive (%s)",
                       mName.c_str(), text, element->Source().c_str());
            return true;
        }
    }
    mCurrentTarget = target;
    mActive = true;
    mTargets[static_cast<size_t>(target)].mChain->SetVisible(true, false);
    inProgress = true;
    return true;
}

} // namespace Pavo
