#pragma once

#include "OsError.h"

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

void OsResultAccessFailure(OsError const&) __attribute__((noreturn));

// A value or an OsError. Fallible operations return it, both where the
// original shape used an error out-parameter and where it threw typed errors.
template<class T>
class [[nodiscard]] OsResult {
public:
    using ValueType = T;

    OsResult(T const& value) : m_storage(std::in_place_index<0>, value) { }
    OsResult(T&& value) : m_storage(std::in_place_index<0>, std::move(value)) { }
    template<class U, std::enable_if_t<std::is_convertible_v<U&&, T> && !std::is_same_v<std::decay_t<U>, OsError>
                                           && !std::is_same_v<std::decay_t<U>, OsResult>, int> = 0>
    OsResult(U&& value) : m_storage(std::in_place_index<0>, T(std::forward<U>(value))) { }
    OsResult(OsError const& error) : m_storage(std::in_place_index<1>, error) { }
    OsResult(OsError&& error) : m_storage(std::in_place_index<1>, std::move(error)) { }

    bool hasValue() const { return m_storage.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { check(); return std::get<0>(m_storage); }
    T const& value() const& { check(); return std::get<0>(m_storage); }
    T&& value() && { check(); return std::get<0>(std::move(m_storage)); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }

    template<class U> T valueOr(U&& fallback) const& { return hasValue() ? std::get<0>(m_storage) : T(std::forward<U>(fallback)); }

    OsError const& error() const& { return std::get<1>(m_storage); }
    OsError&& error() && { return std::get<1>(std::move(m_storage)); }

private:
    void check() const { if (!hasValue()) OsResultAccessFailure(std::get<1>(m_storage)); }
    std::variant<T, OsError> m_storage;
};

template<>
class [[nodiscard]] OsResult<void> {
public:
    using ValueType = void;
    OsResult() = default;
    OsResult(OsError const& error) : m_error(error), m_failed(true) { }
    OsResult(OsError&& error) : m_error(std::move(error)), m_failed(true) { }

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }
    void value() const { if (m_failed) OsResultAccessFailure(m_error); }
    OsError const& error() const& { return m_error; }
    OsError&& error() && { return std::move(m_error); }

private:
    OsError m_error;
    bool m_failed { false };
};

using OsStatus = OsResult<void>;

// TRY(expr): evaluates an OsResult; on failure returns its error from the
// enclosing function (whose return type must be constructible from OsError),
// otherwise yields the value.
#define TRY(...) \
    ({ \
        auto&& _osTryResult = (__VA_ARGS__); \
        if (!_osTryResult.hasValue()) \
            return std::move(_osTryResult).error(); \
        std::move(_osTryResult).value(); \
    })
