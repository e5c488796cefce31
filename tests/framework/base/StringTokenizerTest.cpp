/*
 * Checks how StringTokenizer splits text on a delimiter, a comma unless another is given, trims
 * spaces and tabs around each token, and either returns empty tokens or skips them with
 * SetSkipEmpty. AllTokens takes the tokenizer by value, so each call drains a copy.
 */
#include "framework/base/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;

namespace {

std::vector<std::string> AllTokens(StringTokenizer tokens)
{
    std::vector<std::string> out;
    std::string token;
    while (tokens.NextToken(&token))
        out.push_back(token);
    return out;
}

} // namespace

TEST(StringTokenizer, TokensEmptyAndSkipped)
{
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"a", "b", "", ""}), AllTokens(StringTokenizer("a, b,,")));
    StringTokenizer skipping("a, b,,");
    skipping.SetSkipEmpty(true);
    EXPECT_EQ((V{"a", "b"}), AllTokens(skipping));
    EXPECT_EQ((V{"x y", "z"}), AllTokens(StringTokenizer("\t x y \t;\tz ", ';')));
    // Text of blanks alone still yields one empty token; an empty input with skipping yields none.
    EXPECT_EQ((V{""}), AllTokens(StringTokenizer("   ")));
    StringTokenizer empty("");
    empty.SetSkipEmpty(true);
    EXPECT_EQ(V{}, AllTokens(empty));
    StringTokenizer middle(",,a,,b");
    middle.SetSkipEmpty(true);
    EXPECT_EQ((V{"a", "b"}), AllTokens(middle));
}

TEST(StringTokenizer, NextTokenWithoutOutputStillAdvances)
{
    StringTokenizer tokens("1,2");
    EXPECT_TRUE(tokens.NextToken());
    std::string token;
    EXPECT_TRUE(tokens.NextToken(&token));
    EXPECT_EQ("2", token);
    EXPECT_FALSE(tokens.NextToken(&token));
    EXPECT_TRUE(tokens.IsDone());
}

TEST(StringTokenizer, ReadsNumbersAndKeepsValueWhenExhausted)
{
    int a = -1, d = 99;
    unsigned b = 0;
    float c = 0;
    // The reads chain on one temporary; once tokens run out, ReadInt leaves d at 99 rather than
    // zeroing it.
    StringTokenizer("12, 4000000000 ,2.5").ReadInt(a).ReadUInt(b).ReadFloat(c).ReadInt(d);
    EXPECT_EQ(12, a);
    EXPECT_EQ(4000000000u, b);
    EXPECT_FLOAT_EQ(2.5f, c);
    EXPECT_EQ(99, d);
}
