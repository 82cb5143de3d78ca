// The signed service base against the publisher gateway stand-in: headers, the sign of GET and POST,
// the query encoding, base URL resolution, every kind of answer and failure, cancelling, and the main
// thread.
#include "GatewayServiceTest.h"

#include "Core/TZMGRequestText.h"
#include "support/ClosedPort.h"

#include <fstream>

namespace {

using publishergateway::GatewayReply;
using publishergateway::SignCheck;
using publishergateway::SignVerdict;

// Declares only "uid" and "name". The error properties that the tests read from it, such as
// error_code and client_message, come with the base class.
class PlainModel : public TZMGBaseModel
{
public:
    PlainModel() { declare("uid"); declare("name"); }
    const char *className() const override { return "PlainModel"; }
};

// What one request's blocks received.
struct Outcome
{
    // Counts both blocks together, so a value of 1 also rules out success and failure both being
    // called for one request.
    int calls = 0;
    bool succeeded = false;
    // Starts true and is combined with "and" in each block, so a single call off the main thread
    // leaves it false for good. It says nothing while calls is 0.
    bool onMainThread = true;
    TZMGModelResult result;
    std::shared_ptr<TZMGBaseModel> errorModel;
    TZMGServiceOperation operation;
};

class BaseServiceTest : public GatewayServiceTest
{
protected:
    // Sends and returns at once; the caller waits for calls to rise. Both blocks hold the Outcome
    // by shared pointer, so it stays valid even when a block runs after the test has stopped
    // looking at it.
    std::shared_ptr<Outcome> start(TZMGBaseService &service, const std::string &verb, const std::string &path,
                                   const Json::Value &parameters, const vesk::Text &keyPath = std::nullopt)
    {
        auto outcome = std::make_shared<Outcome>();
        auto success = [outcome](const TZMGServiceOperation &op, const TZMGModelResult &result) {
            ++outcome->calls;
            outcome->succeeded = true;
            outcome->onMainThread = outcome->onMainThread && host::MainQueue::shared().isMainThread();
            outcome->result = result;
            outcome->operation = op;
        };
        auto failure = [outcome](const TZMGServiceOperation &op, const std::shared_ptr<TZMGBaseModel> &model) {
            ++outcome->calls;
            outcome->onMainThread = outcome->onMainThread && host::MainQueue::shared().isMainThread();
            outcome->errorModel = model;
            outcome->operation = op;
        };
        // Any verb other than "GET" goes out as a POST.
        if (verb == "GET")
            service.getPath(path, parameters, TZMGModelClassOf<PlainModel>, keyPath, success, failure);
        else
            service.postPath(path, parameters, TZMGModelClassOf<PlainModel>, keyPath, success, failure);
        return outcome;
    }

    // Sends on a fresh instance and waits for one of the blocks.
    std::shared_ptr<Outcome> run(const std::string &verb, const std::string &path, const Json::Value &parameters,
                                 const vesk::Text &keyPath = std::nullopt)
    {
        auto service = TZMGBaseService::clientInstance();
        auto outcome = start(*service, verb, path, parameters, keyPath);
        // A wait that runs out is reported but does not stop the test, so the returned Outcome may
        // still have calls at 0 and null models. Tests that dereference a model therefore assert
        // on it first.
        EXPECT_TRUE(drainUntil([&] { return outcome->calls > 0; })) << verb << " " << path;
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onMainThread);
        return outcome;
    }

    // Builds a dictionary even from an empty list, which is not the same as the null Json::Value()
    // that tests pass for "no parameters". A repeated name keeps the last value.
    static Json::Value object(std::initializer_list<std::pair<const char *, Json::Value>> members)
    {
        Json::Value value(Json::objectValue);
        for (const auto &member : members)
            value[member.first] = member.second;
        return value;
    }

