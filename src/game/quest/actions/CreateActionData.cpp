/*
 * Maps element tags to new descriptions through a fixed table, where Make<T> constructs the
 * description type. Only "Action" has a maker, so every other listed tag gives null, as an
 * unlisted tag does.
 */
#include "src/game/quest/actions/CreateActionData.h"

#include "src/game/quest/actions/QstActionsGroupData.h"

namespace Pavo {

namespace {

using Maker = QstActionData* (*)(const std::string& name);

template <class T> QstActionData* Make(const std::string& name)
{
    return new T(name);
}

struct Kind
{
    const char* mTag;
    // Null while the kind is not built: its elements are skipped like unknown tags.
    Maker mMake;
};

// Tried in this order.
const Kind kKinds[] = {
    {"SetState", nullptr},
    {"Action", &Make<QstActionsGroupData>},
    {"AddPopupField", nullptr},
    {"ShowVisibleGroup", nullptr},
    {"HideVisibleGroup", nullptr},
    {"ToPool", nullptr},
    {"RemoveFromPool", nullptr},
    {"ToScene", nullptr},
    {"CheckState", nullptr},
    {"ToHOG", nullptr},
    {"Wait", nullptr},
    {"AddParticles", nullptr},
    {"Sound", nullptr},
    {"RemovePopupField", nullptr},
    {"MsgBubble", nullptr},
    {"MsgBook", nullptr},
    {"ToMovie", nullptr},
    {"AddProgress", nullptr},
    {"DisablePopupClose", nullptr},
};

} // namespace

QstActionData* CreateActionData(const std::string& tag, const std::string& defaultName)
{
    // A linear scan in table order, where the first exact match decides.
    for (const Kind& kind : kKinds)
        if (tag == kind.mTag)
            return kind.mMake ? kind.mMake(defaultName) : nullptr;
    return nullptr;
}

} // namespace Pavo
