// The analytics reply judges over hostile replies: the ad-tracking posts' and the log upload's. Input:
// one byte choosing the judge (bit 2 set: the upload's; else the post kind in the low two bits), two
// bytes of HTTP status (big-endian), then the body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const auto kind = static_cast<TZFileASIUpload::PostKind>(data[0] & 3);
    const int status = (data[1] << 8) | data[2];
    const std::string body(reinterpret_cast<const char *>(data + 3), size - 3);
    if (data[0] & 4) {
        // A confirmation must be a JSON object: the same bytes must also read as one to the posts' judge.
        if (TZFileASIUpload::uploadConfirmed(body) &&
            TZFileASIUpload::judgeReply(TZFileASIUpload::PostKind::Login, false, 200, body) ==
                TZFileASIUpload::Verdict::Dropped)
            std::abort();
        return 0;
    }
    const TZFileASIUpload::Verdict verdict = TZFileASIUpload::judgeReply(kind, false, status, body);
    // A request that got no whole reply is never repeated, whatever came before the failure.
    if (TZFileASIUpload::judgeReply(kind, true, status, body) != TZFileASIUpload::Verdict::Dropped)
        std::abort();
    // Only a JSON object with status 200 can confirm a post.
    if (verdict == TZFileASIUpload::Verdict::Confirmed && status != 200)
        std::abort();
    return 0;
}
