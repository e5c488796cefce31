// An "AddParticles" element: starts an effect on the global particle layer, at "pos" or where the
// mouse is.
#pragma once

#include "src/game/quest/actions/QstActionData.h"
#include <cstdint>

namespace Pavo {

class QstActionDataAddParticles : public QstActionData
{
public:
    std::string mParticlesName;
    bool mHasPosition = false;
    int32_t mX = 0;
    int32_t mY = 0;

    explicit QstActionDataAddParticles(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
