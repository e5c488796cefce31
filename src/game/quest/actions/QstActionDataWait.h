// A "Wait" element: after "time" seconds its children run, as the group "<name>_WaitEnd".
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionsGroupData;

class QstActionDataWait : public QstActionData
{
public:
    std::string mEndGroupName;
    // Registered in (and freed by) the scene like every description.
    QstActionsGroupData* mEndGroup = nullptr;
    float mTime = 0;

    explicit QstActionDataWait(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    void Visit(const QstActionVisitor& visitor) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
