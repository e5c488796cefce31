#include "framework/base/ScreenRatio.h"
#include "framework/base/CritSect.h"
#include "framework/base/Delegate.h"
#include "framework/app/RectCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <type_traits>

using namespace Pavo;

TEST(AspectRatio, ReducesScalesAndCompares)
{
    struct
    {
        int w, h, num, den;
    } cases[] = {{1024, 768, 4, 3}, {1920, 1080, 16, 9}, {1280, 800, 8, 5}, {800, 600, 4, 3}, {7, 3, 7, 3}};
    for (const auto& c : cases) {
        AspectRatio r(c.w, c.h);
        EXPECT_EQ(c.num, r.mNumerator) << c.w << "x" << c.h;
        EXPECT_EQ(c.den, r.mDenominator) << c.w << "x" << c.h;
    }
    AspectRatio standard;
    EXPECT_EQ(AspectRatio(4, 3), standard);
    EXPECT_EQ(800, standard.Scale(600));
    EXPECT_EQ(1, AspectRatio(3, 2).Scale(1)); // multiply first: 1*3/2
    EXPECT_TRUE(standard.IsNarrowerThan(AspectRatio(16, 9)));
    EXPECT_FALSE(AspectRatio(16, 9).IsNarrowerThan(standard));
    EXPECT_FALSE(standard.IsNarrowerThan(AspectRatio(1024, 768)));
    EXPECT_TRUE(AspectRatio(5, 4).IsNarrowerThan(standard));
    AspectRatio none(0, 0);
    EXPECT_EQ(0, none.Scale(600));
    EXPECT_FALSE(none.IsNarrowerThan(standard));
}

TEST(GetRectCenter, HalfTheSizeFromTheCorner)
{
    Vector2F c = GetRectCenter(RectF(10.0f, 20.0f, 5.0f, 7.0f));
    EXPECT_EQ(12.5f, c.mX);
    EXPECT_EQ(23.5f, c.mY);
}

namespace {

struct Target
{
    int sum = 0;
    std::string last;
    void Add(int v) { sum += v; }
    bool Check(int v) const { return v > 3; }
    void OnNode(std::string value, const char* node) { last = value + "@" + node; }
};

} // namespace

TEST(Delegate, EmptyBoundAndInvoked)
{
    Delegate<void(int)> empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsBound());
    empty.Invoke(5); // nothing happens

    Target t;
    Delegate add(&t, &Target::Add);
    EXPECT_TRUE(add.IsBound());
    add.Invoke(5);
    add.Invoke(2);
    EXPECT_EQ(7, t.sum);

    Delegate check(&t, &Target::Check);
    EXPECT_TRUE(check.Invoke(4));
    EXPECT_FALSE(check.Invoke(3));

    Delegate node(&t, &Target::OnNode);
    node.InvokeWithNode(std::string("v"), "item");
    EXPECT_EQ("v@item", t.last);

    Delegate copy = add;
    EXPECT_EQ(add, copy);
    Delegate other(&t, &Target::Add);
    EXPECT_EQ(add, other);
    Target t2;
    EXPECT_NE(add, Delegate(&t2, &Target::Add));
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    Delegate nullObject(static_cast<Target*>(nullptr), &Target::Add);
    EXPECT_FALSE(nullObject.IsBound());
}

namespace {

struct Shape
{
    virtual ~Shape() = default;
    int sides = 0;
};

struct Square : Shape
{
    Square() { sides = 4; }
};

struct Receiver
{
    std::wstring text;
    float scale = 0;
    double precise = 0;
    int sides = 0;
    void SetText(const std::wstring& value) { text = value; }
    void SetScale(float value) { scale = value; }
    void SetPrecise(double value) { precise = value; }
    void TakeShape(Shape* shape) { sides = shape ? shape->sides : -1; }
    long Twice(long v) const { return v * 2; }
};

} // namespace

// Arguments convert as in a plain call: a call with convertible arguments always reaches the method.
TEST(Delegate, ArgumentsConvertAsInAPlainCall)
{
    Receiver r;

    Delegate setText(&r, &Receiver::SetText);
    std::wstring value = L"hello";
    setText.Invoke(value); // a value into a const reference
    EXPECT_EQ(L"hello", r.text);
    setText(L"literal"); // a character array into a const reference
    EXPECT_EQ(L"literal", r.text);

    Delegate setScale(&r, &Receiver::SetScale);
    setScale.Invoke(1.5); // double into float
    EXPECT_EQ(1.5f, r.scale);
    setScale.Invoke(3); // int into float
    EXPECT_EQ(3.0f, r.scale);

    // A delegate of one signature bound to a method of another compatible one.
    Delegate<void(float)> widening(&r, &Receiver::SetPrecise);
    widening.Invoke(0.25f);
    EXPECT_EQ(0.25, r.precise);

    Square square;
    Delegate takeShape(&r, &Receiver::TakeShape);
    takeShape.Invoke(&square); // derived pointer into base pointer
    EXPECT_EQ(4, r.sides);
    takeShape.Invoke(nullptr);
    EXPECT_EQ(-1, r.sides);

    Delegate<int(int)> twice(&r, &Receiver::Twice); // const method, long result into int
    EXPECT_EQ(14, twice.Invoke(7));
    Delegate<int(int)> unbound;
    EXPECT_EQ(0, unbound.Invoke(7)); // empty: value-initialised result, nothing called

    // Arguments that do not convert fail to compile instead of being dropped at run time.
    static_assert(!std::is_invocable_v<Delegate<void(float)>, std::string>);
    static_assert(!std::is_invocable_v<Delegate<void(Square*)>, Shape*>);
    static_assert(!std::is_invocable_v<Delegate<void(const std::wstring&)>, int>);
}

TEST(CriticalSection, ReentrantAndExclusive)
{
    CriticalSection section;
    {
        ScopedLock outer(section);
        ScopedLock inner(section.Native()); // re-entering on one thread must not deadlock
    }
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            ScopedLock lock(section);
            counter = counter + 1;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(40000, counter);
}
