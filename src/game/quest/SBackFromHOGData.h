// What a hidden-object level carries from the quest scene that started it and hands back when it
// is won: where to return, the won group to run and the items that go to the pool. Its text form
// is kept in the profile so that a saved game resumes inside the level.
#pragma once

#include <string>
#include <vector>

namespace Pavo {

class QstItem;

struct SBackFromHOGData
{
    // The scene to return to.
    std::string mScene;
    // The group the scene runs on a win (the to-hog action's name and "_WinHOG"); may be empty.
    std::string mWinAction;
    // The scene item the won group runs on; not owned; may be null.
    QstItem* mActionItem = nullptr;
    // The pool items stay out of the inventory pool on a win.
    bool mNoToPool = false;
    // Every picture of the level includes this object among the objects to find.
    std::string mSpecialItem;
    // Items of the return scene that fly into the pool on a win, in order.
    std::vector<std::string> mPoolItems;

    // scene,win action,scene:item,0|1,special item,n,item1,...,itemn. Nothing is escaped: names
    // hold no commas.
    std::string ToText() const;
    // Fields missing from the text keep their values; a missing or non-numeric flag or count
    // reads as 0.
    void Parse(const std::string& text);

    // The most pool items a text may ask for before the count is cut to the fields present.
    static constexpr int kMaxPoolItems = 256;
};

// The [Main] "LastScene" value of a hidden-object level: "hog:<picture>," and the record's text.
std::string MakeHogLocation(const std::string& pictureName, const SBackFromHOGData& record);

} // namespace Pavo
