/*
 * Keeps a model's properties as one list of name, model class and value, and moves values between
 * that list and JSON. Constructors fill the list through `declare`; after that, undeclared names
 * cannot be set and undeclared dictionary entries are skipped. Nested dictionaries with a known
 * class become models by recursion on the way in, and `toDictionary` turns them back on the way
 * out. `description` walks the same list for logs and masks values by name.
 */
#include "Core/TZMGBaseModel.h"

#include <algorithm>
#include <cctype>

const char *const TZMGBaseModel::kNetworkErrorCode = "400404";
const char *const TZMGBaseModel::kNetworkErrorMessage = "网络错误，请稍后重试。";
const char *const TZMGBaseModel::kNetworkErrorSysMessage = "这是一个自定义的网络错误，统一了所有非400状态的状态码";

namespace {

// One shared null, since `value` returns a reference and needs an object that outlives the call.
const Json::Value &nullValue()
{
    static const Json::Value none;
    return none;
}

std::string compactText(const Json::Value &json)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    writer["commentStyle"] = "None";
    return Json::writeString(writer, json);
}

// A JSON value for a log: members under secret names masked, at any depth.
std::string maskedText(const Json::Value &json)
{
    if (json.isObject()) {
        std::string out = "{";
        bool first = true;
        for (const std::string &name : json.getMemberNames()) {
            out += first ? "" : ", ";
            first = false;
            out += compactText(Json::Value(name)) + ": ";
            // The name is tested before its value is entered, so a whole object under a secret
            // name is masked as one.
            out += TZMGBaseModel::isSecretName(name) ? "<masked>" : maskedText(json[name]);
        }
        return out + "}";
    }
    if (json.isArray()) {
        std::string out = "[";
        for (Json::ArrayIndex i = 0; i < json.size(); ++i)
            out += (i ? ", " : "") + maskedText(json[i]);
        return out + "]";
    }
    return compactText(json);
}

std::string describeValue(const TZMGModelValue &value)
{
    if (value.model)
        return value.model->description();
    if (value.isArray) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.items.size(); ++i)
            out += (i ? ", " : "") + describeValue(value.items[i]);
        return out + "]";
    }
    return value.json.isNull() ? "nil" : maskedText(value.json);
}

} // namespace

Json::Value TZMGModelValue::toJson() const
{
    if (model)
        return model->toDictionary();
    if (isArray) {
        Json::Value array(Json::arrayValue);
        for (const TZMGModelValue &item : items)
            array.append(item.toJson());
        return array;
    }
    return json;
}

TZMGBaseModel::TZMGBaseModel()
{
    declare("client_message");
    declare("error_code");
    declare("request");
    declare("sys_message");
}

std::shared_ptr<TZMGBaseModel> TZMGBaseModel::errorOfJsonStructure()
{
    auto model = std::make_shared<TZMGBaseModel>();
    model->setValue("client_message", kNetworkErrorMessage);
    model->setValue("error_code", kNetworkErrorCode);
    model->setValue("sys_message", kNetworkErrorSysMessage);
    return model;
}

bool TZMGBaseModel::isNetworkError() const
{
    // Json::Value compares the kind first: the number 400404 is not equal to the text.
    return error_code() == Json::Value(kNetworkErrorCode);
}

void TZMGBaseModel::declare(const std::string &name, TZMGModelClass modelClass)
{
    // Declaring a name again only changes its model class, so a subclass can give `request` a
    // class of its own without a second entry.
    if (Property *existing = find(name)) {
        existing->modelClass = modelClass;
        return;
    }
    m_properties.push_back(Property{name, modelClass, {}});
}

