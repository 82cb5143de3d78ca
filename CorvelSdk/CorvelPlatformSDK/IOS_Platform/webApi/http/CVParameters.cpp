/*
 * Keeps the pairs in one vector that is searched from the front, so the pairs come out in
 * insertion order.
 */
#include "webApi/http/CVParameters.h"

#include <algorithm>

CVParameters::CVParameters(std::initializer_list<Pair> pairs)
{
    // Going through set() keeps keys unique: {a,1}, {b,2}, {a,3} ends as a=3, b=2.
    for (const Pair &pair : pairs)
        set(pair.first, pair.second);
}

void CVParameters::set(const std::string &key, const std::string &value)
{
    for (Pair &pair : m_pairs) {
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    }
    m_pairs.emplace_back(key, value);
}

bool CVParameters::has(const std::string &key) const
{
    return get(key) != nullptr;
}

// The pointer leads into the vector, so adding or removing a key can invalidate it.
const std::string *CVParameters::get(const std::string &key) const
{
    for (const Pair &pair : m_pairs) {
        if (pair.first == key)
            return &pair.second;
    }
    return nullptr;
}

void CVParameters::remove(const std::string &key)
{
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), [&](const Pair &pair) { return pair.first == key; }),
                  m_pairs.end());
}
