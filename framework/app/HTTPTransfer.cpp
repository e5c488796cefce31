/*
 * Gives each transfer a process-wide id counting from 1; destruction raises both abort flags and
 * waits until it stops running.
 */
#include "framework/app/HTTPTransfer.h"

#include "platform/win32/WinTime.h"

namespace Pavo {

namespace {
std::atomic<int32_t> gTransferCounter{0};
} // namespace

HTTPTransfer::HTTPTransfer() : mId(++gTransferCounter) {}

HTTPTransfer::~HTTPTransfer()
{
    mAbort = true;
    mAbortRead = true;
    while (mRunning.load())
        Sleep(20);
}

} // namespace Pavo