TZMGBaseModel::Property *TZMGBaseModel::find(const std::string &name)
{
    for (Property &property : m_properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

const TZMGBaseModel::Property *TZMGBaseModel::find(const std::string &name) const
{
    return const_cast<TZMGBaseModel *>(this)->find(name);
}

const Json::Value &TZMGBaseModel::value(const std::string &name) const
{
    const Property *property = find(name);
    return property ? property->value.json : nullValue();
}

const TZMGModelValue *TZMGBaseModel::property(const std::string &name) const
{
    const Property *property = find(name);
    return property ? &property->value : nullptr;
}

bool TZMGBaseModel::setValue(const std::string &name, Json::Value json)
{
    Property *property = find(name);
    if (!property)
        return false;
    // Model, items and array flag are cleared first: `toJson` looks at the model before the JSON,
    // so an old nested model would otherwise hide the new value.
    property->value = TZMGModelValue{};
    property->value.json = std::move(json);
    return true;
}

TZMGModelClass TZMGBaseModel::classForSelector(const std::string &) const
{
    return nullptr;
}

// A single dictionary uses the class given to `declare`; an array ignores that one and asks
// `classForSelector`, so a property `list` asks for "list_class". Without a class the JSON is kept
// as it is, and so are arrays inside arrays.
TZMGModelValue TZMGBaseModel::convertValue(const Property &property, const Json::Value &json) const
{
    TZMGModelValue out;
    if (json.isObject() && property.modelClass) {
        out.model = modelWithDictionary(property.modelClass, json);
    } else if (json.isArray()) {
        out.isArray = true;
        const TZMGModelClass elementClass = classForSelector(property.name + "_class");
        out.items.reserve(json.size());
        for (const Json::Value &element : json) {
            TZMGModelValue item;
            if (element.isObject() && elementClass)
                item.model = modelWithDictionary(elementClass, element);
            else
                item.json = element;
            out.items.push_back(std::move(item));
        }
    } else {
        out.json = json;
    }
    return out;
}

void TZMGBaseModel::setValuesWithDictionary(const Json::Value &dictionary)
{
    if (!dictionary.isObject())
        return;
    for (Property &property : m_properties) {
        // `find` answers null for a missing entry, which keeps "missing" (old value stays) apart
        // from JSON null (value cleared).
        const Json::Value *entry = dictionary.find(property.name.data(), property.name.data() + property.name.size());
        if (!entry)
            continue;
        property.value = entry->isNull() ? TZMGModelValue{} : convertValue(property, *entry);
    }
}

std::shared_ptr<TZMGBaseModel> TZMGBaseModel::modelWithDictionary(TZMGModelClass modelClass, const Json::Value &dictionary)
{
    // Without a class the base model is used, which takes up just the four error fields. Filling
    // waits until the object is complete, because a call from the base constructor would not reach
    // a subclass's `classForSelector`.
    std::shared_ptr<TZMGBaseModel> model = modelClass ? modelClass() : std::make_shared<TZMGBaseModel>();
    model->setValuesWithDictionary(dictionary);
    return model;
}

Json::Value TZMGBaseModel::toDictionary() const
{
    Json::Value dictionary(Json::objectValue);
    // Nil properties are left out, not written as null, so a cleared property looks the same as
    // one never set.
    for (const Property &property : m_properties)
        if (!property.value.isNil())
            dictionary[property.name] = property.value.toJson();
    return dictionary;
}

std::string TZMGBaseModel::description() const
{
    std::string out = std::string(className()) + " {";
    bool first = true;
    for (const Property &property : m_properties) {
        out += first ? "" : "; ";
        first = false;
        out += property.name + " = ";
        // Nil is shown even for a secret property, so a log tells an absent token from a masked
        // one.
        out += isSecretName(property.name) && !property.value.isNil() ? "<masked>" : describeValue(property.value);
    }
    return out + "}";
}

bool TZMGBaseModel::isSecretName(const std::string &name)
{
    // A part counts anywhere in the lowered name: "app_key" and "Keyword" both match "key". A new
    // secret property whose name contains none of these parts would be printed, so its part has to
    // be added here.
    static const char *const kSecretParts[] = {"token", "password", "passwd", "pwd",  "receipt",
                                               "sign",  "secret",   "key",    "uid",  "card"};
    std::string lower(name);
    // The unsigned parameter matters: a negative char, as in a UTF-8 name, is outside the range
    // `tolower` accepts.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char *part : kSecretParts)
        if (lower.find(part) != std::string::npos)
            return true;
    return false;
}
