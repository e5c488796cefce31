// The "ShowVisibleGroup" and "HideVisibleGroup" elements: a visible group of every field of the
// actor's scene that has one of that name is shown or hidden.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataVisibleGroup : public QstActionData
{
public:
    std::string mGroupName;
    bool mShow;
    bool mIsImmediately = false;

    QstActionDataVisibleGroup(const std::string& name, bool show);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