    // The ASSERT leaves only this helper, not the calling test, so a missing model is reported
    // here and the caller carries on.
    static void expectSynthetic(const std::shared_ptr<TZMGBaseModel> &model)
    {
        ASSERT_TRUE(model);
        // The code has to be the text "400404": isNetworkError() does not accept the number.
        EXPECT_EQ(model->error_code(), Json::Value("400404"));
        EXPECT_EQ(model->client_message(), Json::Value("网络错误，请稍后重试。"));
        EXPECT_EQ(model->sys_message(), Json::Value("这是一个自定义的网络错误，统一了所有非400状态的状态码"));
        EXPECT_TRUE(model->request().isNull());
        EXPECT_TRUE(model->isNetworkError());
    }
};

TEST_F(BaseServiceTest, EveryRequestCarriesTheDefaultHeadersAndAValidSign)
{
    // Analytics must start before run() creates its services, because each instance reads its
    // header values once, at creation.
    Tzlib::onStart(std::string(kKey), std::string("promo-7"));
    gateway.enqueue("POST", "gateway/p", GatewayReply::json(200, "{}"));
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    run("POST", "gateway/p", object({{"a", "1"}, {"中", "文"}}));
    run("GET", "gateway/g", object({{"b", 2}}));

    const auto log = gateway.requests();
    ASSERT_EQ(log.size(), 2u);
    for (const auto &request : log) {
        SCOPED_TRACE(request.method);
        EXPECT_EQ(request.verdict, SignVerdict::Valid) << request.refusal;
        EXPECT_EQ(request.header("app_key"), kKey);
        EXPECT_EQ(request.header("channel_id"), "2001");
        EXPECT_EQ(request.header("clientVersion"), "1.08.015");
        EXPECT_EQ(request.header("media_channel_id"), "promo-7");
        EXPECT_EQ(request.header("debug"), "true");
        EXPECT_EQ(request.header("Accept"), "application/json");
        // The tag is six decimal digits. run() makes a new service for each request, so finding
        // the same tag on both shows that it is not drawn anew per instance.
        const std::string tag = request.header("tag");
        EXPECT_EQ(tag.size(), 6u);
        EXPECT_EQ(tag.find_first_not_of("0123456789"), std::string::npos) << tag;
        EXPECT_EQ(tag, log[0].header("tag"));
        EXPECT_EQ(request.header("Accept-Language"), "zh;q=1");
    }
    // The two verbs spell the content type differently, "charset" with a space for POST and
    // "encoding" without one for GET. Both spellings are pinned, so a shared constant would fail
    // here.
    EXPECT_EQ(log[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(log[0].body, "{\"a\":\"1\",\"中\":\"文\"}");
    EXPECT_EQ(log[1].header("Content-Type"), "application/json;encoding=utf-8");
}

// The expected list also shows that "sign" is not among the headers of a new instance. It depends
// on the request and can be read from the same table only after one has been started.
TEST_F(BaseServiceTest, HeadersAreSetInOrderAndReadOnceAtCreation)
{
    TZMGBaseService service;
    std::vector<std::string> names;
    for (const auto &header : service.defaultHeaders())
        names.push_back(header.name);
    const std::vector<std::string> expected = {"Accept-Language", "User-Agent", "Content-Type", "Accept",
                                               "app_key",         "channel_id", "tag",          "clientVersion",
                                               "media_channel_id", "debug"};
    EXPECT_EQ(names, expected);

    // Values change later; the instance keeps what it read.
    dataSource->key = "other";
    TZMGDebugGloble::sharedInstance()->isDebug = false;
    EXPECT_EQ(*service.defaultValueForHeader("app_key"), kKey);
    EXPECT_EQ(*service.defaultValueForHeader("debug"), "true");
    // A new instance picks up the changed flag, while the one made earlier still answers "true"
    // above.
    EXPECT_EQ(*TZMGBaseService().defaultValueForHeader("debug"), "false");

    // A host without a channel id: the header is left out rather than sent empty.
    dataSource->channel.reset();
    EXPECT_EQ(TZMGBaseService().defaultValueForHeader("channel_id"), nullptr);
}

// The order of steps matters: the "(null)" answer exists only until onStart() is called, so it has
// to be checked first.
TEST_F(BaseServiceTest, PromotionChannelHeaderFollowsTheAnalytics)
{
    // Before analytics starts its answer is "(null)", which goes as it is.
    EXPECT_EQ(*TZMGBaseService().defaultValueForHeader("media_channel_id"), "(null)");
    // Started without a channel: "UNKNOWN", sent as the empty text.
    Tzlib::onStart(std::string(kKey), std::nullopt);
    ASSERT_EQ(Tzlib::popularizeChannelID(), "UNKNOWN");
    // An unknown promotion channel is sent as an empty header, unlike a missing channel_id, whose
    // header is left out altogether.
    EXPECT_EQ(*TZMGBaseService().defaultValueForHeader("media_channel_id"), "");

    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    run("GET", "gateway/g", Json::Value());
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid) << lastRequest().refusal;
}

TEST_F(BaseServiceTest, AcceptLanguageWeighsTheFirstSixLanguages)
{
    EXPECT_EQ(TZMGRequestText::acceptLanguage({"zh-Hans", "en"}), "zh-Hans;q=1, en;q=0.9");
    EXPECT_EQ(TZMGRequestText::acceptLanguage({"zh-Hans", "en", "fr", "de", "ja", "ko", "it"}),
              "zh-Hans;q=1, en;q=0.9, fr;q=0.8, de;q=0.7, ja;q=0.6, ko;q=0.5");

    host::DeviceProfile profile = host::DeviceProfile::current();
    profile.languages = {"zh-Hans", "en"};
    // The profile has to be in place before run(), as the service made there reads the languages
    // at creation.
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    run("GET", "gateway/g", Json::Value());
    EXPECT_EQ(lastRequest().header("Accept-Language"), "zh-Hans;q=1, en;q=0.9");
}

TEST_F(BaseServiceTest, UserAgentNamesTheAppAndTheDevice)
{
    const std::string bundle = host::AppPaths::bundleDir();
    // Each call replaces the whole Info.plist. The stream is a temporary and closes at the end of
    // the statement, so the file is complete before the next service reads it.
    auto writeInfo = [&](const std::string &entries) {
        std::ofstream(bundle + "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                            << entries << "</dict></plist>\n";
    };
    // The profile of the fixture: 7.1 at scale 2.
    EXPECT_EQ(*TZMGBaseService().defaultValueForHeader("User-Agent"), "(null)/(null) (iPhone; iOS 7.1; Scale/2.00)");

    // Without CFBundleExecutable the bundle identifier serves as the app's name; once the
    // executable is given, further down, it takes precedence.
    writeInfo("<key>CFBundleIdentifier</key><string>com.vantor.sample</string>"
              "<key>CFBundleShortVersionString</key><string>1.0.13</string>");
    EXPECT_EQ(*TZMGBaseService().defaultValueForHeader("User-Agent"),
              "com.vantor.sample/1.0.13 (iPhone; iOS 7.1; Scale/2.00)");

    // The line break after "Vantor" is deliberate: a raw control character would make the header
    // value unusable.
    writeInfo("<key>CFBundleExecutable</key><string>Vantor\n</string>"
              "<key>CFBundleIdentifier</key><string>com.vantor.sample</string>"
              "<key>CFBundleShortVersionString</key><string>1.0.13</string>");
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    run("GET", "gateway/g", Json::Value());
    // A control character in the bundle's texts is dropped, so the request still goes.
    EXPECT_EQ(lastRequest().header("User-Agent"), "Vantor/1.0.13 (iPhone; iOS 7.1; Scale/2.00)");
}

TEST_F(BaseServiceTest, GetQueryIsSortedWithoutCaseAndSigned)
{
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));

    // Uses start() rather than run() because the service is needed afterwards, to read the sign it
    // set for this request.
    auto service = TZMGBaseService::clientInstance();
    auto outcome = start(*service, "GET", "gateway/g", Json::Value());
    ASSERT_TRUE(drainUntil([&] { return outcome->calls > 0; }));
    // Null parameters must not leave a bare "?" at the end of the URL. The sign is then made over
    // the empty text.
    EXPECT_EQ(outcome->operation.request.url.find('?'), std::string::npos) << outcome->operation.request.url;
    EXPECT_EQ(*service->defaultValueForHeader("sign"), sign(""));
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);

    run("GET", "gateway/g", object({{"b", 2}, {"A", 1}}));
    EXPECT_EQ(lastRequest().rawQuery, "A=1&b=2");
    // Nothing in "A=1&b=2" needs escaping, so the text that is sent and the text that is signed
    // are the same here. The encoding table covers the cases where they differ.
    EXPECT_EQ(lastRequest().header("sign"), sign("A=1&b=2"));
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid);

    // A path that already holds a query gets the parameters after "&".
    auto withQuery = run("GET", "gateway/g?x=1", object({{"y", 2}}));
    EXPECT_NE(withQuery->operation.request.url.find("/gateway/g?x=1&y=2"), std::string::npos);
}

