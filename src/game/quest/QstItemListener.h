// How an item reaches the scene that holds it: registering its action descriptions, renaming,
// creating and probing actions, and the scene's name.
#pragma once

#include "src/game/quest/EQstCursorType.h"

#include <string>

namespace Pavo {

class QstAction;
class QstActionData;
class QstItem;
class QstScene;

class QstItemListener
{
public:
    virtual ~QstItemListener();
    // False when the name was taken (the description is kept by the scene all the same).
    virtual bool AddActionData(QstActionData* data) = 0;
    virtual bool OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName) = 0;
    virtual bool IsItemNameFree(const std::string& name) = 0;
    virtual QstAction* CreateAction(QstItem* item, const std::string& actionName, bool addToRunning,
                                    bool start) = 0;
    virtual EQstCursorType DoItemActionHitTest(QstItem* item, const std::string& actionName, std::string& text,
                                               std::string* textKey) = 0;
    virtual std::string GetSceneName() = 0;
    virtual QstScene* GetScene() = 0;
};

} // namespace Pavo
