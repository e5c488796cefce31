// A "MsgBubble" element: shows a language text in the message bubble. An empty key shows nothing
// and lets the item state's own text speak.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataMsgBubble : public QstActionData
{
public:
    // A key of the language section "MsgBubble"; may be empty.
    std::string mText;

    explicit QstActionDataMsgBubble(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
    bool UsesStateText(QstActor* actor, QstItem* item, QstItemState* state) override;
};

} // namespace Pavo
