#include "src/game/minigames/QstFieldPuzzle.h"

#include "src/game/minigames/SavedNumbers.h"

#include "framework/base/Random.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/WidgetHost.h"
#include "src/Sounds.h"
#include "src/game/quest/QstXmlElement.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pavo {

namespace {

std::string PartName(int32_t n)
{
    char text[32];
    std::snprintf(text, sizeof(text), "parts/%02d", n);
    return text;
}

bool ReadFiniteFloat(QstXmlElement& element, const char* name, float& value)
{
    if (!element.ReadFloat(name, value))
        return false;
    value = FiniteOrZero(value);
    return true;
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
    if (mLoaded || mScattered)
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
    for (Part* part : mParts) {
        if (part->mComplete)
            continue;
        // A part larger than the area gets an inverted range; it still lands somewhere near.
        part->mX = static_cast<int32_t>(RandomBetween(static_cast<float>(area.mX),
                                                      static_cast<float>(area.mX + area.mWidth - part->mWidth)));
        part->mY = static_cast<int32_t>(RandomBetween(static_cast<float>(area.mY),
                                                      static_cast<float>(area.mY + area.mHeight - part->mHeight)));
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

bool QstFieldPuzzle::ReadSavedPart(QstXmlElement& element, Part* part, std::vector<MinigameLayer*>& taken)
{
    for (TiXmlElement* e = element.mElement->FirstChildElement("P"); e; e = e->NextSiblingElement("P")) {
        QstXmlElement p(e, element);
        PartPiece piece;
        if (!p.ReadString("name", piece.mName) || !ReadFiniteFloat(p, "start_x", piece.mStartX) ||
            !ReadFiniteFloat(p, "start_y", piece.mStartY))
            return false;
        const std::string fullName = mMask + piece.mName;
        MinigameLayer* layer = nullptr;
        for (MinigameLayer* candidate : mPartLayers)
            if (candidate->mLayerName == fullName) {
                layer = candidate;
                break;
            }
        float x = 0;
        float y = 0;
        if (!ReadFiniteFloat(p, "x", x) || !ReadFiniteFloat(p, "y", y))
            return false;
        // One layer record can place one piece only: a second user would move the first one's.
        if (!layer || std::find(taken.begin(), taken.end(), layer) != taken.end()) {
            PLOG_ERROR("Puzzle \"%s\": saved piece \"%s\" %s; skipped", mName.c_str(), piece.mName.c_str(),
                       layer ? "was already placed" : "names no part");
            continue;
        }
        taken.push_back(layer);
        layer->mX = x;
        layer->mY = y;
        piece.mLayer = layer;
        part->mPieces.push_back(piece);
    }
    int32_t x = 0;
    int32_t y = 0;
    if (!element.ReadInt("x", x) || !element.ReadInt("y", y))
        return false;
    part->mX = x;
    part->mY = y;
    if (!element.ReadBool("is_complete", part->mComplete))
        return false;
    part->SetDragEnabled(!part->mComplete);
    return true;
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
    DeleteParts();
    QstXmlElement parts(partsElement, *element);
    std::vector<MinigameLayer*> taken;
    for (TiXmlElement* e = partsElement->FirstChildElement("Part"); e; e = e->NextSiblingElement("Part")) {
        QstXmlElement saved(e, parts);
        Part* part = NewPart();
        ReadSavedPart(saved, part, taken);
        if (part->mPieces.empty()) {
            RemoveChild(part);
            delete part;
            continue;
        }
        // A field already shown has its images: the part takes its size now.
        part->FitToPieces();
        mParts.push_back(part);
    }
    mLoaded = true;
    inProgress = true;
    return true;
}

} // namespace Pavo
