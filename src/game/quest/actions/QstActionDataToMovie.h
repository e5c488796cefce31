// A "ToMovie" element: plays a movie, then goes on in "next_scene"; its "OnDone" child runs as the
// group "<name>_OnDone" when the movie ends.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionsGroupData;

class QstActionDataToMovie : public QstActionData
{
public:
    std::string mMovieName;
    std::string mNextScene;
    // Registered in (and freed by) the scene like every description.
    QstActionsGroupData* mDoneGroup = nullptr;
    // Set by the attribute's presence, whatever its value.
    bool mHandCursor = false;

    explicit QstActionDataToMovie(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    void Visit(const QstActionVisitor& visitor) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
    // The action's name and "_OnDone".
    std::string DoneGroupName() const;
};

} // namespace Pavo
