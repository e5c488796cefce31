// A web transfer object. The application keeps one, idle: no transfer is ever started, and the
// program never opens a network connection through it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Pavo {

class HTTPTransfer
{
public:
    // Takes the next number of the process-wide transfer counter as its id.
    HTTPTransfer();
    // Asks a running transfer to stop and waits for it (20 ms sleeps).
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    int32_t GetId() const { return mId; }
    bool IsRunning() const { return mRunning.load(); }

private:
    int32_t mId;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mAbort{false};
    std::atomic<bool> mAbortRead{false};
};

} // namespace Pavo
