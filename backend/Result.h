#pragma once

#include <optional>
#include <utility>
#include <variant>

namespace lf {

// Either a value or an error, for the few operations that fail instead of
// answering their error inside the data.
template<typename T, typename E>
class Result
{
public:
    // An empty failure; needed by code that default-constructs results.
    Result() : m_v(std::in_place_index<1>) {}
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(m_v); }
    T &value() { return std::get<0>(m_v); }
    const E &error() const { return std::get<1>(m_v); }

private:
    template<std::size_t I, typename V>
    Result(std::in_place_index_t<I> i, V &&v) : m_v(i, std::forward<V>(v)) {}
    std::variant<T, E> m_v;
};

} // namespace lf
