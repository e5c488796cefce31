// A "ToHOG" element: plays a hidden-object level; when it is won, the listed items go to the pool
// and the element's children run as the group "<name>_WinHOG".
#pragma once

#include "src/game/quest/actions/QstActionData.h"

#include <vector>

namespace Pavo {

class QstActionsGroupData;

class QstActionDataToHOG : public QstActionData
{
public:
    // The hidden-object level.
    std::string mSceneName;
    // Plain item names of this scene, at least one.
    std::vector<std::string> mItems;
    std::string mWonGroupName;
    // Registered in (and freed by) the scene like every description.
    QstActionsGroupData* mWonGroup = nullptr;
    bool mNoToPool = false;
    // In the narrow code page.
    std::string mHogItem;

    explicit QstActionDataToHOG(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    void Visit(const QstActionVisitor& visitor) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