// There are two forms of the query: queryString() is what goes into the URL, and
// unescapedQueryString() is the readable form behind the sign. They must agree on order and
// structure and may differ only in the percent escapes.
TEST_F(BaseServiceTest, QueryEncodingTable)
{
    Json::Value nested(Json::objectValue);
    nested["k"] = "v";
    Json::Value list(Json::arrayValue);
    list.append(1);
    list.append(2);
    // Besides escaping, the rows fix the structure: null gives the bare key "p", a dictionary
    // "p[k]=v", a list one "p[]=" per element, and true becomes 1. Brackets and dots stay as they
    // are, while "/" and "?" are escaped. "中" is three bytes in UTF-8, hence %E4%B8%AD.
    const struct
    {
        Json::Value value;
        const char *escaped;
        const char *unescaped;
    } cases[] = {
        {"a b/c?d", "p=a%20b%2Fc%3Fd", "p=a b/c?d"},
        {"[x].y", "p=[x].y", "p=[x].y"},
        {Json::Value(), "p", "p"},
        {nested, "p[k]=v", "p[k]=v"},
        {list, "p[]=1&p[]=2", "p[]=1&p[]=2"},
        {":/?&=;+!@#$()',*%~-_", "p=%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A%25~-_",
         "p=:/?&=;+!@#$()',*%~-_"},
        {"中", "p=%E4%B8%AD", "p=中"},
        {true, "p=1", "p=1"},
        {0.1, "p=0.1", "p=0.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.escaped);
        Json::Value parameters(Json::objectValue);
        parameters["p"] = c.value;
        EXPECT_EQ(TZMGRequestText::queryString(parameters), c.escaped);
        EXPECT_EQ(TZMGRequestText::unescapedQueryString(parameters), c.unescaped);
    }

    // All of them in one GET: the gateway decodes the query and finds the sign valid.
    Json::Value parameters(Json::objectValue);
    parameters["s"] = "a b/c?d";
    parameters["t"] = "[x].y";
    parameters["n"] = Json::Value();
    parameters["d"] = nested;
    parameters["l"] = list;
    gateway.enqueue("GET", "gateway/g", GatewayReply::json(200, "{}"));
    run("GET", "gateway/g", parameters);
    // The keys come out as d, l, n, s, t although they were set in another order. The two list
    // elements keep their own order, 1 before 2, and the null "n" has no "=".
    EXPECT_EQ(lastRequest().rawQuery, "d[k]=v&l[]=1&l[]=2&n&s=a%20b%2Fc%3Fd&t=[x].y");
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid) << lastRequest().refusal;
}

