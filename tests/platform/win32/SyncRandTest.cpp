/*
 * Checks the emulated C runtime random generator and the Win32 critical section, interlocked and
 * debug-output calls against the values Windows code expects. rand keeps its state per thread, so
 * a second thread's sequence is checked apart from the caller's. Critical sections and interlocked
 * increments are each run by four threads of 10000 steps, where any lost update would show as a
 * total under 40000. Debug output goes to a hook set by PavoSetDebugOutputHook, and to stderr only
 * while PAVO_DEBUG_OUTPUT is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/win32/Win32.h"

TEST(Rand, ClassicSequencePerThread)
{
    srand(1);
    // After seeding with 1 these five values must come out in this order, so both the generator's
    // formula and its 0..32767 scaling have to match exactly.
    int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(rand(), e);
    EXPECT_EQ(RAND_MAX, 32767);
    // The std:: names reach the same generator, so reseeding through them restarts the same
    // sequence.
    std::srand(1);
    EXPECT_EQ(std::rand(), 41);

    // A new thread starts from seed 1 and does not disturb this one.
    srand(7);
    int mine = rand();
    std::vector<int> other;
    // The thread never seeds, yet its first two values equal those after srand(1), which shows
    // each thread starts from its own seed-1 state.
    std::thread([&] {
        for (int i = 0; i < 2; ++i)
            other.push_back(rand());
    }).join();
    EXPECT_EQ(other, (std::vector<int>{41, 18467}));
    // Reseeding with 7 and getting the same first value again shows the other thread's calls did
    // not advance this thread's state.
    srand(7);
    EXPECT_EQ(rand(), mine);
    for (int i = 0; i < 10000; ++i) {
        int r = rand();
        ASSERT_TRUE(r >= 0 && r <= 32767);
    }
}

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs); // re-entry by the owner
    // Try-enter by the owner also succeeds and adds a third level of ownership, which is why three
    // leaves follow.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // Starting at TRUE means the check passes only if the other thread's attempt really returned
    // FALSE.
    BOOL otherGot = TRUE;
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // After the third leave the section is free; the thread leaves again if it got in, so the
    // section is unowned before the counter run.
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        if (otherGot)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot);

    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&cs);
}

TEST(Sync, InterlockedOperations)
{
    LONG v = 5;
    // Increment and Decrement return the new value, while the other calls return the value before
    // the change: 5 goes to 6 and back to 5, exchanging in 9 returns 5, and adding 3 returns 9 and
    // leaves 12.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 11), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    // With the comparand 12 matching, 1 is stored and the old value 12 is still returned.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    int a = 0, b = 0;
    PVOID p = &a;
    // The pointer form keeps the same argument order: p holds &a, which matches the comparand, so
    // it is swapped to &b.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
    EXPECT_EQ(p, &b);
    EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);

    LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&shared);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 40000);
}

TEST(Debug, OutputGoesToTheHook)
{
    std::vector<std::string> seen;
    // The hook receives each string converted to the byte strings expected below; once cleared
    // with nullptr, output such as "unseen" reaches no hook.
    PavoSetDebugOutputHook([&](const std::string& s) { seen.push_back(s); });
    OutputDebugStringA("narrow \xcf\n");
    OutputDebugStringW(L"wide \x043f\n");
    PavoSetDebugOutputHook(nullptr);
    OutputDebugStringA("unseen");
    EXPECT_EQ(seen, (std::vector<std::string>{"narrow \xd0\x9f\n", "wide \xd0\xbf\n"}));

    // stderr only when asked for.
    testing::internal::CaptureStderr();
    // Written before the variable is set, so it must stay out of the captured stderr; the variable
    // is not fixed at the first call.
    OutputDebugStringA("quiet\n");
    ::setenv("PAVO_DEBUG_OUTPUT", "1", 1);
    OutputDebugStringA("loud\n");
    ::unsetenv("PAVO_DEBUG_OUTPUT");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud\n");
}
