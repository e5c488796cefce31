#include "src/game/minigames/QstFieldPuzzle.h"

#include "src/game/minigames/SavedNumbers.h"

#include "framework/base/Random.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/WidgetHost.h"
#include "src/Sounds.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/QstXmlElement.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Pavo {

namespace {

std::string PartName(int32_t n)
{
    char text[32];
    std::snprintf(text, sizeof(text), "parts/%02d", n);
    return text;
}

// Saved coordinates lie within this many pixels of the field's corner. Anything beyond is damage
// (no field comes near that size), and bounded so, every whole-pixel cast and the sums of a few of
// them stay well inside 32 bits. Whether a piece is on the field is decided once it is laid out.
constexpr int32_t kSavedCoordinateLimit = 100000;

bool ReadSavedCoordinate(QstXmlElement& element, const char* name, float& value)
{
    if (!element.ReadFloat(name, value))
        return false;
    const float limit = static_cast<float>(kSavedCoordinateLimit);
    value = std::clamp(FiniteOrZero(value), -limit, limit);
    return true;
}

bool ReadSavedCoordinate(QstXmlElement& element, const char* name, int32_t& value)
{
    if (!element.ReadInt(name, value))
        return false;
    value = std::clamp(value, -kSavedCoordinateLimit, kSavedCoordinateLimit);
    return true;
}

// Where the piece's image lies in the field's coordinates; without its image (a scene released
// from memory) the corner alone.
Rect PiecePlace(const ImgPart& part, const PartPiece& piece)
{
    const MinigameLayer* layer = piece.mLayer;
    return Rect(part.mX + static_cast<int32_t>(layer->mX), part.mY + static_cast<int32_t>(layer->mY),
                std::max(layer->Width(), 1), std::max(layer->Height(), 1));
}

} // namespace

QstFieldPuzzle::QstFieldPuzzle(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName)
{
}

QstFieldPuzzle::~QstFieldPuzzle()
{
    DeleteParts();
}

QstFieldPuzzle::Part* QstFieldPuzzle::NewPart()
{
    Part* part = new Part(this);
    part->mOwner = this;
    AddChild(part);
    return part;
}

void QstFieldPuzzle::DeleteParts()
{
    for (Part* part : mParts) {
        if (part->mParent)
            part->mParent->RemoveChild(part);
        delete part;
    }
    mParts.clear();
}

QstFieldPuzzle::Part* QstFieldPuzzle::FindPart(const ImgPart* part)
{
    for (Part* p : mParts)
        if (p == part)
            return p;
    return nullptr;
}

bool QstFieldPuzzle::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    const bool ok = QstFieldMinigame::InitFromXML(element, layerSet);
    const bool rangeOk = element->ReadInt("range", mRange);
    if (!ok || !rangeOk)
        return false;
    TiXmlElement* sosediElement = element->mElement ? element->mElement->FirstChildElement("Sosedi") : nullptr;
    if (!sosediElement) {
        element->ReportError("Tag \"Sosedi\" not found");
        return false;
    }
    QstXmlElement sosedi(sosediElement, *element);
    mTray = RequireLayer(element, layerSet, "redy");
    MinigameLayer* first = RequireLayer(element, layerSet, PartName(1));
    if (!mTray || !first)
        return CompleteInit(false, layerSet);

    for (int32_t n = 1;; ++n) {
        const std::string name = PartName(n);
        MinigameLayer* layer = n == 1 ? first : GetLayer(layerSet, name);
        if (!layer)
            break;
        mPartLayers.push_back(layer);
        Part* part = NewPart();
        part->InitFromLayer(layer, this, name);
        mParts.push_back(part);
        char attribute[16];
        std::snprintf(attribute, sizeof(attribute), "s%02d", n);
        std::vector<int32_t> numbers;
        ParseIntList(sosedi.GetString(attribute, ""), numbers);
        std::vector<std::string>& list = mNeighbours[name];
        for (int32_t k : numbers)
            list.push_back(PartName(k));
    }
    mPartCount = static_cast<int32_t>(mParts.size());
    Part* anchor = mParts.front();
    anchor->mComplete = true;
    anchor->SetDragEnabled(false);
    return CompleteInit(true, layerSet);
}

