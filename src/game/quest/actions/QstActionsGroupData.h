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
    // The group a Wait, ToHOG or ToMovie holds: named `name` whatever the element's own "name" says,
    // with the element's children; kept whatever the reading answered.
    static QstActionsGroupData* CreateNested(QstXmlElement* element, const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    void Visit(const QstActionVisitor& visitor) override;
    void CollectScenes(std::set<std::string>& scenes) override;
    bool UsesStateText(QstActor* actor, QstItem* item, QstItemState* state) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;

protected:
    // The group rule over the children, for the group and for CheckState.
    EQstCursorType ChildrenCursorType(QstActor* actor, std::string* text, bool* conditional, std::string* textKey);
    bool ChildrenUseStateText(QstActor* actor, QstItem* item, QstItemState* state);
    // Set while the group is being asked or made: a UseAction name that leads back here is cut
    // (logged once per group) instead of recursing without end.
    bool EnterOnce();
    void Leave() { mBusy = false; }

    // The child's own description, else the one registered under its name in the actor's scene
    // (null when there is none: such a child counts as doing nothing).
    static QstActionData* ResolveChild(const Child& child, QstActor* actor);
    // Reads the children into this group; false at the first child that fails.
    bool ReadChildren(QstXmlElement* element);

private:
    bool mBusy = false;
    bool mCycleReported = false;
};

} // namespace Pavo
