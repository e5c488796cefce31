// Pictures kept for the next read of the same files: a picture handed back is taken over by the
// next read, is the fresh decode bit for bit, never survives a change to its files, and the store
// stays within its limit.
#include "ImageLibTestUtil.h"

#include "framework/base/BigBuffers.h"

#include <functional>
#include <memory>

using namespace ImageLibTest;

namespace {

class ImageLibKeptTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ImageLib::ClearKeptPictures();
        ImageLib::SetKeptPicturesLimit(ImageLib::kKeptPicturesDefaultLimit);
    }
    void TearDown() override
    {
        ImageLib::ClearKeptPictures();
        ImageLib::SetKeptPicturesLimit(ImageLib::kKeptPicturesDefaultLimit);
        TempDirTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    struct Read
    {
        std::unique_ptr<ImageLib::Image> image;
        ImageLib::PictureKeyRef key;
    };
    static Read ReadKept(const std::string& name, bool alpha = true)
    {
        Read r;
        r.image.reset(ImageLib::ReadImageKept(name.c_str(), alpha, &r.key));
        return r;
    }
    // What an image going unchanged does: its buffer goes back under its key.
    static uint32_t* HandBack(Read& r)
    {
        const int w = r.image->mWidth, h = r.image->mHeight;
        uint32_t* bits = r.image->ReleaseBits();
        ImageLib::KeepPicture(r.key, bits, w, h);
        return bits;
    }
    static ::testing::AssertionResult SameAsFresh(const ImageLib::Image* image, const std::string& name)
    {
        std::unique_ptr<ImageLib::Image> fresh(ImageLib::ReadImage(name.c_str(), true));
        if (!image || !fresh)
            return ::testing::AssertionFailure() << name << ": " << (image ? "no fresh decode" : "no image");
        return SamePixels(image, Picture{fresh->mWidth, fresh->mHeight,
                                         std::vector<uint32_t>(fresh->mBits, fresh->mBits + static_cast<size_t>(fresh->mWidth) * fresh->mHeight)});
    }
};

TEST_F(ImageLibKeptTest, APictureHandedBackIsTakenOverAndIsTheFreshDecode)
{
    Convert(MakePicture(19, 7, 1), "varied.png", "");
    Convert(MakePicture(12, 9, 0), "plain.tga", "-orient TopLeft");
    Convert(MakePicture(16, 16, 0), "photo.jpg", "-quality 80");
    Convert(MakePicture(10, 6, 0, 20), "few.gif", "");
    Convert(MakePicture(8, 5, 0), "masked.png", "");
    Convert(MakePicture(8, 5, 0, 7), "_masked.png", ""); // its alpha companion
    Convert(MakePicture(6, 6, 0, 5), "_ghost.png", "");  // a companion without colour file
    for (const char* name : {"varied", "plain", "photo", "few", "masked", "ghost", "varied.png"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        Read first = ReadKept(path);
        ASSERT_TRUE(first.image && first.key);
        ASSERT_TRUE(SameAsFresh(first.image.get(), path));
        uint32_t* bits = HandBack(first);
        EXPECT_EQ(ImageLib::KeptPicturesCount(), 1u);

        Read again = ReadKept(path);
        ASSERT_TRUE(again.image);
        EXPECT_EQ(again.image->mBits, bits) << "decoded again instead of taken over";
        EXPECT_EQ(again.key, first.key);
        EXPECT_TRUE(SameAsFresh(again.image.get(), path));
        // Given to one reader at a time: the next read decodes its own.
        EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
        Read third = ReadKept(path);
        EXPECT_NE(third.image->mBits, bits);
        EXPECT_TRUE(SameAsFresh(third.image.get(), path));
        ImageLib::ClearKeptPictures();
    }
}

TEST_F(ImageLibKeptTest, AChangedFileIsDecodedAfresh)
{
    const Picture before = MakePicture(9, 9, 0, 6);
    Picture after = before;
    after.px[40] ^= 0x00010000; // one pixel's red, same size, same length of file
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* read;
    } cases[] = {
        {"colour file rewritten",
         [&] {
             const auto when = fs::last_write_time(dir / "door.png");
             Convert(after, "door.png", "");
             fs::last_write_time(dir / "door.png", when); // the same time: only the bytes tell
         },
         "door"},
        {"alpha companion added", [&] { Convert(after, "_door.png", ""); }, "door"},
        {"a reader earlier in the order finds a file",
         [&] { Convert(after, "door.tga", "-orient TopLeft"); }, "door"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "_door.png");
        fs::remove(dir / "door.tga");
        Convert(before, "door.png", "");
        Read first = ReadKept(Path(c.read));
        ASSERT_TRUE(first.key);
        uint32_t* bits = HandBack(first);
        c.change();
        Read again = ReadKept(Path(c.read));
        ASSERT_TRUE(again.image);
        EXPECT_NE(again.image->mBits, bits);
        EXPECT_TRUE(SameAsFresh(again.image.get(), Path(c.read)));
        // The old picture stays for its old files; nothing reads it now.
        EXPECT_EQ(ImageLib::KeptPicturesCount(), 1u);
        ImageLib::ClearKeptPictures();
    }
}