void QstFieldPuzzle::OnShow()
{
    QstFieldMinigame::OnShow();
    if (!mPlayable)
        return;
    for (Part* part : mParts)
        part->FitToPieces();
    if (mLoaded) {
        ReturnStrayPieces();
        return;
    }
    if (mScattered)
        return;
    mScattered = true;
    // The parts were placed in the layer set's coordinates until the field had its bounds.
    for (Part* part : mParts) {
        part->mX -= mX;
        part->mY -= mY;
    }
    const Image* tray = mTray->mImage;
    const Rect area(static_cast<int32_t>(mTray->mX) - mX + 20, static_cast<int32_t>(mTray->mY) - mY + 20,
                    (tray ? tray->mWidth : 0) - 40, (tray ? tray->mHeight : 0) - 40);
    // Each loose part gets a slot of the tray to itself, the slots as many whole part sizes as fit
    // across and down and taken in a random order, and lies at random within it. Drawn anywhere
    // over the whole tray, parts pile up and hide one another.
    std::vector<Part*> loose;
    int32_t partWidth = 1;
    int32_t partHeight = 1;
    for (Part* part : mParts)
        if (!part->mComplete) {
            loose.push_back(part);
            partWidth = std::max(partWidth, part->mWidth);
            partHeight = std::max(partHeight, part->mHeight);
        }
    if (loose.empty())
        return;
    const int32_t columns = std::max<int32_t>(1, area.mWidth / partWidth);
    // A tray too small for a slot each: more rows, which then overlap.
    const int32_t rows = std::max<int32_t>({1, area.mHeight / partHeight,
                                            static_cast<int32_t>((loose.size() + columns - 1) / columns)});
    std::vector<int32_t> slots(static_cast<size_t>(columns * rows));
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = static_cast<int32_t>(i);
    for (size_t i = slots.size(); i > 1; --i) {
        const auto pick = std::min(static_cast<size_t>(RandomBetween(0.0f, static_cast<float>(i))), i - 1);
        std::swap(slots[i - 1], slots[pick]);
    }
    const float slotWidth = static_cast<float>(area.mWidth) / static_cast<float>(columns);
    const float slotHeight = static_cast<float>(area.mHeight) / static_cast<float>(rows);
    for (size_t i = 0; i < loose.size(); ++i) {
        Part* part = loose[i];
        const float x = static_cast<float>(area.mX) + static_cast<float>(slots[i] % columns) * slotWidth;
        const float y = static_cast<float>(area.mY) + static_cast<float>(slots[i] / columns) * slotHeight;
        // A part larger than its slot gets an inverted range; it still lands somewhere near.
        part->mX = static_cast<int32_t>(RandomBetween(x, x + slotWidth - static_cast<float>(part->mWidth)));
        part->mY = static_cast<int32_t>(RandomBetween(y, y + slotHeight - static_cast<float>(part->mHeight)));
    }
}

void QstFieldPuzzle::OnDragStart(Point, ImgPart* part)
{
    if (Part* p = FindPart(part)) {
        mParts.remove(p);
        mParts.push_back(p);
    }
    PlaySoundEffect("take_pic");
}

Point QstFieldPuzzle::GetAnchor(const ImgPart* part)
{
    if (part->mPieces.empty())
        return Point(part->mX, part->mY);
    const PartPiece& piece = part->mPieces.front();
    return Point(part->mX + static_cast<int32_t>(piece.mLayer->mX - piece.mStartX),
                 part->mY + static_cast<int32_t>(piece.mLayer->mY - piece.mStartY));
}

bool QstFieldPuzzle::AreNeighbours(const ImgPart* part, const ImgPart* other) const
{
    for (const PartPiece& piece : part->mPieces) {
        const auto it = mNeighbours.find(piece.mName);
        if (it == mNeighbours.end())
            continue;
        for (const PartPiece& otherPiece : other->mPieces)
            if (std::find(it->second.begin(), it->second.end(), otherPiece.mName) != it->second.end())
                return true;
    }
    return false;
}

