// The customer service's three gateway requests against the gateway stand-in: their paths, parameters
// and bodies as the gateway checks them, what every block receives for each kind of reply, and the work
// orders' entries as records.
#include "GatewayServiceTest.h"

#include "Business/CallCenter/Models/TZMGWorkOrderCreateModel.h"
#include "Business/CallCenter/Models/TZMGWorkOrderModel.h"
#include "Business/CallCenter/Models/TZMGWorkOrderTypeInfoModel.h"
#include "Business/CallCenter/Services/TZMGWorkOrderCreateService.h"
#include "Business/CallCenter/Services/TZMGWorkOrderListService.h"
#include "Business/CallCenter/Services/TZMGWorkOrderTypeListService.h"
#include "support/ClosedPort.h"

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignVerdict;

const char *const kTypes = "gateway/vesk/customers/workordertype/query.json";
const char *const kCreate = "gateway/vesk/customers/workorder/create.json";
const char *const kList = "gateway/vesk/customers/workorder/query.json";

// What one block call delivered. The two parts vary independently: a 200 with unreadable text
// yields a record with code 400404 but no transport error, while a 400 yields both a record and an
// error.
struct Answer
{
    TZMGModelResult result;
    std::optional<TZMGTransportError> error;
};

enum class Operation
{
    Types,
    Create,
    List,
};

class WorkOrderServicesTest : public GatewayServiceTest
{
protected:
    // Turns the callback into a return value: await supplies the block, start hands it to the
    // service, and the pair the block received becomes the Answer. Only Create reads params, so
    // the other operations can leave the default empty record.
    Answer call(Operation operation, const TZMGWorkOrderCreateParamsModel &params = TZMGWorkOrderCreateParamsModel{})
    {
        auto got = await<TZMGModelResult, std::optional<TZMGTransportError>>([&](TZMGListBlock block) {
            start(operation, params, block);
        });
        return {got.first, got.second};
    }

    // Kept apart from call so that a test can also pass a null block, for which there is nothing
    // to await.
    static void start(Operation operation, const TZMGWorkOrderCreateParamsModel &params, TZMGListBlock block)
    {
        switch (operation) {
        case Operation::Types:
            TZMGWorkOrderTypeListService::clientInstance()->requestWorkOrderTypeListWithBlock(std::move(block));
            break;
        case Operation::Create:
            TZMGWorkOrderCreateService::clientInstance()->uploadWorkOrderInfoWithParams(params, std::move(block));
            break;
        case Operation::List:
            // These fixed arguments (account, status 2, page 1, size 10) are the ones the first
            // test expects in the query string, so change both together.
            TZMGWorkOrderListService::clientInstance()->requestWorkOrderListWithUserAccount(std::string("player7"), 2, 1,
                                                                                           10, std::move(block));
            break;
        }
    }

    // What the feedback screen sends for a question of type `type` (payment questions carry the order).
    static std::unique_ptr<TZMGWorkOrderCreateParamsModel> feedback(int type)
    {
        // Twelve texts are set for every type and three more for type 1. The body size check of 12
        // or 15 keys counts on exactly this, so a field added here changes those numbers.
        auto made = std::make_unique<TZMGWorkOrderCreateParamsModel>();
        TZMGWorkOrderCreateParamsModel &params = *made;
        params.setText("order_type", std::to_string(type));
        params.setText("order_channel", std::string("2001"));
        params.setText("order_content", std::string("充值没到账"));
        params.setText("user_account", std::string("player7"));
        params.setText("user_udid", std::string("0F1E2D3C4B5A69788796A5B4C3D2E1F0"));
        params.setText("user_system", std::string("iPhone OS"));
        params.setText("user_role_id", std::string("roleid"));
        // Deliberately empty rather than left out: the body must still carry the key with an empty
        // text.
        params.setText("user_tel", std::string(""));
        params.setText("user_channel_id", std::string("2001"));
        params.setText("user_channel_name", std::string("GUANFANG"));
        params.setText("game_name", std::string("测试游戏"));
        params.setText("game_server", std::string("1区"));
        if (type == 1) {
            params.setText("user_order_id", std::string("VK1000000001"));
            params.setText("user_pay_date", std::string("2023-11-15 09:05:33"));
            params.setText("user_pay_money", std::string("6"));
        }
        return made;
    }
};

