// The online configuration ("gateway/vesk/sys/maintainmap/query.json", TZMGOnlineConfigModel pairs)
// and the goods list for the game's own goods request, both parameterless signed GETs; and the storing
// of configuration pairs in the user defaults. Main thread; blocks run there. A failure hands on no
// transport error.
#pragma once

#include "Business/Payment/Services/TZMGGoodsInfoService.h"

#include <string>
#include <utility>
#include <vector>

class TZMGOnlineConfigService : public TZMGBaseService
{
public:
    static constexpr const char *kOnlineConfigPath = "gateway/vesk/sys/maintainmap/query.json";

    static std::shared_ptr<TZMGOnlineConfigService> clientInstance();

    void requestOnlineConfigWithBlock(TZMGListBlock block);
    // The goods list, as TZMGGoodsInfoService asks for it.
    void requestGoodListWithBlock(TZMGListBlock block);

    // Stores a configuration answer: only a list is stored, pair by pair in reply order, each written
    // at once, so a later pair with the same key wins. `map_value` goes under `map_key`: a text as it
    // is, a number or flag as its text, null or absent removes the key. A pair whose key is not a
    // non-empty text, or whose value is an array or object, is skipped and logged (by key only; values
    // may be addresses with tokens). A pair whose key is one of the SDK's own user defaults (the session,
    // the remembered accounts, the host's user id) is refused and logged: the gateway cannot sign
    // anybody in or out. Answers the number of pairs stored.
    static int storeOnlineConfig(const TZMGModelResult &result);
    // The pairs such an answer would store, in reply order (a null value removes its key); the skipped
    // and refused pairs are logged here.
    static std::vector<std::pair<std::string, Json::Value>> configPairs(const TZMGModelResult &result);
    // Whether the configuration may not write `key`.
    static bool isReservedKey(const std::string &key);
};
