// How a Flash widget reports to its owner: the movie stopped by itself, or the movie sent a command.
#pragma once

#include <cstdint>
#include <string>

namespace Pavo {

class FlashListener
{
public:
    virtual ~FlashListener() = default;

    virtual void OnMovieEnded(int32_t id);
    virtual void OnMovieCommand(int32_t id, const std::string& command, const std::string& arguments);
};

} // namespace Pavo
