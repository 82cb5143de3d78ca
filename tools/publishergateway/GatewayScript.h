#pragma once

#include <string>

namespace publishergateway {

class PublisherGateway;

// Applies a JSON description of apps, routes and scripted replies to a gateway, for running it by
// hand:
//   {"apps": {"<app key>": "<secret>"},
//    "confirm_redirect": {"address": "http://...", "query": "pay_result=0"},
//    "routes": [{"method": "POST", "path": "gateway/vesk/user/login.json", "sign": "refuse",
//                "replies": [{"status": 200, "json": {"uid": "1"}},
//                            {"status": 400, "body": "<html/>", "content_type": "text/html",
//                             "headers": {"X-Name": "value"}, "delay_ms": 1500},
//                            {"redirect": "http://..."}, {"drop": true}]}]}
// "sign" is "refuse" (default), "record" or "none". A "json" value goes out compact, members in name
// order; "body" goes out byte for byte. False with `error` set when the text is not such
// a description; the gateway is then left as it was up to the faulty entry.
bool applyGatewayScript(PublisherGateway& gateway, const std::string& jsonText, std::string& error);

} // namespace publishergateway