TEST_F(WorkOrderServicesTest, RequestsGoSignedToTheirPathsWithTheirParameters)
{
    gateway.enqueue("GET", kTypes, GatewayReply::json(200, "[]"));
    call(Operation::Types);
    auto request = lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/gateway/vesk/customers/workordertype/query.json");
    EXPECT_EQ(request.rawQuery, "");
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;

    gateway.enqueue("GET", kList, GatewayReply::json(200, "[]"));
    call(Operation::List);
    request = lastRequest();
    EXPECT_EQ(request.path, "/gateway/vesk/customers/workorder/query.json");
    EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
    // The count rules out extra parameters that the four checks by name would not notice.
    EXPECT_EQ(request.queryFields.size(), 4u);
    EXPECT_EQ(request.queryField("user_account"), "player7");
    EXPECT_EQ(request.queryField("order_status"), "2");
    EXPECT_EQ(request.queryField("page_no"), "1");
    EXPECT_EQ(request.queryField("page_size"), "10");

    // The status is an unsigned number.
    gateway.enqueue("GET", kList, GatewayReply::json(200, "[]"));
    // Goes to the service directly, since start always sends the same arguments. The status -1
    // must arrive as 4294967295, which is 2^32 - 1, and the signature must hold for that text too.
    await<TZMGModelResult, std::optional<TZMGTransportError>>([](TZMGListBlock block) {
        TZMGWorkOrderListService::clientInstance()->requestWorkOrderListWithUserAccount(std::string("p"), -1, 3, 20,
                                                                                       block);
    });
    EXPECT_EQ(lastRequest().queryField("order_status"), "4294967295");
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid) << lastRequest().refusal;

    // A payment question carries the order; another type has no key for it, and no null anywhere. The
    // error fields of the parameter record never reach the body, even when set.
    for (int type : {1, 3}) {
        SCOPED_TRACE(type);
        // A fresh record for each type, so the order fields set for type 1 cannot carry over into
        // the type 3 request.
        const auto params = feedback(type);
        params->setValue("error_code", "E9");
        params->setValue("client_message", "not for the gateway");
        gateway.enqueue("POST", kCreate, GatewayReply::json(200, R"({"status":"1","message":"ok"})"));
        Answer made = call(Operation::Create, *params);
        EXPECT_FALSE(made.error);
        auto record = std::dynamic_pointer_cast<TZMGWorkOrderCreateModel>(made.result.model);
        // Stops the test here when the record is missing or of another class, since the next lines
        // dereference it.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->status(), Json::Value("1"));
        EXPECT_EQ(record->message(), Json::Value("ok"));

        request = lastRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/gateway/vesk/customers/workorder/create.json");
        EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
        const Json::Value body = *TZMGBaseService::parseAnswer(request.body);
        // 15 is the twelve common texts plus the three order fields; 12 is the common texts alone.
        // The two error fields set above would raise either number if they leaked into the body.
        EXPECT_EQ(body.size(), type == 1 ? 15u : 12u) << request.body;
        for (const char *name : {"user_order_id", "user_pay_date", "user_pay_money"})
            EXPECT_EQ(body.isMember(name), type == 1) << name;
        // The first four were never set, so they must be absent rather than sent as null. The
        // others belong to the record's error and request side and must stay out even when set, as
        // error_code and client_message are here.
        for (const char *name : {"order_priority", "order_customer_uid", "user_level", "remarks", "error_code",
                                 "client_message", "sys_message", "request"})
            EXPECT_FALSE(body.isMember(name)) << name;
        // Numbers travel as text too: the order type is sent as "1", not 1.
        for (const auto &name : body.getMemberNames())
            EXPECT_TRUE(body[name].isString()) << name;
        EXPECT_EQ(body["order_type"], Json::Value(std::to_string(type)));
        EXPECT_EQ(body["user_tel"], Json::Value("")) << "an empty text is still set";
        // Searches the raw text, so a null at any depth is found. This works because none of the
        // texts sent contains that word.
        EXPECT_EQ(request.body.find("null"), std::string::npos);
    }
}

