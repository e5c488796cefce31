/*
 * Describes a ToScene element. InitFromXML requires "scene_name", and GetCursorType offers the
 * leave cursor with a language key built from that name. CollectScenes adds the name to a caller's
 * set, and CreateAction builds a QstActionToScene and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataToScene.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionToScene.h"

namespace Pavo {

QstActionDataToScene::QstActionDataToScene(const std::string& name) : QstActionData(name) {}

bool QstActionDataToScene::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    return element->ReadString("scene_name", mSceneName);
}

EQstCursorType QstActionDataToScene::GetCursorType(QstActor*, std::string*, bool* conditional, std::string* textKey)
{
    // For scene_name="cellar" the key is "scene_cellar".
    if (textKey)
        *textKey = "scene_" + mSceneName;
    return Answer(CursorLeave, conditional);
}

void QstActionDataToScene::CollectScenes(std::set<std::string>& scenes)
{
    scenes.insert(mSceneName);
}

QstAction* QstActionDataToScene::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionToScene(actor, item, this);
}

} // namespace Pavo
