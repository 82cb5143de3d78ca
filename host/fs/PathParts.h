// A relative path as its parts: the one way the code splits one. Each caller keeps its own rule on the
// parts (what it refuses, what it skips), because each judges a path for a different use: an archive's
// entry name, a patch's journal, a script chunk's name.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace host {

// The parts of a path, read one at a time as they are walked: nothing is copied or allocated, so a
// hostile name of millions of slashes costs no memory. Each part is a view into the path, which must
// outlive the walk.
class PathParts
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view *;
        using reference = std::string_view;

        std::string_view operator*() const { return m_path.substr(m_start, m_end - m_start); }
        Iterator &operator++()
        {
            if (m_end == m_path.size()) {
                m_start = std::string_view::npos;
            } else {
                m_start = m_end + 1;
                m_end = endOf(m_start);
            }
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator &other) const { return m_start == other.m_start; }
        bool operator!=(const Iterator &other) const { return m_start != other.m_start; }

    private:
        friend class PathParts;
        // `start` npos: the end.
        Iterator(std::string_view path, size_t start) : m_path(path), m_start(start), m_end(endOf(start)) {}
        size_t endOf(size_t start) const
        {
            if (start == std::string_view::npos)
                return start;
            const size_t slash = m_path.find('/', start);
            return slash == std::string_view::npos ? m_path.size() : slash;
        }

        std::string_view m_path;
        size_t m_start;
        size_t m_end;
    };

    explicit PathParts(std::string_view path) : m_path(path) {}
    Iterator begin() const { return Iterator(m_path, 0); }
    Iterator end() const { return Iterator(m_path, std::string_view::npos); }

private:
    std::string_view m_path;
};

// The texts between the "/"s of `path`, in order. Nothing is judged or dropped: "a//b/" is "a", "", "b",
// "" (an empty part for two slashes in a row and for a slash at either end), an empty path is one empty
// part, "." and ".." are parts like any other, and a backslash, a drive letter's colon, a NUL or a
// control character is a byte of its part.
inline PathParts splitPath(std::string_view path)
{
    return PathParts(path);
}

// Whether a part names nothing of its own, so the file system reads the path as if it were not there:
// an empty part or ".".
inline bool isEmptyOrDot(std::string_view part)
{
    return part.empty() || part == ".";
}

} // namespace host