TEST_F(BaseServiceTest, PostSignCoversTheRepairedPrettyText)
{
    // A value holding " : " goes unchanged in the body, but the sign's replacements reach into it: the
    // gateway sees a mismatch. This is the gateway contract, kept.
    gateway.addRoute("POST", "gateway/r", SignCheck::Record);
    gateway.enqueue("POST", "gateway/r", GatewayReply::json(200, "{}"));
    // The spaces around the colon and the two after the comma are the point of this value: they
    // look like the layout of pretty-printed JSON, which the sign's replacements remove.
    auto outcome = run("POST", "gateway/r", object({{"note", "a : b,  c"}}));
    const auto request = lastRequest();
    EXPECT_EQ(request.body, "{\"note\":\"a : b,  c\"}");
    // Traced through: " : " becomes ":" and the comma loses the spaces after it, so "a : b,  c" is
    // signed as "a:b,c" while the body keeps the value as given.
    EXPECT_EQ(request.header("sign"), sign("{\"note\":\"a:b,c\"}"));
    EXPECT_EQ(request.verdict, SignVerdict::Mismatch);
    // The route was added with SignCheck::Record, so the gateway notes the mismatch but still
    // gives the queued 200 answer.
    EXPECT_TRUE(outcome->succeeded);

    // A nested dictionary's pretty text keeps its inner indentation after the replacements, so its sign
    // differs from its body's; a flat one matches it.
    TZMGBaseService service;
    // signText() depends on the verb. No request is sent on this instance, so the method has to be
    // set by hand before the text is asked for.
    service.method = std::string("POST");
    Json::Value inner(Json::objectValue);
    inner["b"] = 1;
    EXPECT_NE(service.signText(object({{"a", inner}})), std::string(kKey) + kSecret + "{\"a\":{\"b\":1}}");
    // The text to be signed is the key, then the secret, then the parameters, with no separator
    // between them.
    EXPECT_EQ(service.signText(object({{"a", 1}, {"b", "x"}})), std::string(kKey) + kSecret + "{\"a\":1,\"b\":\"x\"}");
    // A POST without parameters has no body and signs key and secret alone.
    gateway.enqueue("POST", "gateway/p", GatewayReply::json(200, "{}"));
    run("POST", "gateway/p", Json::Value());
    // Null parameters give an empty body, not "{}" or "null"; otherwise the body would no longer
    // fit a sign made without any parameter text.
    EXPECT_EQ(lastRequest().body, "");
    EXPECT_EQ(lastRequest().verdict, SignVerdict::Valid) << lastRequest().refusal;
}

