// Sets (or, with null, removes) an environment variable for a scope and puts the old value back.
#pragma once

#include <cstdlib>
#include <string>

// Defined by the display stand-in, which reads its failure controls once: told of each change made
// here in a test program that links it (weak, so programs without it need nothing).
void PavoReloadDDrawControls() __attribute__((weak));

namespace PavoTest {

class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name)) {
            mHad = true;
            mOld = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        Changed();
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
        Changed();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Changed() const
    {
        if (PavoReloadDDrawControls && mName.rfind("PAVO_DDRAW_", 0) == 0)
            PavoReloadDDrawControls();
    }

    std::string mName, mOld;
    bool mHad = false;
};

} // namespace PavoTest
