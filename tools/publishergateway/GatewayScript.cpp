/*
 * Reads a JSON text and turns it into calls on a gateway: app secrets first, then the confirm
 * redirect, then the routes with their queued replies. Each part is checked and applied as it is
 * reached, so calls made before a fault are not taken back. One helper builds a single reply from
 * its JSON entry without touching the gateway, and the reply is enqueued only when that helper
 * succeeds.
 */
#include "GatewayScript.h"

#include "GatewayHelpers.h"

#include "PublisherGateway.h"

#include <json/json.h>

#include <memory>

namespace publishergateway {
namespace {

// Picks the kind of reply by precedence: a true "drop" wins over "redirect", which wins over
// "json", then "body". Headers and delay are read last and added to whichever kind was built.
bool parseReply(const Json::Value& entry, GatewayReply& reply, std::string& error)
{
    // Comes first because jsoncpp's lookup by name is only valid on objects and null, and fails on
    // an array or a text.
    if (!entry.isObject()) {
        error = "a reply is not an object";
        return false;
    }
    if (entry["drop"].isBool() && entry["drop"].asBool()) {
        reply = GatewayReply::drop();
    } else if (entry.isMember("redirect")) {
        if (!entry["redirect"].isString()) {
            error = "\"redirect\" is not a text";
            return false;
        }
        reply = GatewayReply::redirect(entry["redirect"].asString());
    } else {
        // Without a "status" the reply is a 200. 100 and 599 are accepted, 99 and 600 are refused.
        const Json::Value& status = entry.get("status", 200);
        if (!status.isInt() || status.asInt() < 100 || status.asInt() > 599) {
            error = "\"status\" is not an HTTP status";
            return false;
        }
        // Tested by presence and not by type, so "json": null is a reply whose body is the text
        // null.
        if (entry.isMember("json"))
            reply = GatewayReply::json(status.asInt(), compactJson(entry["json"]));
        else if (entry["body"].isString() && entry.get("content_type", "").isString())
            reply = GatewayReply::raw(status.asInt(), entry["body"].asString(),
                                      entry.get("content_type", "text/plain; charset=utf-8").asString());
        else if (entry.isMember("body") || entry.isMember("content_type")) {
            error = "\"body\" and \"content_type\" must be texts";
            return false;
        }
        else
            reply = GatewayReply::raw(status.asInt(), "", "");
    }
    const Json::Value& headers = entry["headers"];
    if (headers.isObject())
        for (const auto& name : headers.getMemberNames()) {
            if (!headers[name].isString()) {
                error = "header \"" + name + "\" is not a text";
                return false;
            }
            reply.header(name, headers[name].asString());
        }
    // Zero is accepted as a delay; a negative or fractional number is refused.
    const Json::Value& delay = entry["delay_ms"];
    if (!delay.isNull()) {
        if (!delay.isInt() || delay.asInt() < 0) {
            error = "\"delay_ms\" is not a count of milliseconds";
            return false;
        }
        reply.after(std::chrono::milliseconds(delay.asInt()));
    }
    return true;
}

} // namespace

bool applyGatewayScript(PublisherGateway& gateway, const std::string& jsonText, std::string& error)
{
    // The builder's defaults let a text written by hand contain comments.
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(jsonText.data(), jsonText.data() + jsonText.size(), &root, &error))
        return false;
    if (!root.isObject()) {
        error = "the description is not a JSON object";
        return false;
    }
    const Json::Value& apps = root["apps"];
    if (apps.isObject())
        for (const auto& key : apps.getMemberNames()) {
            if (!apps[key].isString()) {
                error = "the secret of an app is not a text";
                return false;
            }
            gateway.addApp(key, apps[key].asString());
        }
    const Json::Value& confirm = root["confirm_redirect"];
    if (confirm.isObject()) {
        if (!confirm["address"].isString() || !confirm.get("query", "").isString()) {
            error = "\"confirm_redirect\" needs a text \"address\" and \"query\"";
            return false;
        }
        gateway.setConfirmRedirect(confirm["address"].asString(), confirm.get("query", "").asString());
    }

    const Json::Value& routes = root["routes"];
    // An absent "routes" reads as null, and looping over a null value does nothing, so a
    // description of apps alone is valid.
    if (!routes.isNull() && !routes.isArray()) {
        error = "\"routes\" is not an array";
        return false;
    }
    for (const Json::Value& route : routes) {
        if (!route.isObject() || !route["method"].isString() || !route["path"].isString()) {
            error = "a route needs a \"method\" and a \"path\"";
            return false;
        }
        if (!route.get("sign", "").isString() || !(route["replies"].isNull() || route["replies"].isArray())) {
            error = "a route's \"sign\" must be a text and its \"replies\" an array";
            return false;
        }
        std::string sign = route.get("sign", "refuse").asString();
        SignCheck check = SignCheck::Refuse;
        if (sign == "record")
            check = SignCheck::Record;
        else if (sign == "none")
            check = SignCheck::None;
        else if (sign != "refuse") {
            error = "unknown \"sign\" mode \"" + sign + "\" (refuse, record, none)";
            return false;
        }
        std::string method = route["method"].asString(), path = route["path"].asString();
        // The route is added before its replies are read, so a faulty reply leaves the route in
        // place with the replies queued ahead of it.
        gateway.addRoute(method, path, check);
        for (const Json::Value& entry : route["replies"]) {
            GatewayReply reply;
            if (!parseReply(entry, reply, error)) {
                // Names the route in front of the helper's message, for example "POST a/b.json: a
                // reply is not an object".
                error = method + " " + path + ": " + error;
                return false;
            }
            gateway.enqueue(method, path, std::move(reply));
        }
    }
    return true;
}

} // namespace publishergateway
