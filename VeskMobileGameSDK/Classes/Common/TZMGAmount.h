// An amount of money in whole fen (hundredths of a yuan). Gateway answers carry prices in yuan, as a
// text or a JSON number; the amount reads them exactly (no float or double ever holds one), and gives
// back the texts the screens and requests print. Sub-fen digits and halves of a yuan round half to
// even, as the printing formats of the platform do. Any thread; a plain value.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

class TZMGAmount
{
public:
    TZMGAmount() = default;
    static TZMGAmount fromFen(int64_t fen) { return TZMGAmount(fen); }

    // The leading decimal number of a text, as the platform reads a number from one: leading blanks
    // skipped, an optional sign, digits with an optional point, an optional exponent; whatever follows
    // is ignored, and a text without a leading number is 0. Amounts beyond the range saturate.
    static TZMGAmount fromText(const std::string &text);
    // A price field as the answer typed it: a text as fromText reads it, a number through its shortest
    // round-trip text (6.8 is "6.8", never 6.79999...), anything else (nil, a flag, an object) 0.
    static TZMGAmount fromJson(const Json::Value &value);

    int64_t fen() const { return m_fen; }

    // Two decimals: "6.00", "12.50", "1000000.01", "-0.50".
    std::string twoDecimalText() const;
    // Whole yuan rounded half to even: 6.50 gives "6", 7.50 "8", 6.80 "7".
    std::string wholeYuanText() const;
    // Whole yuan with the fraction cut off: 6.50 gives 6, -6.50 gives -6.
    int64_t truncatedYuan() const { return m_fen / 100; }
    // The plain decimal text, without trailing zeros: "6", "0.5", "12.34".
    std::string plainText() const;

    bool operator==(const TZMGAmount &other) const { return m_fen == other.m_fen; }
    bool operator!=(const TZMGAmount &other) const { return m_fen != other.m_fen; }

private:
    explicit TZMGAmount(int64_t fen) : m_fen(fen) {}
    int64_t m_fen = 0;
};
