// The parsed description of one script action: made once from its element when the scene loads,
// registered in the scene by name, and asked for a running action each time it is triggered.
#pragma once

#include "framework/base/Delegate.h"
#include "src/game/quest/EQstCursorType.h"

#include <set>
#include <string>

namespace Pavo {

class QstAction;
class QstActor;
class QstItem;
class QstItemState;
class QstXmlElement;
class QstActionData;

// Called once per description of a tree.
using QstActionVisitor = Delegate<bool(QstActionData* data)>;
// Creates a running action by name for an item (the scene's, not added to its running list).
using QstActionCreator = Delegate<QstAction*(QstItem* item, const std::string& actionName)>;

class QstActionData
{
public:
    std::string mName;

    explicit QstActionData(const std::string& name);
    QstActionData(const QstActionData&) = delete;
    QstActionData& operator=(const QstActionData&) = delete;
    virtual ~QstActionData();

    // Reads the optional "name"; the current name stays when it is absent.
    virtual bool InitFromXML(QstXmlElement* element);
    // The conditional flag, when given, is cleared here and set by condition checks; the text key,
    // when given, names an exit label.
    virtual EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                         std::string* textKey);
    virtual void Visit(const QstActionVisitor& visitor);
    virtual void CollectScenes(std::set<std::string>& scenes);
    virtual QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator);
    // True when the item state's own click text speaks for this action.
    virtual bool UsesStateText(QstActor* actor, QstItem* item, QstItemState* state);
};

// Visits the tree under `root` and registers every description through the item (and so in its
// scene); a taken name is reported by the scene.
void RegisterActionTree(QstActionData* root, QstItem* item);
// Deletes `root` and every description under it: for trees read but never registered.
void DeleteActionTree(QstActionData* root);

} // namespace Pavo