TEST_F(BaseServiceTest, AnswersBecomeModels)
{
    gateway.enqueue("GET", "gateway/m", GatewayReply::json(200, "{\"uid\":10086,\"name\":\"张三\",\"extra\":1}"));
    auto one = run("GET", "gateway/m", Json::Value());
    ASSERT_TRUE(one->succeeded);
    ASSERT_FALSE(one->result.isArray);
    auto model = std::dynamic_pointer_cast<PlainModel>(one->result.model);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->value("uid"), Json::Value(10086)); // a number stays a number
    EXPECT_EQ(model->value("name"), Json::Value("张三"));
    EXPECT_FALSE(model->hasErrorCode());

    // The shape of the answer decides the shape of the result: a dictionary at the top gives
    // result.model, an array gives result.models in the order of its elements.
    gateway.enqueue("GET", "gateway/m", GatewayReply::json(200, "[{\"name\":\"a\"},{\"name\":\"b\"},{\"name\":\"c\"}]"));
    auto three = run("GET", "gateway/m", Json::Value());
    ASSERT_TRUE(three->succeeded);
    ASSERT_TRUE(three->result.isArray);
    ASSERT_EQ(three->result.models.size(), 3u);
    EXPECT_EQ(three->result.models[0]->value("name"), Json::Value("a"));
    EXPECT_EQ(three->result.models[2]->value("name"), Json::Value("c"));

    // An empty body with status 200 is a success and gives a model with nothing set. With status
    // 400 the same empty body ends in the synthetic error, as the status table shows.
    gateway.enqueue("GET", "gateway/m", GatewayReply::raw(200, "", ""));
    auto empty = run("GET", "gateway/m", Json::Value());
    ASSERT_TRUE(empty->succeeded);
    ASSERT_TRUE(empty->result.model);
    EXPECT_TRUE(empty->result.model->toDictionary().empty());
}

