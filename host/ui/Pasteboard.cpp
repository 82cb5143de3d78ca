#include "ui/Pasteboard.h"

namespace host {
namespace ui {

Pasteboard &Pasteboard::general()
{
    // Never destroyed: a field may copy while the process exits.
    static Pasteboard *pasteboard = new Pasteboard();
    return *pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    std::optional<std::string> text = m_store->read();
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

void Pasteboard::setString(const std::string &text)
{
    m_store->write(text);
}

void Pasteboard::clear()
{
    m_store->write(std::string());
}

void Pasteboard::setStore(Store *store)
{
    m_store = store ? store : &m_own;
}

} // namespace ui
} // namespace host
