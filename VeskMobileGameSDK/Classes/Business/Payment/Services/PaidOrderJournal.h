// The journal entry of an order a web cashier reports paid: the verification parameters (the host's
// user id as account and user, the goods' register, role and group ids, the order's receipt), keyed by
// the order id (or the receipt's digest without one). The order's result screen verifies it when the
// player leaves; until then, or if that never happens, the journal keeps it. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"

#include <memory>

namespace vesk {

// False (logged by the journal) when the entry could not be written.
bool journalPaidOrder(const std::shared_ptr<TZMGGoodsInfoModel> &goods);

} // namespace vesk
