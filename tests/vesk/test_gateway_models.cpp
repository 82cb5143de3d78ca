// Response models: filling from JSON as it comes, nested models, arrays through "<property>_class",
// the way back to a dictionary, and descriptions that keep secrets out of logs.
#include "Business/Register/TZMGIphoneVerifyModel.h"
#include "Core/TZMGBaseModel.h"
#include "Core/TZMGBaseService.h"

#include <gtest/gtest.h>

namespace {

// Two text properties: "text" has to stay readable in descriptions, while "token" is one of the
// names the masking test looks for at several depths.
class ReplyModel : public TZMGBaseModel
{
public:
    ReplyModel() { declare("text"); declare("token"); }
    const char *className() const override { return "ReplyModel"; }
};

// Each property takes a different route: "last_reply" gets its class from declare(), "replys" from
// classForSelector(), and "tags" from neither. "receipt" is filled only in the masking test, so
// the other tests also show how a declared but unset property behaves.
class OrderModel : public TZMGBaseModel
{
public:
    OrderModel()
    {
        declare("order_id");
        declare("last_reply", TZMGModelClassOf<ReplyModel>);
        declare("replys");
        declare("tags");
        declare("receipt");
    }
    const char *className() const override { return "OrderModel"; }
    // The base asks with the property name plus "_class", so "replys" arrives here as
    // "replys_class". Returning null leaves the elements as the JSON they came as.
    TZMGModelClass classForSelector(const std::string &selector) const override
    {
        return selector == "replys_class" ? TZMGModelClassOf<ReplyModel> : nullptr;
    }
};

// Goes through the service's own parser, so the models are fed the same kind of values as real
// answers. A text that fails to parse is reported and becomes null, which lets the test run on to
// its other checks.
Json::Value parse(const std::string &text)
{
    std::optional<Json::Value> value = TZMGBaseService::parseAnswer(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Json::Value());
}

TEST(GatewayModels, NestedModelsAndArraysThroughTheirClassMethod)
{
    OrderModel order;
    order.setValuesWithDictionary(parse(R"({"order_id": 7, "last_reply": {"text": "hi", "token": "tk-9"},
        "replys": [{"text": "a"}, 5, {"text": "b"}], "tags": [{"x": 1}, "y"], "error_code": null,
        "unknown": true})"));

    EXPECT_EQ(order.value("order_id"), Json::Value(7));
    const TZMGModelValue *last = order.property("last_reply");
    ASSERT_TRUE(last && last->model);
    ASSERT_TRUE(std::dynamic_pointer_cast<ReplyModel>(last->model));
    EXPECT_EQ(last->model->value("text"), Json::Value("hi"));

    const TZMGModelValue *replys = order.property("replys");
    ASSERT_TRUE(replys && replys->isArray);
    // The 5 between the two dictionaries keeps its slot, so items[2] is still the second reply.
    // Dropping it would shift the indexes, and the array could not be written back as it came.
    ASSERT_EQ(replys->items.size(), 3u);
    ASSERT_TRUE(std::dynamic_pointer_cast<ReplyModel>(replys->items[0].model));
    EXPECT_EQ(replys->items[0].model->value("text"), Json::Value("a"));
    EXPECT_EQ(replys->items[1].json, Json::Value(5)); // not a dictionary: taken over as it is
    EXPECT_EQ(replys->items[2].model->value("text"), Json::Value("b"));

    // No class method for "tags": its elements stay plain JSON.
    const TZMGModelValue *tags = order.property("tags");
    ASSERT_TRUE(tags && tags->isArray);
    EXPECT_FALSE(tags->items[0].model);
    EXPECT_EQ(tags->items[0].json["x"], Json::Value(1));

    // "error_code" came as null, and a null code counts as no error.
    EXPECT_FALSE(order.hasErrorCode());
    EXPECT_EQ(order.property("unknown"), nullptr);

    // Back to a dictionary: every property that is set, nested models as dictionaries.
    const Json::Value dictionary = order.toDictionary();
    // Member names come back sorted. "receipt" is missing because it was never filled,
    // "error_code" because it was null, and "unknown" because OrderModel does not declare it.
    EXPECT_EQ(dictionary.getMemberNames(), (std::vector<std::string>{"last_reply", "order_id", "replys", "tags"}));
    EXPECT_EQ(dictionary["last_reply"]["token"], Json::Value("tk-9"));
    EXPECT_EQ(dictionary["replys"][1], Json::Value(5));
    EXPECT_EQ(dictionary["replys"][2]["text"], Json::Value("b"));

    // Null clears a property; a missing entry leaves it.
    order.setValuesWithDictionary(parse(R"({"order_id": null})"));
    EXPECT_TRUE(order.value("order_id").isNull());
    EXPECT_TRUE(order.property("last_reply")->model);
}

TEST(GatewayModels, ValuesThatDoNotFitTheDeclarationAreKeptAsTheyCame)
{
    OrderModel order;
    // Both values have the wrong shape: a text where a nested ReplyModel is declared, and a
    // dictionary where the other tests have a number or a text. Neither is dropped or converted,
    // so value() returns the raw JSON.
    order.setValuesWithDictionary(parse(R"({"last_reply": "plain", "order_id": {"deep": [1]}})"));
    EXPECT_EQ(order.value("last_reply"), Json::Value("plain"));
    EXPECT_EQ(order.value("order_id")["deep"][0], Json::Value(1));

    // Anything but a dictionary fills nothing; an array answer of scalars gives empty models.
    OrderModel untouched;
    untouched.setValuesWithDictionary(Json::Value(5));
    EXPECT_TRUE(untouched.toDictionary().empty());
    const TZMGModelResult result = TZMGBaseService::convertToModel(TZMGModelClassOf<OrderModel>, parse("[1, \"x\"]"));
    ASSERT_EQ(result.models.size(), 2u);
    EXPECT_TRUE(result.models[1]->toDictionary().empty());
}

TEST(GatewayModels, DescriptionsMaskSecretsAtEveryDepth)
{
    OrderModel order;
    // The secrets sit at four places: a top-level property, a nested model, a model inside an
    // array, and plain JSON inside "tags", where no model class is there to name the key.
    order.setValuesWithDictionary(parse(R"({"order_id": "o-1", "receipt": "UkVDRUlQVA==",
        "last_reply": {"text": "hi", "token": "tk-secret"}, "replys": [{"token": "tk-in-array"}],
        "tags": [{"password": "pw-in-json", "ok": 1}]})"));
    const std::string text = order.description();
    EXPECT_NE(text.find("OrderModel {"), std::string::npos) << text;
    EXPECT_NE(text.find("\"o-1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"hi\""), std::string::npos) << text;
    // Masking must not empty the whole text, so the checks above want "o-1" and "hi" still
    // readable, while these four values may not appear anywhere.
    for (const char *secret : {"UkVDRUlQVA==", "tk-secret", "tk-in-array", "pw-in-json"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    EXPECT_NE(text.find("<masked>"), std::string::npos);

    TZMGIphoneVerifyModel verify;
    // Here "uid" is masked along with the token, while "cn" stays readable, so what is hidden goes
    // by property name and not by the kind of value.
    verify.setValuesWithDictionary(parse(R"({"cn": "vk123", "uid": "10086", "token": "tk-1", "status": 1})"));
    const std::string verifyText = verify.description();
    EXPECT_NE(verifyText.find("cn = \"vk123\""), std::string::npos) << verifyText;
    EXPECT_NE(verifyText.find("uid = <masked>"), std::string::npos) << verifyText;
    EXPECT_EQ(verifyText.find("10086"), std::string::npos) << verifyText;
    EXPECT_EQ(verifyText.find("tk-1"), std::string::npos) << verifyText;
}

TEST(GatewayModels, SyntheticErrorConvertsIntoATypedAnswer)
{
    // The synthetic error is built without knowing which model the caller expects. as() carries
    // its error properties over into the wanted type; properties it never had, such as the uid,
    // read as null.
    const auto verify = TZMGBaseModel::as<TZMGIphoneVerifyModel>(TZMGBaseModel::errorOfJsonStructure());
    ASSERT_TRUE(verify);
    EXPECT_TRUE(verify->isNetworkError());
    EXPECT_EQ(verify->client_message(), Json::Value("网络错误，请稍后重试。"));
    EXPECT_TRUE(verify->request().isNull());
    EXPECT_TRUE(verify->uid().isNull());

    // A model that already has the wanted type comes back as the same pointer, not as a copy.
    auto same = std::make_shared<TZMGIphoneVerifyModel>();
    EXPECT_EQ(TZMGBaseModel::as<TZMGIphoneVerifyModel>(same), same);
}

} // namespace
