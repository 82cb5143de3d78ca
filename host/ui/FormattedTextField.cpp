#include "ui/FormattedTextField.h"

namespace host {
namespace ui {

namespace {

// The byte length of the UTF-8 character starting at `i` (1 for a broken sequence).
size_t characterLength(const std::string &s, size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return i + n <= s.size() ? n : 1;
}

} // namespace

bool GroupedPattern::accepts(const std::string &character) const
{
    if (character.size() != 1) {
        return false;
    }
    const char c = character[0];
    const bool digit = c >= '0' && c <= '9';
    if (characters == Characters::Digits) {
        return digit;
    }
    return digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string GroupedPattern::grouped(const std::string &raw) const
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i > 0 && groupSize > 0 && i % groupSize == 0) {
            out += separator;
        }
        out += raw[i];
    }
    return out;
}

bool GroupedPattern::matches(const std::string &text) const
{
    std::string raw;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) {
            if (!accepts(text.substr(i, 1))) {
                return false;
            }
            raw += text[i];
        }
    }
    return raw.size() == maximumCharacters() && grouped(raw) == text;
}

std::shared_ptr<FormattedTextField> FormattedTextField::create(const GroupedPattern &pattern, const Rect &frame)
{
    return std::shared_ptr<FormattedTextField>(new FormattedTextField(pattern, frame));
}

bool FormattedTextField::isKindOfClass(const std::string &className) const
{
    return className == "FormattedTextField" || TextField::isKindOfClass(className);
}

std::string FormattedTextField::unformattedText() const
{
    std::string raw;
    for (char c : text()) {
        if (c != m_pattern.separator) {
            raw += c;
        }
    }
    return raw;
}

void FormattedTextField::showRaw(const std::string &raw)
{
    const std::string formatted = m_pattern.grouped(raw);
    const std::string current = text();
    if (formatted != current) {
        // Through the field's own change path, so the owner's should-change and change handlers run.
        replaceCharacters(0, utf16Length(current), formatted);
    } else {
        // Typed over the whole text and came to the same text: the caret goes to its end all the same.
        setSelectedRange(TextRange{utf16Length(current), 0});
    }
}

void FormattedTextField::insertText(const std::string &text)
{
    const std::shared_ptr<View> keep = shared_from_this();
    // Over the whole text selected, typing starts the text anew; typing that gives no character leaves it.
    bool replacing = selection().coversAll(this->text());
    bool took = false;
    std::string raw = replacing ? std::string() : unformattedText();
    for (size_t i = 0; i < text.size();) {
        const size_t n = characterLength(text, i);
        const std::string character = text.substr(i, n);
        i += n;
        if (character == "\n") {
            if (!replacing || took) {
                showRaw(raw);
            }
            TextField::insertText("\n");
            if (!isFirstResponder()) {
                return;
            }
            replacing = selection().coversAll(this->text());
            took = false;
            raw = replacing ? std::string() : unformattedText();
            continue;
        }
        if (m_pattern.accepts(character) && raw.size() < m_pattern.maximumCharacters()) {
            raw += character;
            took = true;
        }
    }
    if (!replacing || took) {
        showRaw(raw);
    }
}

void FormattedTextField::deleteBackward()
{
    const std::shared_ptr<View> keep = shared_from_this();
    if (selection().coversAll(text())) {
        showRaw(std::string());
        return;
    }
    std::string raw = unformattedText();
    if (raw.empty()) {
        if (!text().empty()) {
            showRaw(raw);
        }
        return;
    }
    raw.pop_back();
    showRaw(raw);
}

void FormattedTextField::deleteForward()
{
    // The caret stands at the end: only the whole text selected has something after it.
    if (selection().coversAll(text())) {
        const std::shared_ptr<View> keep = shared_from_this();
        showRaw(std::string());
    }
}

void FormattedTextField::editorPasteText(const std::string &text)
{
    insertText(text);
}

} // namespace ui
} // namespace host
