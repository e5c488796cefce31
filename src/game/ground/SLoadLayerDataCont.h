// What a quest scene's layer descriptions are handed while the scene loads: the named positions of
// the scene's painted layer set, one record per layer, which a description takes by name.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Pavo {

class GuiLayout;
class QstFieldLayer;

class PsdLayerRecord
{
public:
    std::string mName;
    // The layer's depth times 100: the field layers made from one painted layer stack at
    // successive depths above it (depth plus the number of earlier users).
    int32_t mDepth = 0;
    float mX = 0;
    float mY = 0;
    bool mUsed = false;
    // Not owned; in the order they were added.
    std::vector<QstFieldLayer*> mUsers;
};

class SLoadLayerDataCont
{
public:
    // A deque, so records found earlier stay where they are while more are added.
    std::deque<PsdLayerRecord> mLayerRecords;
    // The layer set's folder, ending with a separator: descriptions load folder + record name.
    std::string mFolder;

    // One record per layer of the layout, in its order.
    void AddLayoutRecords(const GuiLayout& layout);
    // Exact name, no change of case; null when there is none.
    PsdLayerRecord* FindLayer(const std::string& name);
};

} // namespace Pavo
