#include "Common/TZMGAmount.h"

#include "Common/TZMGScalarText.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr int64_t kMaxFen = std::numeric_limits<int64_t>::max();
// More significant digits than any int64 fen count holds.
constexpr int kMaxDigits = 19;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Rounds |digits| (significant digits, no leading zeros) times 10^scale to a whole number, half to even.
// Saturates at kMaxFen.
int64_t roundScaled(const std::string &digits, long scale)
{
    if (digits.empty())
        return 0;
    const long length = static_cast<long>(digits.size());
    const long whole = length + scale; // digits before the point
    if (whole > kMaxDigits)
        return kMaxFen;
    int64_t value = 0;
    for (long i = 0; i < whole; ++i) {
        const int digit = i < length ? digits[i] - '0' : 0;
        if (value > (kMaxFen - digit) / 10)
            return kMaxFen;
        value = value * 10 + digit;
    }
    // The rest decides the rounding: above, below or exactly one half.
    if (whole < length) {
        const long first = whole < 0 ? -1 : whole; // whole < 0: the rest starts with zeros
        int firstDigit = first < 0 ? 0 : digits[first] - '0';
        bool restNonZero = false;
        for (long i = (first < 0 ? 0 : first + 1); i < length; ++i)
            restNonZero = restNonZero || digits[i] != '0';
        if (first < 0) {
            restNonZero = true; // some non-zero digit lies below a leading zero: under a half
            firstDigit = 0;
        }
        const bool up = firstDigit > 5 || (firstDigit == 5 && (restNonZero || (value % 2) == 1));
        if (up)
            value = value == kMaxFen ? kMaxFen : value + 1;
    }
    return value;
}

} // namespace

TZMGAmount TZMGAmount::fromText(const std::string &text)
{
    bool negative = false;
    std::size_t at = vesk::numberStart(text, negative);

    std::string digits; // significant digits, leading zeros dropped
    long scale = 0;     // the value is digits x 10^scale
    bool sawDigit = false;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        sawDigit = true;
        if (!digits.empty() || text[at] != '0')
            digits += text[at];
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && isDigit(text[at]); ++at) {
            sawDigit = true;
            --scale;
            if (!digits.empty() || text[at] != '0')
                digits += text[at];
        }
    }
    if (!sawDigit)
        return TZMGAmount();
    // An exponent counts only when digits follow its "e" (and sign).
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t e = at + 1;
        bool expNegative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            expNegative = text[e++] == '-';
        if (e < text.size() && isDigit(text[e])) {
            long exponent = 0;
            for (; e < text.size() && isDigit(text[e]); ++e)
                exponent = exponent < 100000 ? exponent * 10 + (text[e] - '0') : exponent;
            scale += expNegative ? -exponent : exponent;
        }
    }
    // Trailing zeros of the digits only shift the scale.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    const int64_t fen = roundScaled(digits, scale + 2);
    return TZMGAmount(negative ? -fen : fen);
}

TZMGAmount TZMGAmount::fromJson(const Json::Value &value)
{
    if (value.isString())
        return fromText(value.asString());
    if (value.isNumeric() && !value.isBool())
        return fromText(vesk::scalarText(value).value_or(""));
    return TZMGAmount();
}

std::string TZMGAmount::twoDecimalText() const
{
    const bool negative = m_fen < 0;
    // The magnitude as unsigned, so the most negative count has one too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(m_fen) : static_cast<uint64_t>(m_fen);
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() < 2)
        cents.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

std::string TZMGAmount::wholeYuanText() const
{
    const bool negative = m_fen < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(m_fen) : static_cast<uint64_t>(m_fen);
    uint64_t yuan = magnitude / 100;
    const uint64_t rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && yuan % 2 == 1))
        ++yuan;
    // "%0.0f" of a negative amount that rounds to zero prints "-0".
    return (negative ? "-" : "") + std::to_string(yuan);
}

std::string TZMGAmount::plainText() const
{
    std::string text = twoDecimalText();
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}
