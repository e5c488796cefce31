/*
 * Tests that SharedImageRef handles count their references on a SharedImage entry through Assign,
 * copying, assignment and release, and that dropping the last one raises the host's purge flag.
 * The fixture installs its own DefaultImageHost as the image host before each test and clears it
 * afterwards. The tests also cover an unshared image that only its owning handle deletes, and
 * copies taken and dropped on two threads at once.
 */
#include "framework/images/SharedImage.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Pavo;

namespace {

class SharedImageRefTest : public ::testing::Test
{
protected:
    DefaultImageHost host;
    void SetUp() override { SetImageHost(&host); }
    // Clearing the host here means no later code holds a pointer to this fixture's host once the
    // fixture is gone.
    void TearDown() override { SetImageHost(nullptr); }
};

TEST_F(SharedImageRefTest, LastReleaseRaisesThePurgeFlag)
{
    MemoryImage image(&host);
    SharedImage entry{&image, 0};
    {
        SharedImageRef a;
        a.Assign(&entry);
        EXPECT_EQ(entry.mRefCount, 1);
        EXPECT_EQ(a.LookupSharedImage(), &image);
        EXPECT_EQ(a.GetImage(), &image);
        {
            SharedImageRef b(a);
            EXPECT_EQ(entry.mRefCount, 2);
        }
        EXPECT_EQ(entry.mRefCount, 1);
        EXPECT_FALSE(host.GetPurgeSharedImages());
    }
    EXPECT_EQ(entry.mRefCount, 0);
    EXPECT_TRUE(host.GetPurgeSharedImages());
}

TEST_F(SharedImageRefTest, ReassigningTheSameEntryKeepsItReferenced)
{
    MemoryImage image(&host);
    SharedImage entry{&image, 0};
    SharedImageRef a;
    a.Assign(&entry);
    // Assigning the entry already held must not take a second reference, so the count stays at 1.
    a.Assign(&entry);
    EXPECT_EQ(entry.mRefCount, 1);
    SharedImageRef b;
    b = a;
    // Self-assignment must leave the count at 2, neither dropping nor adding a reference.
    b = b;
    EXPECT_EQ(entry.mRefCount, 2);
    a.Assign(nullptr);
    EXPECT_EQ(a.GetImage(), nullptr);
    EXPECT_EQ(entry.mRefCount, 1);
    // b still holds the entry, so releasing a is not the last release and no purge is raised.
    EXPECT_FALSE(host.GetPurgeSharedImages());
}

TEST_F(SharedImageRefTest, OnlyTheOwningHandleDeletesTheUnsharedImage)
{
    SharedImageRef owner;
    owner.mUnsharedImage = new MemoryImage(&host);
    // The fields are set by hand to make this handle the owner; copies get mOwnsUnshared false.
    owner.mOwnsUnshared = true;
    {
        SharedImageRef copy(owner);
        EXPECT_EQ(copy.GetImage(), owner.mUnsharedImage);
        EXPECT_FALSE(copy.mOwnsUnshared);
    } // the copy's release must not delete it
    // One image still in the host's set shows the copy's release did not delete it.
    EXPECT_EQ(host.GetImageSet().size(), 1u);
    owner.Release();
    EXPECT_EQ(owner.mUnsharedImage, nullptr);
    EXPECT_TRUE(owner.mOwnsUnshared); // left as it was
    EXPECT_TRUE(host.GetImageSet().empty());
}

TEST_F(SharedImageRefTest, HandlesCopiedAndDroppedOnTwoThreadsKeepTheCount)
{
    // The loading thread takes and drops references while the main thread does the same.
    MemoryImage image(&host);
    SharedImage entry{&image, 0};
    SharedImageRef base;
    base.Assign(&entry);
    // Each loop pass takes two references and drops both, so after both threads only base's count
    // of 1 should remain.
    auto churn = [&base] {
        for (int i = 0; i < 100000; ++i) {
            SharedImageRef copy(base);
            SharedImageRef other;
            other = copy;
        }
    };
    std::thread t1(churn), t2(churn);
    t1.join();
    t2.join();
    EXPECT_EQ(entry.mRefCount.load(), 1);
    EXPECT_FALSE(host.GetPurgeSharedImages());
}

} // namespace