TEST_F(BaseServiceTest, StatusTable)
{
    // 17 MiB is 17,825,792 bytes, above the bound of 16 MiB, or 16,777,216, even before the JSON
    // around it is counted.
    const std::string big(17u * 1024u * 1024u, 'x'); // past the client's in-memory bound
    // One rule lies behind the rows: only a 400 whose body is a dictionary reaches the caller as
    // the gateway's own error. Other statuses, bodies that cannot be read, scalars, a 400 with an
    // array and a dropped connection all end in the same synthetic model.
    const struct
    {
        const char *name;
        GatewayReply reply;
        Json::Value errorCode; // null: the synthetic model
    } cases[] = {
        {"200 not JSON", GatewayReply::raw(200, "<html>ok</html>", "text/html"), Json::Value()},
        {"200 scalar", GatewayReply::json(200, "5"), Json::Value()},
        {"200 not UTF-8", GatewayReply::json(200, "{\"name\":\"\xff\"}"), Json::Value()},
        {"200 too deep", GatewayReply::json(200, std::string(300, '[') + std::string(300, ']')), Json::Value()},
        {"400 number", GatewayReply::json(400, "{\"error_code\":30001,\"client_message\":\"账号已存在\"}"),
         Json::Value(30001)},
        {"400 text", GatewayReply::json(400, "{\"error_code\":\"22016\"}"), Json::Value("22016")},
        {"400 HTML", GatewayReply::raw(400, "<html>bad</html>", "text/html"), Json::Value()},
        {"400 empty", GatewayReply::raw(400, "", ""), Json::Value()},
        {"400 array", GatewayReply::json(400, "[{\"error_code\":1}]"), Json::Value()},
        {"500", GatewayReply::json(500, "{\"error_code\":1}"), Json::Value()},
        {"404 JSON", GatewayReply::json(404, "{\"error_code\":1}"), Json::Value()},
        {"dropped", GatewayReply::drop(), Json::Value()},
        {"beyond 16 MiB", GatewayReply::json(200, "{\"name\":\"" + big + "\"}"), Json::Value()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.enqueue("POST", "gateway/s", c.reply);
        auto outcome = run("POST", "gateway/s", object({{"a", "1"}}));
        EXPECT_FALSE(outcome->succeeded);
        // The synthetic model looks the same for every cause, so only the operation's error can
        // tell that this reply was stopped for its size and not for a parsing problem.
        if (std::string(c.name) == "beyond 16 MiB") {
            ASSERT_TRUE(outcome->operation.error());
            EXPECT_EQ(outcome->operation.error()->kind, host::HttpError::TooLarge);
        }
        if (c.errorCode.isNull()) {
            expectSynthetic(outcome->errorModel);
        } else {
            // A real refusal arrives in the model class the request asked for, and its code keeps
            // its JSON type: 30001 stays a number and "22016" a text.
            ASSERT_TRUE(std::dynamic_pointer_cast<PlainModel>(outcome->errorModel));
            EXPECT_EQ(outcome->errorModel->error_code(), c.errorCode);
            EXPECT_FALSE(outcome->errorModel->isNetworkError());
        }
    }
    const auto log = gateway.requests();
    EXPECT_EQ(log.back().status, 200); // the large reply was answered, and refused by the client
    // Index 4 is the "400 number" row, counted from 0, so adding or moving rows above it changes
    // which request is checked here.
    EXPECT_EQ(log[4].verdict, SignVerdict::Valid);
}

TEST_F(BaseServiceTest, RefusedPortAndTimeOutGiveTheSyntheticModel)
{
    // Set before run(), which creates its service afterwards. Nothing listens on this port, so the
    // failure comes from the connection itself and no status is ever received.
    TZMGDebugGloble::sharedInstance()->baseUrl = testsupport::closedPortUrl();
    auto refused = run("GET", "gateway/g", Json::Value());
    expectSynthetic(refused->errorModel);
    ASSERT_TRUE(refused->operation.error());
    EXPECT_EQ(refused->operation.error()->kind, host::HttpError::Transport);

    TZMGDebugGloble::sharedInstance()->baseUrl = gateway.baseUrl();
    TZMGBaseService::setTimeoutForTesting(0.3);
    // The answer is held back for 3000 ms, ten times the 0.3 s limit, so a slow test machine does
    // not turn the time-out into a success.
    gateway.enqueue("GET", "gateway/slow", GatewayReply::json(200, "{}").after(std::chrono::milliseconds(3000)));
    auto late = run("GET", "gateway/slow", Json::Value());
    expectSynthetic(late->errorModel);
    ASSERT_TRUE(late->operation.error());
    EXPECT_EQ(late->operation.error()->kind, host::HttpError::TimedOut);
    EXPECT_EQ(late->operation.request.timeout, 0.3);
}

TEST_F(BaseServiceTest, NetworkErrorIsTheTextNotTheNumber)
{
    EXPECT_TRUE(TZMGBaseModel::errorOfJsonStructure()->isNetworkError());
    PlainModel numeric;
    // The number 400404 still counts as an error code, but not as a network error. A gateway error
    // that happened to use that number is thus not mistaken for the client's own synthetic one.
    numeric.setValue("error_code", 400404);
    EXPECT_FALSE(numeric.isNetworkError());
    EXPECT_TRUE(numeric.hasErrorCode());
    PlainModel text;
    text.setValue("error_code", "400404");
    EXPECT_TRUE(text.isNetworkError());
}

TEST_F(BaseServiceTest, PathsResolveAgainstTheBaseUrl)
{
    gateway.enqueue("GET", "/api/gateway/x", GatewayReply::json(200, "{}"));
    gateway.enqueue("GET", "/gateway/x", GatewayReply::json(200, "{}"));
    // The base has no slash at its end, and the service adds one. By the usual URL rules
    // "gateway/x" would otherwise replace "api" instead of going below it.
    TZMGDebugGloble::sharedInstance()->baseUrl = gateway.baseUrl() + "/api";
    EXPECT_EQ(TZMGBaseService().baseURL(), gateway.baseUrl() + "/api/");

    EXPECT_TRUE(run("GET", "gateway/x", Json::Value())->succeeded);
    EXPECT_EQ(lastRequest().path, "/api/gateway/x");
    // A path with a leading slash starts at the host's root, so "/api" is dropped from the URL.
    EXPECT_TRUE(run("GET", "/gateway/x", Json::Value())->succeeded);
    EXPECT_EQ(lastRequest().path, "/gateway/x");

    // With no base URL chosen, production mode is selected first.
    TZMGDebugGloble::sharedInstance()->baseUrl.reset();
    // Set to true first, so that the switch to production mode shows as a change to false.
    TZMGDebugGloble::sharedInstance()->isDebug = true;
    TZMGBaseService production;
    EXPECT_EQ(production.baseURL(), TZMGDebugGloble::kProductionGatewayUrl);
    EXPECT_FALSE(TZMGDebugGloble::sharedInstance()->isDebug);
    // The header also says "false", so the mode has to be switched before the instance reads its
    // headers. No request is sent on this instance; only its settings are read.
    EXPECT_EQ(*production.defaultValueForHeader("debug"), "false");
}

TEST_F(BaseServiceTest, CancelServiceSilencesOnlyItsOwnRequest)
{
    // The first answer waits 400 ms, which leaves time to cancel its request while it is still
    // under way.
    gateway.enqueue("GET", "gateway/c", GatewayReply::json(200, "{\"name\":\"late\"}").after(std::chrono::milliseconds(400)));
    gateway.enqueue("GET", "gateway/c", GatewayReply::json(200, "{\"name\":\"other\"}"));

    auto first = TZMGBaseService::clientInstance();
    auto cancelled = start(*first, "GET", "gateway/c", Json::Value());
    // The second request may start only once the first has reached the gateway. Both use the same
    // path, so without this wait they could swap the queued answers.
    ASSERT_TRUE(gateway.waitForRequests(1, std::chrono::seconds(10)));
    auto second = TZMGBaseService::clientInstance();
    auto other = start(*second, "GET", "gateway/c", Json::Value());
    // Cancelled after the second request has started, so a cancel that reached beyond its own
    // instance would show up in "other".
    first->cancelService();

    ASSERT_TRUE(drainUntil([&] { return other->calls > 0; }));
    EXPECT_TRUE(other->succeeded);
    EXPECT_EQ(other->result.model->value("name"), Json::Value("other"));
    // Once every transfer has ended, any completion it posted is queued: the cancelled one called nothing.
    ASSERT_TRUE(drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; }));
    host::MainQueue::shared().drain();
    // Neither block may run for a cancelled request, so the failure block is not told about the
    // cancel either.
    EXPECT_EQ(cancelled->calls, 0);
}

