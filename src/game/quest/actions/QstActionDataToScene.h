// A "ToScene" element: leaves for another quest scene.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataToScene : public QstActionData
{
public:
    // Required; it is also the source of the cursor's language key and the name that CollectScenes
    // adds.
    std::string mSceneName;

    explicit QstActionDataToScene(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    // Inserts into a set, so several elements that name one scene add it only once.
    void CollectScenes(std::set<std::string>& scenes) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