TEST_F(ImageLibKeptTest, AnAlphaOnlyPictureIsKeptPerColour)
{
    Convert(MakePicture(6, 6, 0, 5), "_ghost.png", "");
    ImageLib::SetAlphaOnlyColor(0x102030);
    Read red = ReadKept(Path("ghost"));
    ASSERT_TRUE(red.key);
    HandBack(red);
    ImageLib::SetAlphaOnlyColor(0x405060);
    Read blue = ReadKept(Path("ghost"));
    ImageLib::SetAlphaOnlyColor(0xFFFFFF);
    ASSERT_TRUE(blue.image);
    EXPECT_EQ(blue.image->mBits[0] & 0xFFFFFF, 0x405060u);
}

TEST_F(ImageLibKeptTest, TheStoreStaysWithinItsLimit)
{
    // Five pictures of 20 x 20: 1604 bytes each with the guard word's room.
    const size_t each = (20 * 20 + 1) * 4;
    ImageLib::SetKeptPicturesLimit(each * 5 / 2);
    std::vector<uint32_t*> kept;
    for (int i = 0; i < 5; ++i) {
        Convert(MakePicture(20, 20, 0, i + 2), "p" + std::to_string(i) + ".png", "");
        Read r = ReadKept(Path("p" + std::to_string(i)));
        ASSERT_TRUE(r.key);
        kept.push_back(HandBack(r));
        EXPECT_LE(ImageLib::KeptPicturesBytes(), each * 5 / 2);
    }
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 2u);
    EXPECT_EQ(ImageLib::KeptPicturesBytes(), 2 * each);
    // The last two handed back stay, the older ones went.
    EXPECT_EQ(ReadKept(Path("p4")).image->mBits, kept[4]);
    EXPECT_EQ(ReadKept(Path("p3")).image->mBits, kept[3]);
    EXPECT_NE(ReadKept(Path("p0")).image->mBits, kept[0]);

    // A lower limit drops what no longer fits; a picture larger than the limit is not kept.
    Read big = ReadKept(Path("p1"));
    ImageLib::SetKeptPicturesLimit(each - 1);
    HandBack(big);
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
    EXPECT_EQ(ImageLib::KeptPicturesBytes(), 0u);

    // Limit 0 keeps nothing: no key is handed out.
    ImageLib::SetKeptPicturesLimit(0);
    Read none = ReadKept(Path("p2"));
    EXPECT_TRUE(none.image);
    EXPECT_FALSE(none.key);
}

TEST_F(ImageLibKeptTest, APictureOnAMappingOfItsOwnCountsTheWholeMapping)
{
    // 513 x 513 pixels are just over 1 MB, and each such buffer holds a 2 MB mapping: the limit
    // bounds what is held, not the pixels.
    const size_t held = Pavo::BufferPool::MappingLength((513 * 513 + 1) * 4);
    ASSERT_EQ(held, Pavo::BufferPool::kMappingUnit);
    ImageLib::SetKeptPicturesLimit(held * 5 / 2);
    for (int i = 0; i < 3; ++i) {
        Convert(MakePicture(513, 513, 0, i + 2), "big" + std::to_string(i) + ".png", "");
        Read r = ReadKept(Path("big" + std::to_string(i)));
        ASSERT_TRUE(r.key);
        HandBack(r);
        EXPECT_LE(ImageLib::KeptPicturesBytes(), held * 5 / 2);
    }
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 2u);
    EXPECT_EQ(ImageLib::KeptPicturesBytes(), 2 * held);
}

TEST_F(ImageLibKeptTest, APictureWhoseMappingExceedsTheLimitIsNotKept)
{
    // Its pixels (just over 1 MB) fit the limit, its 2 MB mapping does not: judged by its pixels it
    // would be kept and the trim below it would wrap round, leaving the store over its bound.
    const size_t pixels = (513 * 513 + 1) * 4;
    const size_t limit = Pavo::BufferPool::kMappingUnit - 1;
    ASSERT_LT(pixels, limit);
    ImageLib::SetKeptPicturesLimit(limit);
    Convert(MakePicture(20, 20, 0, 3), "small.png", "");
    Convert(MakePicture(513, 513, 0, 4), "large.png", "");
    Read small = ReadKept(Path("small"));
    Read large = ReadKept(Path("large"));
    ASSERT_TRUE(small.key && large.key);
    ASSERT_GT(Pavo::BigBufferHeldBytes(large.image->mBits, pixels), limit) << "not on a mapping of its own";
    uint32_t* smallBits = HandBack(small);
    HandBack(large);
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 1u);
    EXPECT_EQ(ImageLib::KeptPicturesBytes(), (20 * 20 + 1) * 4u);
    EXPECT_LE(ImageLib::KeptPicturesBytes(), limit);
    // The one that fits stays, and nothing else does.
    EXPECT_EQ(ReadKept(Path("small")).image->mBits, smallBits);
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
}

TEST_F(ImageLibKeptTest, TheSamePictureIsKeptOnce)
{
    Convert(MakePicture(5, 5, 0), "twice.png", "");
    Read a = ReadKept(Path("twice"));
    Read b = ReadKept(Path("twice"));
    HandBack(a);
    HandBack(b);
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 1u);
    EXPECT_EQ(ImageLib::KeptPicturesBytes(), (5 * 5 + 1) * 4u);
}

} // namespace