bool QstFieldPuzzle::OnDrop(ImgPart* dropped)
{
    Part* p = FindPart(dropped);
    if (!p)
        return true;
    const Point anchor = GetAnchor(p);
    const int64_t range = mRange;
    Part* q = nullptr;
    Point d;
    for (Part* other : mParts) {
        if (other == p)
            continue;
        const Point otherAnchor = GetAnchor(other);
        const int64_t dx = int64_t(anchor.mX) - otherAnchor.mX;
        const int64_t dy = int64_t(anchor.mY) - otherAnchor.mY;
        if (dx * dx + dy * dy < range * range && AreNeighbours(p, other)) {
            q = other;
            d = Point(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
            break;
        }
    }
    if (!q)
        return true;

    Part* n = NewPart();
    n->mComplete = p->mComplete || q->mComplete;
    if (n->mComplete) {
        n->SetDragEnabled(false);
        LowerChild(n);
    }
    p->mX -= d.mX;
    p->mY -= d.mY;
    n->SetBoundsRect(Rect::UnionWith(p->GetBounds(), q->GetBounds()));
    for (Part* from : {p, q}) {
        for (const PartPiece& piece : from->mPieces) {
            MinigameLayer* layer = piece.mLayer;
            // Whole pixels from here on: the shared layer record now places the piece in N.
            layer->mX = static_cast<float>(from->mX + static_cast<int32_t>(layer->mX) - n->mX);
            layer->mY = static_cast<float>(from->mY + static_cast<int32_t>(layer->mY) - n->mY);
            n->mPieces.push_back(piece);
        }
    }
    mParts.push_back(n);
    // P is inside its own release event and may still be the manager's hover widget: both leave
    // the list and the tree now and are deleted after the update.
    for (Part* gone : {p, q}) {
        mParts.remove(gone);
        RemoveFromParentAndDelete(gone);
    }
    bool allComplete = true;
    for (const Part* part : mParts)
        allComplete = allComplete && part->mComplete;
    if (allComplete)
        Win();
    PlaySoundEffect("right_pic");
    return true;
}

bool QstFieldPuzzle::SaveMinigame(QstXmlElement* element)
{
    if (!QstFieldMinigame::SaveMinigame(element))
        return false;
    if (mParts.empty())
        return true;
    QstXmlElement parts(element, "Parts");
    for (const Part* part : mParts) {
        QstXmlElement saved(&parts, "Part");
        saved.SetIntAttribute("x", part->mX);
        saved.SetIntAttribute("y", part->mY);
        saved.SetBoolAttribute("is_complete", part->mComplete);
        for (const PartPiece& piece : part->mPieces) {
            QstXmlElement p(&saved, "P");
            p.SetStringAttribute("name", piece.mName);
            p.SetFloatAttribute("start_x", piece.mStartX);
            p.SetFloatAttribute("start_y", piece.mStartY);
            p.SetFloatAttribute("x", piece.mLayer->mX);
            p.SetFloatAttribute("y", piece.mLayer->mY);
        }
    }
    return true;
}

bool QstFieldPuzzle::ReadSavedPart(QstXmlElement& element, SavedPart& part, std::vector<MinigameLayer*>& taken)
{
    for (TiXmlElement* e = element.mElement->FirstChildElement("P"); e; e = e->NextSiblingElement("P")) {
        QstXmlElement p(e, element);
        SavedPiece saved;
        PartPiece& piece = saved.mPiece;
        if (!p.ReadString("name", piece.mName) || !ReadSavedCoordinate(p, "start_x", piece.mStartX) ||
            !ReadSavedCoordinate(p, "start_y", piece.mStartY))
            return false;
        const std::string fullName = mMask + piece.mName;
        MinigameLayer* layer = nullptr;
        for (MinigameLayer* candidate : mPartLayers)
            if (candidate->mLayerName == fullName) {
                layer = candidate;
                break;
            }
        if (!ReadSavedCoordinate(p, "x", saved.mX) || !ReadSavedCoordinate(p, "y", saved.mY))
            return false;
        // One layer record can place one piece only: a second user would move the first one's.
        if (!layer || std::find(taken.begin(), taken.end(), layer) != taken.end()) {
            PLOG_ERROR("Puzzle \"%s\": saved piece \"%s\" %s; skipped", mName.c_str(), piece.mName.c_str(),
                       layer ? "was already placed" : "names no part");
            continue;
        }
        taken.push_back(layer);
        piece.mLayer = layer;
        part.mPieces.push_back(saved);
    }
    return ReadSavedCoordinate(element, "x", part.mX) && ReadSavedCoordinate(element, "y", part.mY) &&
           element.ReadBool("is_complete", part.mComplete);
}

bool QstFieldPuzzle::LoadMinigame(QstXmlElement* element, bool& inProgress)
{
    if (!QstFieldMinigame::LoadMinigame(element, inProgress))
        return false;
    if (!mPlayable || !element->mElement)
        return true;
    TiXmlElement* partsElement = element->mElement->FirstChildElement("Parts");
    if (!partsElement)
        return true;
    QstXmlElement parts(partsElement, *element);
    std::vector<MinigameLayer*> taken;
    std::vector<SavedPart> saved;
    bool anyComplete = false;
    for (TiXmlElement* e = partsElement->FirstChildElement("Part"); e; e = e->NextSiblingElement("Part")) {
        QstXmlElement savedElement(e, parts);
        SavedPart part;
        ReadSavedPart(savedElement, part, taken);
        if (part.mPieces.empty())
            continue;
        anyComplete = anyComplete || part.mComplete;
        saved.push_back(std::move(part));
    }
    // Only a part fused with the one in place can complete another: without one the puzzle could
    // be ended by the skip alone. The field keeps the parts it has (from the scene, scattered at
    // the first show) and its layer records as they are.
    if (!anyComplete) {
        PLOG_ERROR("Puzzle \"%s\": saved parts hold no complete part; the puzzle starts afresh", mName.c_str());
        return true;
    }
    DeleteParts();
    for (const SavedPart& from : saved) {
        Part* part = NewPart();
        for (const SavedPiece& piece : from.mPieces) {
            piece.mPiece.mLayer->mX = piece.mX;
            piece.mPiece.mLayer->mY = piece.mY;
            part->mPieces.push_back(piece.mPiece);
        }
        part->mX = from.mX;
        part->mY = from.mY;
        part->mComplete = from.mComplete;
        part->SetDragEnabled(!part->mComplete);
        // A field already shown has its images: the part takes its size now.
        part->FitToPieces();
        mParts.push_back(part);
    }
    mLoaded = true;
    inProgress = true;
    if (mBoundsComputed)
        ReturnStrayPieces();
    return true;
}

bool QstFieldPuzzle::RestoreStart(PartPiece& piece) const
{
    const PsdLayerRecord* record = mLayerSet ? mLayerSet->FindLayer(piece.mLayer->mLayerName) : nullptr;
    if (!record)
        return false;
    piece.mStartX = record->mX;
    piece.mStartY = record->mY;
    return true;
}

void QstFieldPuzzle::ReturnStrayPieces()
{
    if (mWidth <= 0 || mHeight <= 0)
        return;
    // The field, and beyond its sides the 30 % of a part that a drag lets leave it (a part is never
    // larger than the field), so that no piece a player could have put somewhere counts as off it.
    const int32_t marginX = mWidth * 3 / 10;
    const int32_t marginY = mHeight * 3 / 10;
    const Rect field(-marginX, -marginY, mWidth + 2 * marginX, mHeight + 2 * marginY);
    auto onField = [&](const ImgPart& part, const PartPiece& piece) {
        return Rect::Overlaps(PiecePlace(part, piece), field);
    };
    // Within its part a piece lies from the part's corner on (fusions place pieces so, the scene's
    // parts have only a fraction of a pixel), and no further off than the field is large.
    auto offsetFits = [&](const PartPiece& piece) {
        const int32_t x = static_cast<int32_t>(piece.mLayer->mX);
        const int32_t y = static_cast<int32_t>(piece.mLayer->mY);
        return x >= 0 && x < mWidth && y >= 0 && y < mHeight;
    };
    std::vector<Part*> alone;
    for (Part* part : std::vector<Part*>(mParts.begin(), mParts.end())) {
        // A whole part off the field moves back with its pieces together, its first fitting piece
        // to its start place.
        const auto fitting = std::find_if(part->mPieces.begin(), part->mPieces.end(), offsetFits);
        const bool anyOn = std::any_of(part->mPieces.begin(), part->mPieces.end(), [&](const PartPiece& piece) {
            return offsetFits(piece) && onField(*part, piece);
        });
        if (!anyOn && fitting != part->mPieces.end() && RestoreStart(*fitting)) {
            part->mX = static_cast<int32_t>(fitting->mStartX) - mX - static_cast<int32_t>(fitting->mLayer->mX);
            part->mY = static_cast<int32_t>(fitting->mStartY) - mY - static_cast<int32_t>(fitting->mLayer->mY);
            PLOG_ERROR("Puzzle \"%s\": saved part of \"%s\" lies off the field; put back at its start",
                       mName.c_str(), fitting->mName.c_str());
        }
        // Any piece still off goes back alone, as the scene builds it; the piece in place from the
        // start is complete there.
        std::vector<PartPiece> kept;
        for (PartPiece& piece : part->mPieces) {
            if ((offsetFits(piece) && onField(*part, piece)) || !RestoreStart(piece)) {
                kept.push_back(piece);
                continue;
            }
            PLOG_ERROR("Puzzle \"%s\": saved piece \"%s\" lies off the field; put back at its start",
                       mName.c_str(), piece.mName.c_str());
            Part* single = NewPart();
            single->mX = static_cast<int32_t>(piece.mStartX) - mX;
            single->mY = static_cast<int32_t>(piece.mStartY) - mY;
            piece.mLayer->mX = piece.mStartX - std::trunc(piece.mStartX);
            piece.mLayer->mY = piece.mStartY - std::trunc(piece.mStartY);
            single->mPieces.push_back(piece);
            single->mComplete = piece.mLayer == mPartLayers.front();
            single->SetDragEnabled(!single->mComplete);
            single->FitToPieces();
            alone.push_back(single);
        }
        if (kept.size() == part->mPieces.size())
            continue;
        if (kept.empty()) {
            mParts.remove(part);
            RemoveChild(part);
            delete part;
            continue;
        }
        part->mPieces = kept;
        part->mWidth = 0;
        part->mHeight = 0;
        part->FitToPieces();
    }
    mParts.insert(mParts.end(), alone.begin(), alone.end());
}

} // namespace Pavo
