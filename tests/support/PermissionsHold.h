// While it lives, permission bits hold for the calling thread even when it runs as root: the
// capabilities that pass over them are taken out of its effective set, and put back at its end. A
// test of a read-only folder then fails the same way as root (as CI may run) and as a user.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace PavoTest {

class PermissionsHold
{
public:
    PermissionsHold()
    {
        if (::geteuid() != 0)
            return;
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        mLowered = ::syscall(SYS_capset, &mHeader, lowered) == 0;
    }
    ~PermissionsHold()
    {
        if (mLowered)
            ::syscall(SYS_capset, &mHeader, mSaved);
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;

    // False when root's override could not be put aside (the test cannot stand as asked).
    bool Holding() const { return ::geteuid() != 0 || mLowered; }

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mLowered = false;
};

} // namespace PavoTest