TEST_F(WorkOrderServicesTest, EveryKindOfReplyReachesTheBlockAsTabled)
{
    struct Case
    {
        const char *what;
        Operation operation;
        GatewayReply reply;
        bool refusedPort;
        // Expected
        bool isArray;
        // Compared only for array answers; a row expecting a single record is judged by its model
        // instead.
        size_t count;
        const char *errorCode; // "" for none
        const char *clientMessage;
        bool error;
    };
    // The same body serves for 200, 400 and 500. With the first two its own code E1 reaches the
    // block, while with 500 it is dropped in favour of the general code 400404.
    const char *const refusal = R"({"error_code":"E1","client_message":"m"})";
    // Two things decide a row's outcome. A JSON body on 200 or 400 keeps its own content, and
    // everything else becomes the general network record. The transport error follows the status
    // or the connection instead, so it is set for 400, 500 and the refused port but not for plain
    // text on 200.
    const Case cases[] = {
        {"empty list", Operation::Types, GatewayReply::json(200, "[]"), false, true, 0, "", "", false},
        {"object on 200", Operation::Types, GatewayReply::json(200, R"({"order_type_name":"充值问题"})"), false,
         false, 1, "", "", false},
        {"business error on 200", Operation::Create, GatewayReply::json(200, refusal), false, false, 1, "E1", "m",
         false},
        {"400 types", Operation::Types, GatewayReply::json(400, refusal), false, false, 1, "E1", "m", true},
        {"400 create", Operation::Create, GatewayReply::json(400, refusal), false, false, 1, "E1", "m", true},
        {"400 list", Operation::List, GatewayReply::json(400, refusal), false, false, 1, "E1", "m", true},
        {"400 empty", Operation::List, GatewayReply::raw(400, ""), false, false, 1, "400404", "网络错误，请稍后重试。",
         true},
        {"400 text", Operation::Types, GatewayReply::raw(400, "bad request"), false, false, 1, "400404",
         "网络错误，请稍后重试。", true},
        {"500 JSON", Operation::Create, GatewayReply::json(500, refusal), false, false, 1, "400404",
         "网络错误，请稍后重试。", true},
        {"refused port", Operation::List, GatewayReply(), true, false, 1, "400404", "网络错误，请稍后重试。", true},
        {"plain text on 200", Operation::Types, GatewayReply::raw(200, "OK"), false, false, 1, "400404",
         "网络错误，请稍后重试。", false},
        {"plain text on 200 create", Operation::Create, GatewayReply::raw(200, "OK"), false, false, 1, "400404",
         "网络错误，请稍后重试。", false},
    };
    // Remembered before the loop, because the refused port row overwrites the shared base URL.
    const std::string gatewayUrl = gateway.baseUrl();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *path = c.operation == Operation::Types ? kTypes : c.operation == Operation::Create ? kCreate : kList;
        const char *method = c.operation == Operation::Create ? "POST" : "GET";
        TZMGDebugGloble::sharedInstance()->baseUrl = c.refusedPort ? testsupport::closedPortUrl() : gatewayUrl;
        // No request arrives for a refused port, so a reply queued for it would be left over.
        if (!c.refusedPort)
            gateway.enqueue(method, path, c.reply);
        const Answer answer = call(c.operation);
        EXPECT_EQ(answer.result.isArray, c.isArray);
        EXPECT_EQ(answer.error.has_value(), c.error);
        if (c.isArray) {
            EXPECT_EQ(answer.result.models.size(), c.count);
            continue;
        }
        const std::shared_ptr<TZMGBaseModel> &model = answer.result.model;
        ASSERT_TRUE(model);
        // An empty expected text stands for a JSON null, not for an empty string: the record of an
        // object without error_code must report the field as unset.
        EXPECT_EQ(model->error_code(), *c.errorCode ? Json::Value(c.errorCode) : Json::Value());
        EXPECT_EQ(model->client_message(), *c.clientMessage ? Json::Value(c.clientMessage) : Json::Value());
        // Records that count as network errors are checked for their code and message only, not
        // for the operation's class.
        if (model->isNetworkError())
            continue;
        // A record of the operation's own class.
        switch (c.operation) {
        case Operation::Types:
            EXPECT_TRUE(std::dynamic_pointer_cast<TZMGWorkOrderTypeInfoModel>(model));
            break;
        case Operation::Create:
            EXPECT_TRUE(std::dynamic_pointer_cast<TZMGWorkOrderCreateModel>(model));
            break;
        case Operation::List:
            EXPECT_TRUE(std::dynamic_pointer_cast<TZMGWorkOrderModel>(model));
            break;
        }
    }
}

