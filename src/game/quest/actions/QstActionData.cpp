/*
 * Gives the default behaviour of a description: it reads a name, shows no cursor, lists no scenes
 * and makes no running action. It also holds the tree helpers, which walk descriptions through
 * Visit.
 */
#include "src/game/quest/actions/QstActionData.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstXmlElement.h"

#include <vector>

namespace Pavo {

QstActionData::QstActionData(const std::string& name) : mName(name) {}

QstActionData::~QstActionData() = default;

bool QstActionData::InitFromXML(QstXmlElement* element)
{
    mName = element->GetString("name", mName);
    return true;
}

EQstCursorType QstActionData::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    if (conditional)
        *conditional = false;
    return CursorNone;
}

void QstActionData::Visit(const QstActionVisitor& visitor)
{
    // The base description visits only itself.
    visitor(this);
}

void QstActionData::CollectScenes(std::set<std::string>&) {}

QstAction* QstActionData::CreateAction(QstActor*, QstItem*, const QstActionCreator&)
{
    // Null here means this description makes no running action.
    return nullptr;
}

bool QstActionData::UsesStateText(QstActor*, QstItem*, QstItemState*)
{
    return false;
}

namespace {

struct TreeCollector
{
    std::vector<QstActionData*> mFound;
    bool Add(QstActionData* data)
    {
        mFound.push_back(data);
        return true;
    }
};

} // namespace

void DeleteActionTree(QstActionData* root)
{
    if (!root)
        return;
    // Every description is collected before any is deleted, so the walk never reaches freed
    // memory.
    TreeCollector collector;
    root->Visit(QstActionVisitor(&collector, &TreeCollector::Add));
    for (QstActionData* data : collector.mFound)
        delete data;
}

void RegisterActionTree(QstActionData* root, QstItem* item)
{
    // A null root registers nothing.
    if (root)
        root->Visit(QstActionVisitor(item, &QstItem::AddActionData));
}

} // namespace Pavo
