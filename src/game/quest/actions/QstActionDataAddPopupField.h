// An "AddPopupField" element: opens a field of this scene, or "scene:field" of another, as a popup.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataAddPopupField : public QstActionData
{
public:
    std::string mFieldName;

    explicit QstActionDataAddPopupField(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