TEST_F(WorkOrderServicesTest, WorkOrdersCarryTheirEntriesAsRecords)
{
    // Four shapes of the entries: key missing, empty array, array with a stray text, and an object
    // in place of the array. The last order_type is 2^32 + 5, so cutting it to 32 bits would give
    // 5 and can be told apart from saturating.
    gateway.enqueue("GET", kList, GatewayReply::json(200, R"([
        {"order_type":1,"order_type_name":"充值问题","order_status":0,"create_date":"2023-11-15 09:07:00"},
        {"order_type":2,"order_status":2,"work_order_replys":[]},
        {"order_type":3,"order_status":5,"work_order_replys":[
            {"reply_content":"问题","reply_type":0,"order_id":"W1"},
            {"reply_content":"答复","reply_type":"1"},
            "not a record"]},
        {"order_type":4294967301,"order_status":"2x","work_order_replys":{"reply_content":"object"}}])"));
    // The query asks for status 2, yet orders with other statuses come back as records too: the
    // client does not filter what the server returns.
    const Answer page = call(Operation::List);
    EXPECT_FALSE(page.error);
    ASSERT_TRUE(page.result.isArray);
    ASSERT_EQ(page.result.models.size(), 4u);
    std::vector<std::shared_ptr<TZMGWorkOrderModel>> orders;
    for (const auto &model : page.result.models) {
        // The cast gives null for a record of another class, and the assertion then ends the test
        // before the orders are used by index.
        orders.push_back(std::dynamic_pointer_cast<TZMGWorkOrderModel>(model));
        ASSERT_TRUE(orders.back());
    }

    EXPECT_TRUE(orders[0]->work_order_replys().isNil()) << "missing stays empty";
    EXPECT_EQ(orders[0]->replyCount(), 0u);
    EXPECT_EQ(orders[0]->order_type_name(), Json::Value("充值问题"));

    // A missing key and an empty array both count zero entries, but the field itself keeps them
    // distinguishable.
    EXPECT_TRUE(orders[1]->work_order_replys().isArray) << "[] is an empty array";
    EXPECT_EQ(orders[1]->replyCount(), 0u);
    // An index past the end gives an empty pointer.
    EXPECT_FALSE(orders[1]->reply(0));

    EXPECT_EQ(orders[2]->order_status(), 5) << "kept as the server sent it";
    // The stray text counts as an entry, so a loop up to replyCount must expect reply to return
    // null for some indexes.
    ASSERT_EQ(orders[2]->replyCount(), 3u);
    EXPECT_EQ(orders[2]->reply(0)->reply_content(), Json::Value("问题"));
    EXPECT_EQ(orders[2]->reply(0)->order_id(), Json::Value("W1"));
    // The server sent this one as the text "1" and the first entry's as a number; the accessor
    // reads the text as an integer.
    EXPECT_EQ(orders[2]->reply(1)->reply_type(), 1);
    EXPECT_FALSE(orders[2]->reply(2)) << "an element that is no object stays as it is";
    EXPECT_EQ(orders[2]->work_order_replys().items[2].json, Json::Value("not a record"));

    // Integers are 32-bit: beyond the range saturates; a text reads its leading number.
    EXPECT_EQ(orders[3]->order_type(), 2147483647);
    // From "2x" the leading 2 is read and the rest ignored.
    EXPECT_EQ(orders[3]->order_status(), 2);
    EXPECT_EQ(orders[3]->replyCount(), 0u) << "an object where the array belongs holds no entry";
}

TEST_F(WorkOrderServicesTest, WithoutABlockTheRequestsAreStillSent)
{
    // One readable list, one refusal and one unreadable body, so that different kinds of answer
    // each meet a null block.
    gateway.enqueue("GET", kTypes, GatewayReply::json(200, "[]"));
    gateway.enqueue("POST", kCreate, GatewayReply::json(400, R"({"error_code":"E1"})"));
    gateway.enqueue("GET", kList, GatewayReply::raw(200, "not json"));
    // The parameter record is a temporary that is gone once start has returned, while the request
    // may still be under way.
    for (Operation operation : {Operation::Types, Operation::Create, Operation::List})
        start(operation, *feedback(2), nullptr);
    EXPECT_TRUE(gateway.waitForRequests(3, std::chrono::seconds(10)));
    EXPECT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
    host::MainQueue::shared().drain();
    // Three requests alone would not show where they went. A sum of zero means that each queued
    // reply was taken by a request with its own method and path.
    EXPECT_EQ(gateway.pendingReplies("GET", kTypes) + gateway.pendingReplies("POST", kCreate) +
                  gateway.pendingReplies("GET", kList),
              0u);
}

} // namespace
