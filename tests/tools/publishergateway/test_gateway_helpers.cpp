#include "GatewayHelpers.h"

#include <gtest/gtest.h>

using namespace publishergateway;

namespace {

// Made with another DES implementation: {"uid":"123456"} (16 bytes) and "abc" under "pkel-wza".
const char* const kVector48 = "47074901fef281a79081142f980e4d93ac945f22cfa9fe12";
const char* const kVectorAbc = "3556d480b500cfe4";

TEST(GatewayHelpers, Md5AndSign)
{
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex("中"), "aed1dfbc31703955e64806b799b67645");
    // md5("") is d41d8cd98f00b204e9800998ecf8427e; the sign is its digits 8 to 23.
    EXPECT_EQ(gatewaySign("", "", ""), "8f00b204e9800998");
    EXPECT_EQ(gatewaySign("a", "b", "c"), md5Hex("abc").substr(8, 16));
}

TEST(GatewayHelpers, PercentDecode)
{
    EXPECT_EQ(percentDecode("b%20c=d%2Fe"), "b c=d/e");
    EXPECT_EQ(percentDecode("%e4%B8%ad+"), "中+");
    EXPECT_EQ(percentDecode(""), "");
    for (const char* bad : {"%", "%4", "a%zz", "%%41", "%4g"})
        EXPECT_FALSE(percentDecode(bad)) << bad;
}

TEST(GatewayHelpers, DesDecryptsStoredVectors)
{
    auto plain = desDecryptHex(kVector48);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), 16u);
    EXPECT_EQ(*plain, R"({"uid":"123456"})");
    EXPECT_EQ(desDecryptHex("3556D480B500CFE4"), "abc"); // either case of hex digits

    // Odd length, not whole blocks, not hex, empty, and a block whose padding is wrong.
    for (std::string bad : {std::string(kVectorAbc) + "0", std::string(kVectorAbc).substr(0, 14),
                            std::string("zz56d480b500cfe4"), std::string(), std::string(kVector48).substr(0, 16)})
        EXPECT_FALSE(desDecryptHex(bad)) << bad;
}

TEST(GatewayHelpers, InnerOfRecord)
{
    EXPECT_EQ(innerOfRecord(std::string(R"({"validateInfo":")") + kVector48 + "\"}"), R"({"uid":"123456"})");
    for (std::string bad : {std::string("validateInfo"), std::string(R"({"validateInfo":12})"),
                            std::string(R"({"other":"3556d480b500cfe4"})"), std::string(R"(["3556d480b500cfe4"])")})
        EXPECT_FALSE(innerOfRecord(bad)) << bad;
}

} // namespace
