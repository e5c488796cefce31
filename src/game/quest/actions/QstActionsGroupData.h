// An "Action" element: children that start together. A child is either a description read from a
// child element or a name ("UseAction") looked up in the scene when it is needed. The group does
// not own its children: every description is registered in (and freed by) the scene.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

#include <vector>

namespace Pavo {

class QstActionsGroupData : public QstActionData
{
public:
    struct Child
    {
        std::string mName;
        // Null for a UseAction child.
        QstActionData* mData = nullptr;
    };
    std::vector<Child> mChildren;

    explicit QstActionsGroupData(const std::string& name);

    // A new group named `name` with the children read from the element; returned whatever the
    // reading answered, with the children read before a failure.
    static QstActionsGroupData* CreateFromXML(QstXmlElement* element, const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    void Visit(const QstActionVisitor& visitor) override;
    void CollectScenes(std::set<std::string>& scenes) override;
    bool UsesStateText(QstActor* actor, QstItem* item, QstItemState* state) override;

protected:
    // The child's own description, else the one registered under its name in the actor's scene
    // (null when there is none: such a child counts as doing nothing).
    static QstActionData* ResolveChild(const Child& child, QstActor* actor);
    // Reads the children into this group; false at the first child that fails.
    bool ReadChildren(QstXmlElement* element);
};

} // namespace Pavo
