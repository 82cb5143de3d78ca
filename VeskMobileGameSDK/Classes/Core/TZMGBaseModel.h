// The base of every gateway answer and request-parameter model: declared properties filled from a JSON
// dictionary by name, each keeping the JSON value as it came (a number stays a number, a text a text;
// null or a missing entry leaves it nil), nested models, arrays of models, and the way back to a
// dictionary. Also the synthetic network error model that stands for every failed request.
// Main thread (models are made and read where the request completions run).
#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

class TZMGBaseModel;

// A model class: makes a new, empty instance of one model type.
using TZMGModelClass = std::shared_ptr<TZMGBaseModel> (*)();

template <class Model> std::shared_ptr<TZMGBaseModel> TZMGModelClassOf()
{
    return std::make_shared<Model>();
}

// What one property holds: a plain JSON value, a nested model, or an array whose elements are models
// (dictionary elements of a model array) or plain JSON values. Nothing of these: nil.
struct TZMGModelValue
{
    Json::Value json;
    std::shared_ptr<TZMGBaseModel> model;
    std::vector<TZMGModelValue> items;
    bool isArray = false;

    bool isNil() const { return !isArray && !model && json.isNull(); }
    // The value as JSON: a nested model as its dictionary, an array element by element.
    Json::Value toJson() const;
};

class TZMGBaseModel
{
public:
    // The synthetic network error.
    static const char *const kNetworkErrorCode;       // "400404", always a text
    static const char *const kNetworkErrorMessage;    // "网络错误，请稍后重试。"
    static const char *const kNetworkErrorSysMessage; // "这是一个自定义的网络错误，统一了所有非400状态的状态码"

    TZMGBaseModel();
    virtual ~TZMGBaseModel() = default;
    TZMGBaseModel(const TZMGBaseModel &) = delete;
    TZMGBaseModel &operator=(const TZMGBaseModel &) = delete;

    // A new synthetic network error model: `client_message`, `error_code` (the text "400404") and
    // `sys_message` set, `request` nil.
    static std::shared_ptr<TZMGBaseModel> errorOfJsonStructure();

    // The error fields, as the answer carries them (null: nil).
    const Json::Value &client_message() const { return value("client_message"); }
    const Json::Value &error_code() const { return value("error_code"); }
    const Json::Value &request() const { return value("request"); }
    const Json::Value &sys_message() const { return value("sys_message"); }

    // Whether `error_code` equals the text "400404". The number 400404 is a server's own code, not this.
    bool isNetworkError() const;
    // Callers take an answer without `error_code` for a success, whichever block delivered it.
    bool hasErrorCode() const { return !property("error_code")->isNil(); }

    // Sets every declared property from the dictionary entry of the same name: JSON null clears it, a
    // missing entry leaves it as it is. A dictionary under a property declared with a model class
    // becomes a new instance of that class, filled the same way; an array is taken element by element,
    // each dictionary element becoming an instance of the class that `classForSelector` answers for
    // "<property>_class" (other elements, and all of them when there is no such class, stay as they
    // are). Anything that is not a dictionary fills nothing.
    void setValuesWithDictionary(const Json::Value &dictionary);
    // A new instance of `modelClass` filled from `dictionary`.
    static std::shared_ptr<TZMGBaseModel> modelWithDictionary(TZMGModelClass modelClass, const Json::Value &dictionary);

    // Every property that is not nil, under its name (nested models as dictionaries): the request
    // parameters of a parameter model.
    Json::Value toDictionary() const;
    // The class name and every property for logs. The values of secret properties (tokens, uids,
    // passwords, receipts, signs, keys), also inside nested models and dictionaries, are masked.
    std::string description() const;
    virtual const char *className() const { return "TZMGBaseModel"; }

    // A plain property's JSON value; null when it is nil, holds a model or an array, or is not declared.
    const Json::Value &value(const std::string &name) const;
    // The declared property of that name, or null.
    const TZMGModelValue *property(const std::string &name) const;
    // Sets a declared property (false for an undeclared name). Parameter models are built this way.
    bool setValue(const std::string &name, Json::Value json);

    // The answer of the class method named `selector`, as the array rule asks it: a model class, or null
    // when the class has no such method. Model classes with an array property of models override this.
    virtual TZMGModelClass classForSelector(const std::string &selector) const;

    // The model as `Model` when it is one; otherwise a new `Model` filled from the model's dictionary, so
    // a service block typed by its answer class also carries a synthetic error model whole.
    template <class Model> static std::shared_ptr<Model> as(const std::shared_ptr<TZMGBaseModel> &model)
    {
        if (auto same = std::dynamic_pointer_cast<Model>(model))
            return same;
        auto converted = std::make_shared<Model>();
        if (model)
            converted->setValuesWithDictionary(model->toDictionary());
        return converted;
    }

    // Whether a property of that name holds a secret: its value never reaches a log.
    static bool isSecretName(const std::string &name);

protected:
    // Declares a property, in the constructor of the class that has it (after its superclass's). With
    // `modelClass` a dictionary value becomes an instance of that class.
    void declare(const std::string &name, TZMGModelClass modelClass = nullptr);

private:
    struct Property
    {
        std::string name;
        TZMGModelClass modelClass = nullptr;
        TZMGModelValue value;
    };

    Property *find(const std::string &name);
    const Property *find(const std::string &name) const;
    TZMGModelValue convertValue(const Property &property, const Json::Value &json) const;

    std::vector<Property> m_properties;
};
