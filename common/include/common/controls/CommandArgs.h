#pragma once

// The arguments of one command, each kept with its type. Every handler that receives the
// list reads it from the start, and reading an argument as the wrong type, or one that was
// not given, yields nothing instead of whatever happens to lie in memory.

#include <any>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace common {

class CommandArgs {
public:
    CommandArgs() = default;

    template <class... Args> static CommandArgs Of(Args&&... args)
    {
        CommandArgs list;
        list.m_values.reserve(sizeof...(Args));
        (list.m_values.emplace_back(std::decay_t<Args>(std::forward<Args>(args))), ...);
        return list;
    }

    size_t Count() const { return m_values.size(); }

    // The argument at `index` when it has exactly the type T, else null.
    template <class T> const T* Find(size_t index) const
    {
        return index < m_values.size() ? std::any_cast<T>(&m_values[index]) : nullptr;
    }

    // The argument at `index`, or `fallback` when it is missing or of another type.
    template <class T> T Get(size_t index, T fallback = T {}) const
    {
        const T* value = Find<T>(index);
        return value ? *value : fallback;
    }

private:
    std::vector<std::any> m_values;
};

} // namespace common
