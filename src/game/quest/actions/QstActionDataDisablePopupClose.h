// A "DisablePopupClose" element: a field ("field" or "scene:field") can no longer be closed by
// the player.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataDisablePopupClose : public QstActionData
{
public:
    std::string mFieldName;

    explicit QstActionDataDisablePopupClose(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
