// The general pasteboard: what copy and cut put in and paste takes out. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace host {
namespace ui {

class Pasteboard
{
public:
    static Pasteboard &general();

    // The text it holds; nullopt when it is empty or holds no text.
    std::optional<std::string> string() const;
    void setString(const std::string &text);
    void clear();

    // Where the text is kept. The window surface puts the desktop's clipboard in while its window is
    // open; without one (headless, the tests) the game keeps its own.
    class Store
    {
    public:
        virtual ~Store() = default;
        virtual std::optional<std::string> read() = 0;
        virtual void write(const std::string &text) = 0;
    };
    // nullptr: the game's own again.
    void setStore(Store *store);

private:
    Pasteboard() = default;
    class OwnStore : public Store
    {
    public:
        std::optional<std::string> read() override { return m_text; }
        void write(const std::string &text) override { m_text = text; }

    private:
        std::optional<std::string> m_text;
    };

    OwnStore m_own;
    Store *m_store = &m_own;
};

} // namespace ui
} // namespace host
