// A "MsgBook" element: adds a record to the diary of the current scene's cluster.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataMsgBook : public QstActionData
{
public:
    // The record's number, as text.
    std::string mRecord;

    explicit QstActionDataMsgBook(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
