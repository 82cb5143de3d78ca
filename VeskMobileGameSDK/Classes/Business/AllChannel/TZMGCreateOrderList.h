// A holder of an order-list delegate. The delegate's protocol declares nothing the SDK calls, and the
// dictionary handed over is not kept.
#pragma once

#include <json/value.h>

#include <memory>

class OrderListDelegate
{
public:
    virtual ~OrderListDelegate() = default;
};

class TZMGCreateOrderList
{
public:
    std::shared_ptr<OrderListDelegate> delegate;

    void setDictionary(const Json::Value &dictionary) { (void)dictionary; }
};
