// What a movie board needs to lead the player on after the movie: the scene that follows, and an
// action to start there. Its text form is the parameter part of a "movie" location string.
#pragma once

#include <string>

namespace Pavo {

class QstItem;

struct MovieParams
{
    // The quest scene that follows the movie; its cluster names the movie's music.
    std::string mReturnScene;
    // An action to start after the movie; may be empty.
    std::string mAction;
    // The scene in which that action is created.
    std::string mActionScene;
    // The item in whose name the action is created; not owned, may be null.
    QstItem* mItem = nullptr;

    // "return,action,actionScene" and, with an item, ",scene:item".
    std::string ToString() const;
    // Comma-separated tokens, blanks trimmed, empty tokens kept; a fourth token that is not empty
    // is looked up as "scene:item" in the scene store. Fields without a token become empty.
    void Parse(const std::string& text);
    void Assign(const MovieParams& other);
};

} // namespace Pavo
