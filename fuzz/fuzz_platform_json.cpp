// The platform bridge's JSON readers over hostile texts: the price-list reader appends one record per
// child of a parsed array or object and nothing otherwise, every record's texts end inside their fields,
// and the area-answer reader never throws. Neither may abort on a mistyped member.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GameManager.h"
#include "platform/CorvelPlatform.h"
#include "platform/PlatformJson.h"

namespace {

// A manager of its own for each input, so the product list does not grow across runs.
struct ScratchManager : GameManager
{
};

bool terminated(const char (&field)[256])
{
    return std::memchr(field, '\0', sizeof(field)) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    ScratchManager manager;
    manager.readProductJson(text);
    Json::Value root;
    size_t children = 0;
    if (PlatformJson::parse(text, root) && (root.isArray() || root.isObject())) {
        children = root.size();
    }
    if (static_cast<size_t>(manager.getProductNum()) != children)
        std::abort();
    for (int i = 0; i < manager.getProductNum(); ++i) {
        const sProductData *product = manager.getProductAt(i);
        if (product == nullptr || !terminated(product->productName) || !terminated(product->priceName) ||
            !terminated(product->productId))
            std::abort();
    }
    if (manager.getProductAt(-1) != nullptr || manager.getProductAt(manager.getProductNum()) != nullptr)
        std::abort();

    const AreaLoginFacts facts = CorvelPlatform::readAreaAnswer(text.c_str());
    if (facts.roleId.size() > size || facts.roleName.size() > size || facts.loginSign.size() > size)
        std::abort(); // a member's text is never longer than the whole answer
    return 0;
}
