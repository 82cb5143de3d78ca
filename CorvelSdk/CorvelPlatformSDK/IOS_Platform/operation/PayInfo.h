// The order being paid: made from a price and the session, completed by the order reply, handed to the
// payment delegate and back to the charge. Money is held in whole fen.
#pragma once

#include <cstdint>
#include <string>

struct PayInfo
{
    std::string orderNO;
    // The session's role id, or the channel's own order number.
    std::string srcNO;
    std::string productId;
    std::string relatedProductId;
    std::string productName;
    std::string payDesc;
    std::string spareText;
    // What is paid: the list amount less its discount.
    int64_t priceFen = 0;
    // The price's list amount.
    int64_t amountFen = 0;
    int quantity = 1;
    int spareNumber = 0;
    int minQuantity = 0;
    int maxQuantity = 0;
};
