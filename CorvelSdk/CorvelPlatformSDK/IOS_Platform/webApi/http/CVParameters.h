// The parameters of one form request: texts under keys, kept in the order they were first set.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CVParameters
{
public:
    using Pair = std::pair<std::string, std::string>;

    CVParameters() = default;
    CVParameters(std::initializer_list<Pair> pairs);

    // Sets the value of `key`; a key already there keeps its place and takes the new value.
    void set(const std::string &key, const std::string &value);
    bool has(const std::string &key) const;
    // The value of `key`; null when absent.
    const std::string *get(const std::string &key) const;
    void remove(const std::string &key);

    const std::vector<Pair> &pairs() const { return m_pairs; }
    size_t size() const { return m_pairs.size(); }
    bool empty() const { return m_pairs.empty(); }

private:
    std::vector<Pair> m_pairs;
};
