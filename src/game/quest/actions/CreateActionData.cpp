#include "src/game/quest/actions/CreateActionData.h"

#include "src/game/quest/actions/QstActionDataAddParticles.h"
#include "src/game/quest/actions/QstActionDataAddPopupField.h"
#include "src/game/quest/actions/QstActionDataAddProgress.h"
#include "src/game/quest/actions/QstActionDataCheckState.h"
#include "src/game/quest/actions/QstActionDataDisablePopupClose.h"
#include "src/game/quest/actions/QstActionDataHideVisibleGroup.h"
#include "src/game/quest/actions/QstActionDataMsgBook.h"
#include "src/game/quest/actions/QstActionDataMsgBubble.h"
#include "src/game/quest/actions/QstActionDataRemoveFromPool.h"
#include "src/game/quest/actions/QstActionDataRemovePopupField.h"
#include "src/game/quest/actions/QstActionDataSetState.h"
#include "src/game/quest/actions/QstActionDataShowVisibleGroup.h"
#include "src/game/quest/actions/QstActionDataSound.h"
#include "src/game/quest/actions/QstActionDataToHOG.h"
#include "src/game/quest/actions/QstActionDataToMovie.h"
#include "src/game/quest/actions/QstActionDataToPool.h"
#include "src/game/quest/actions/QstActionDataToScene.h"
#include "src/game/quest/actions/QstActionDataWait.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

namespace Pavo {

namespace {

using Maker = QstActionData* (*)(const std::string& name);

template <class T> QstActionData* Make(const std::string& name)
{
    return new T(name);
}

// The tag texts are made once, on first use, and kept until the program ends.
const std::string& Tag(int index)
{
    static const std::string tags[] = {
        "SetState",     "Action",   "AddPopupField",    "ShowVisibleGroup", "HideVisibleGroup",
        "ToPool",       "RemoveFromPool", "ToScene",    "CheckState",       "ToHOG",
        "Wait",         "AddParticles",   "Sound",      "RemovePopupField", "MsgBubble",
        "MsgBook",      "ToMovie",  "AddProgress",      "DisablePopupClose",
    };
    return tags[index];
}

} // namespace

QstActionData* CreateActionData(const std::string& tag, const std::string& defaultName)
{
    // Tried in this order.
    static const Maker makers[] = {
        &Make<QstActionDataSetState>,         &Make<QstActionsGroupData>,
        &Make<QstActionDataAddPopupField>,    &Make<QstActionDataShowVisibleGroup>,
        &Make<QstActionDataHideVisibleGroup>, &Make<QstActionDataToPool>,
        &Make<QstActionDataRemoveFromPool>,   &Make<QstActionDataToScene>,
        &Make<QstActionDataCheckState>,       &Make<QstActionDataToHOG>,
        &Make<QstActionDataWait>,             &Make<QstActionDataAddParticles>,
        &Make<QstActionDataSound>,            &Make<QstActionDataRemovePopupField>,
        &Make<QstActionDataMsgBubble>,        &Make<QstActionDataMsgBook>,
        &Make<QstActionDataToMovie>,          &Make<QstActionDataAddProgress>,
        &Make<QstActionDataDisablePopupClose>,
    };
    for (int i = 0; i < static_cast<int>(std::size(makers)); ++i)
        if (tag == Tag(i))
            return makers[i](defaultName);
    return nullptr;
}

} // namespace Pavo