TEST_F(BaseServiceTest, KeyPathMustBePresentAndTheWholeAnswerIsConverted)
{
    // "name" appears both inside "data" and at the top, with different values. Getting "out" shows
    // that the key path is only checked for presence and does not select what is converted.
    gateway.enqueue("GET", "gateway/k", GatewayReply::json(200, "{\"data\":{\"name\":\"in\"},\"name\":\"out\"}"));
    auto present = run("GET", "gateway/k", Json::Value(), std::string("data.name"));
    ASSERT_TRUE(present->succeeded);
    EXPECT_EQ(present->result.model->value("name"), Json::Value("out"));

    // With the key path missing, the success block still runs but receives the synthetic error as
    // its model, so a caller that passes a key path has to check isNetworkError() there too.
    gateway.enqueue("GET", "gateway/k", GatewayReply::json(200, "{\"name\":\"out\"}"));
    auto absent = run("GET", "gateway/k", Json::Value(), std::string("data.name"));
    EXPECT_TRUE(absent->succeeded); // handed to the block that was running
    expectSynthetic(absent->result.model);

    // Without a key path this body would give a typed error with code 7. As "data" is missing, the
    // synthetic model takes its place and the gateway's code is lost to the caller.
    gateway.enqueue("GET", "gateway/k", GatewayReply::json(400, "{\"error_code\":7}"));
    auto refusal = run("GET", "gateway/k", Json::Value(), std::string("data"));
    EXPECT_FALSE(refusal->succeeded);
    expectSynthetic(refusal->errorModel);
}

// The refusal is still reported through the failure block, once and on the main thread, so a
// caller waiting for an answer is not left hanging. The empty request log shows that nothing was
// sent.
TEST_F(BaseServiceTest, ParametersThatAreNoDictionaryAreRefusedWithoutSending)
{
    auto outcome = run("POST", "gateway/p", Json::Value("text"));
    expectSynthetic(outcome->errorModel);
    ASSERT_TRUE(outcome->operation.error());
    EXPECT_EQ(outcome->operation.error()->kind, host::HttpError::Refused);
    EXPECT_TRUE(gateway.requests().empty());
}

} // namespace
