#pragma once

#include "GatewayHelpers.h"
#include "PublisherGateway.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <sstream>
#include <string>

namespace publishergateway {

// A JSON text the gateway answered, parsed; a text that is not JSON fails the test.
inline Json::Value parsedJson(const std::string& text)
{
    Json::Value value;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr)) << text;
    return value;
}

// The SDK's default headers and the sign over `text` with the app's key and secret; no Content-Type.
inline httplib::Headers sdkHeaders(const std::string& text, const std::string& key, const std::string& secret)
{
    return {{"Accept", "application/json"}, {"app_key", key},           {"channel_id", "3001"},
            {"tag", "100001"},              {"clientVersion", "1.08.015"}, {"debug", "true"},
            {"sign", gatewaySign(key, secret, text)}};
}

// The body of a verification as the SDK posts it: the user, the goods, and the receipt in Base64.
inline Json::Value verificationBody(const std::string& user, const std::string& goodsRegisterId,
                                    const Json::Value& receipt)
{
    Json::Value body(Json::objectValue);
    body["account_id"] = user;
    body["user_id"] = user;
    body["goods_register_id"] = goodsRegisterId;
    body["receipt"] = base64Encode(compactJson(receipt));
    return body;
}

// A web-cashier order's verification, its receipt naming the order, its price in yuan and the goods.
inline std::string cashierVerification(const std::string& user, const std::string& orderId, const std::string& price,
                                       const std::string& goodsRegisterId)
{
    Json::Value receipt(Json::objectValue);
    receipt["orderId"] = orderId;
    receipt["goodsPrice"] = price;
    receipt["goodsRegisterId"] = goodsRegisterId;
    return compactJson(verificationBody(user, goodsRegisterId, receipt));
}

// A running gateway with one app, and requests signed the way the SDK signs them.
class GatewayTest : public ::testing::Test {
protected:
    static constexpr const char* kKey = "100231";
    static constexpr const char* kSecret = "s3cr3t-b7f1e2";

    void SetUp() override
    {
        ASSERT_TRUE(gateway.start());
        gateway.addApp(kKey, kSecret);
    }

    // The SDK's default headers and the sign over `text`; no Content-Type (the client sets it for a
    // POST, getHeaders() adds it for a GET).
    static httplib::Headers signedHeaders(const std::string& text, const std::string& key = kKey,
                                          const std::string& secret = kSecret)
    {
        return sdkHeaders(text, key, secret);
    }
    static httplib::Headers getHeaders(const std::string& signedText)
    {
        auto headers = signedHeaders(signedText);
        headers.emplace("Content-Type", "application/json;encoding=utf-8");
        return headers;
    }

    httplib::Client client() const
    {
        httplib::Client c(gateway.baseUrl());
        c.set_read_timeout(10, 0);
        c.set_url_encode(false); // targets go out byte for byte
        return c;
    }
    httplib::Result post(const std::string& path, const std::string& body)
    {
        return client().Post(path.c_str(), signedHeaders(body), body, "application/json; charset=utf-8");
    }
    GatewayRequest lastRequest() const
    {
        auto log = gateway.requests();
        return log.empty() ? GatewayRequest{} : log.back();
    }

    PublisherGateway gateway;
};

} // namespace publishergateway
