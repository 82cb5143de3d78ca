// DES, hexadecimal, MD5, Base64 and date texts of the SDK's codecs.
//
// The DES vectors were made once with an independent DES-ECB, the OpenSSL command-line tool:
//   printf '%s' TEXT | openssl enc -des-ecb -K 706b656c2d777a61 -provider legacy -provider default | xxd -p
// (706b656c2d777a61 is "pkel-wza"; the short-key vector used -K 6162000000000000, "ab" filled with zeros).
// The MD5 digests are md5sum's.
#include "VeskTestHome.h"

#include "Common/StringUtils.h"
#include "Common/TZMGConvertUtil.h"
#include "Common/TZMGDesUtil.h"

#include "device/DeviceIdentifier.h"
#include "GatewayHelpers.h"

#include <cctype>

namespace {

struct DesVector
{
    const char *plain;
    const char *hex;
};

const DesVector kVectors[] = {
    {"0123456789abcdef", "9c78fcfe561d40b641cf71bcf8fa486bac945f22cfa9fe12"}, // 16 bytes: one padding block
    {"0123456789abcde", "9c78fcfe561d40b6d68169805a7f5bd9"},                  // 15 bytes
    {"", "ac945f22cfa9fe12"},                                                   // nothing but padding
    {"中文测试：登录", "5543e82a8132f19ce6813bcb43e38e4823fd1748c0ce1be0"},
};

TEST(DesUtilTest, EncryptsAsAnIndependentDesEcbAndDecryptsBack)
{
    for (const DesVector &v : kVectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(TZMGDesUtil::DESEncrypt(v.plain), v.hex);
        EXPECT_EQ(TZMGDesUtil::DESDecrypt(std::string(v.hex)), vesk::Text(v.plain));
        // Upper-case digits read the same.
        std::string upper = v.hex;
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(TZMGDesUtil::DESDecrypt(upper), vesk::Text(v.plain));
    }
    EXPECT_EQ(TZMGDesUtil::DESEncrypt("0123456789abcdef").size(), 48u);
    EXPECT_EQ(TZMGDesUtil::DESEncrypt("0123456789abcde").size(), 32u);
    EXPECT_EQ(TZMGDesUtil::DESEncrypt("").size(), 16u);
    // The test support's own nettle-based reader agrees.
    EXPECT_EQ(publishergateway::desDecryptHex(TZMGDesUtil::DESEncrypt("登录 uid=7")), "登录 uid=7");
}

TEST(DesUtilTest, KeyIsItsFirstEightBytesFilledWithZeros)
{
    const auto shortKey = TZMGDesUtil::DESEncrypt(std::string("hello"), std::string("ab"));
    ASSERT_TRUE(shortKey);
    EXPECT_EQ(TZMGDesUtil::hexText(*shortKey, false), "89abd075cd7e9ab0");
    EXPECT_EQ(TZMGDesUtil::DESEncrypt(std::string("0123456789abcde"), std::string("pkel-wzaLONGER")),
              TZMGDesUtil::DESEncrypt(std::string("0123456789abcde"), std::string(TZMGDesUtil::kDefaultKey)));
    // The all-zero key is weak, and the platform's cipher takes it all the same.
    const auto zeroKey = TZMGDesUtil::DESEncrypt(std::string("abc"), std::string());
    ASSERT_TRUE(zeroKey);
    EXPECT_EQ(TZMGDesUtil::hexText(*zeroKey, false), "c576dd250e9f3ba1");
    EXPECT_EQ(TZMGDesUtil::DESDecrypt(*zeroKey, std::string()), std::string("abc"));
}

TEST(DesUtilTest, DecryptRefusesWhatEncryptionCannotHaveMade)
{
    const std::string good = "9c78fcfe561d40b6d68169805a7f5bd9"; // "0123456789abcde"
    const vesk::Text refused[] = {
        std::nullopt,
        std::string(),
        std::string("9c78fcfe"),         // half a block
        good.substr(0, 24),              // a block and a half
        std::string("9c78fcfe561d40b6"), // the first block alone ends in text bytes: bad padding
        std::string("zz"),
    };
    for (const vesk::Text &hex : refused)
        EXPECT_EQ(TZMGDesUtil::DESDecrypt(hex), std::nullopt) << hex.value_or("(nil)");

    // An odd last digit is dropped, so the whole blocks before it still decrypt.
    EXPECT_EQ(TZMGDesUtil::DESDecrypt(good + "7"), vesk::Text("0123456789abcde"));

    // Well padded bytes that are no UTF-8 give no text.
    const auto cipher = TZMGDesUtil::DESEncrypt(std::string("\xff\xfe"), std::string(TZMGDesUtil::kDefaultKey));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(TZMGDesUtil::DESDecrypt(TZMGDesUtil::hexText(*cipher, false)), std::nullopt);

    EXPECT_EQ(TZMGDesUtil::DESDecrypt(std::string(), std::string("k")), std::nullopt);
    EXPECT_EQ(TZMGDesUtil::DESDecrypt(std::string(7, 'x'), std::string("k")), std::nullopt);
}

TEST(DesUtilTest, HexTextReadsEitherCaseInPairsAndDropsAnOddLastDigit)
{
    const struct
    {
        vesk::Text hex;
        std::string bytes;
    } cases[] = {
        {std::string("0aFf"), std::string("\x0a\xff", 2)},
        {std::string("0AfF"), std::string("\x0a\xff", 2)},
        {std::string("0aF"), std::string("\x0a", 1)}, // trailing single digit dropped
        {std::string("7"), std::string()},
        {std::string(), std::string()},
        {std::nullopt, std::string()},
        // Not validated: 'z' reads as 'z' - 'a' + 10 = 35, so "zz" is (35 * 16 + 35) mod 256 = 0x53; 'G'
        // reads as -16, so "GG" is (-16 * 16 - 16) mod 256 = 0xf0.
        {std::string("zz"), std::string("\x53", 1)},
        {std::string("GG"), std::string("\xf0", 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex.value_or("(nil)"));
        EXPECT_EQ(TZMGDesUtil::dataConvertFromDataString(c.hex), c.bytes);
        EXPECT_EQ(TZMGConvertUtil::parseHexToByteArray(c.hex), c.bytes);
    }
    EXPECT_EQ(TZMGDesUtil::stringByReplacingSpacesAndBracketsFromData(std::string("\x0a\xff\x00", 3)), "0aff00");
    EXPECT_EQ(TZMGDesUtil::stringByReplacingSpacesAndBracketsFromData(std::nullopt), "");
}

TEST(StringUtilsTest, Md5StopsAtTheFirstZeroByte)
{
    EXPECT_EQ(StringUtils::getMD5("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(StringUtils::getMD5(std::string("a\0b", 3)), StringUtils::getMD5("a"));
    EXPECT_EQ(StringUtils::getMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(StringUtils::getMD5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(StringUtilsTest, UuidIsUpperCaseAndNewEachTime)
{
    const std::string a = StringUtils::UUID();
    EXPECT_TRUE(host::DeviceIdentifier::isUuid(a)) << a;
    EXPECT_NE(a, StringUtils::UUID());
}

TEST(ConvertUtilTest, Base64PutsABlankAfterEverySixtyCharacters)
{
    const std::string bytes45(45, 'x');
    const std::string text45 = TZMGConvertUtil::base64Encoding(bytes45);
    EXPECT_EQ(text45.size(), 61u);
    EXPECT_EQ(text45.back(), ' ');
    EXPECT_EQ(text45.find(' '), 60u);

    const std::string one = TZMGConvertUtil::base64Encoding("M");
    EXPECT_EQ(one, "TQ==");
    EXPECT_EQ(TZMGConvertUtil::base64Encoding(""), "");

    // 46 bytes: 60 characters, the blank, then the last group.
    const std::string text46 = TZMGConvertUtil::base64Encoding(std::string(46, 'x'));
    EXPECT_EQ(text46.size(), 60u + 1u + 4u);
    EXPECT_EQ(text46[60], ' ');
    EXPECT_EQ(text46.substr(61), "eA==");
}

TEST(ConvertUtilTest, ByteStringsBecomeHexUpToTheirTerminator)
{
    EXPECT_EQ(TZMGConvertUtil::parseByte2HexString("\x0a\xff\x01\0\x02"), "0aff01");
    EXPECT_EQ(TZMGConvertUtil::parseByteArray2HexString("\x0a\xff\x01\0\x02"), "0AFF01");
    EXPECT_EQ(TZMGConvertUtil::parseByte2HexString(nullptr), "");
    EXPECT_EQ(TZMGConvertUtil::parseByteArray2HexString(nullptr), "");
}

class DateTextTest : public VeskTestHome
{
};

TEST_F(DateTextTest, ReformatsByTypeWithTheWeekdayOfTheDeviceLanguage)
{
    const vesk::Text morning = std::string("2014-03-05 08:07:00");
    EXPECT_EQ(StringUtils::getNewDateWithString(morning, 1), vesk::Text("08:07"));
    EXPECT_EQ(StringUtils::getNewDateWithString(morning, 2), vesk::Text(""));
    EXPECT_EQ(StringUtils::getNewDateWithString(morning, -1), vesk::Text(""));
    EXPECT_EQ(StringUtils::getNewDateWithString(morning, 0), vesk::Text("2014年03月05日 周三"));
    EXPECT_EQ(StringUtils::getNewDateWithString(std::string("2000-02-29 23:59:59"), 0),
              vesk::Text("2000年02月29日 周二"));
    EXPECT_EQ(StringUtils::getNewDateWithString(std::string("2014-03-09 00:00:00"), 0),
              vesk::Text("2014年03月09日 周日"));
    setProfile("7.1", "en");
    EXPECT_EQ(StringUtils::getNewDateWithString(morning, 0), vesk::Text("2014年03月05日 Wed"));
    EXPECT_EQ(StringUtils::getNewDateWithString(std::string("2014-03-08 18:30:00"), 0),
              vesk::Text("2014年03月08日 Sat"));
}

TEST_F(DateTextTest, TextThatDoesNotMatchGivesNilNeverAPartialDate)
{
    const vesk::Text bad[] = {
        std::string("2014-03-05"),          std::string("2014-03-05 08:07"),
        std::string("2014-03-05 08:07:00x"), std::string(" 2014-03-05 08:07:00"),
        std::string("2014-03-05T08:07:00"), std::string("2014-13-05 08:07:00"),
        std::string("2014-02-29 08:07:00"), std::string("2014-03-05 24:00:00"),
        std::string("2014-03-05 08:60:00"), std::string("20a4-03-05 08:07:00"),
        std::string("0000-01-01 00:00:00"), std::string(),
        std::nullopt,
    };
    for (const vesk::Text &text : bad) {
        SCOPED_TRACE(text.value_or("(nil)"));
        EXPECT_EQ(StringUtils::getNewDateWithString(text, 0), std::nullopt);
        EXPECT_EQ(StringUtils::getNewDateWithString(text, 1), std::nullopt);
        EXPECT_EQ(StringUtils::getNewDateWithString(text, 2), vesk::Text(""));
    }
}

} // namespace
