// base64 decoding of text embedded in XML and property lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/base64.h"

using namespace tern2d;

namespace {

// Decodes through base64Decode; `ok` tells whether a buffer came back.
std::string decode(const std::string &text, bool *ok)
{
    unsigned char *out = nullptr;
    int n = base64Decode(reinterpret_cast<const unsigned char *>(text.data()),
                         static_cast<unsigned int>(text.size()), &out);
    *ok = out != nullptr;
    std::string result = out ? std::string(reinterpret_cast<char *>(out), n) : std::string();
    delete[] out;
    return result;
}

} // namespace

TEST(Base64, DecodesGroupsPaddingAndSkipsForeignBytes)
{
    struct Case {
        const char *text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTQ", "Man"},            // an unfinished group without "=" is dropped
        {"TWFu\nTWFu\r\n", "ManMan"}, // line breaks
        {" T W\tF u ", "Man"},        // spaces and tabs
        {"TW*F-u", "Man"},            // other bytes outside the alphabet
        {"TWE=TWFu", "Ma"},           // "=" ends the text
        {"+/+/", "\xfb\xff\xbf"},
        {"AAAA", std::string(3, '\0')},
        {"", ""},
    };
    for (const auto &c : cases) {
        bool ok = false;
        EXPECT_EQ(c.bytes, decode(c.text, &ok)) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(Base64, APaddedSingleCharacterGroupIsAnError)
{
    for (const char *text : {"T===", "TWFuT=", "T="}) {
        bool ok = true;
        EXPECT_EQ("", decode(text, &ok)) << text;
        EXPECT_FALSE(ok) << text;
    }

    unsigned char buffer[8];
    unsigned int length = 99;
    EXPECT_EQ(1, _base64Decode(reinterpret_cast<const unsigned char *>("TWFuT="), 6, buffer, &length));
    EXPECT_EQ(3u, length); // the complete group before the error was still written
    EXPECT_EQ(0, _base64Decode(reinterpret_cast<const unsigned char *>("TWE="), 4, buffer, &length));
    EXPECT_EQ(2u, length);
}

TEST(Base64, LargeInputsGetABufferThatFitsTheirOutput)
{
    // 2^26 + 4 is not a float: a buffer sized as length * 0.75 in single precision comes out two
    // bytes short. Sized in integers, the decode stays inside it (AddressSanitizer checks).
    const size_t length = (size_t(1) << 26) + 4;
    std::vector<unsigned char> text(length, 'A');
    unsigned char *out = nullptr;
    int n = base64Decode(text.data(), static_cast<unsigned int>(length), &out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(static_cast<int>(length / 4 * 3), n);
    EXPECT_EQ(0, out[n - 1]);
    delete[] out;
}
