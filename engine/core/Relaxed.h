#pragma once
// A value that one thread writes while others read it, each access one relaxed
// atomic load or store: no order with other values, but never a torn or racing
// access. It reads and assigns like the plain value; += is a load and a store
// (meant for a value with one writer at a time).
#include <atomic>

template <typename T>
class Relaxed {
public:
    constexpr Relaxed(T value = T()) noexcept : m_value(value) {}
    Relaxed(const Relaxed& other) noexcept : m_value(other.Load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept {
        Store(other.Load());
        return *this;
    }
    Relaxed& operator=(T value) noexcept {
        Store(value);
        return *this;
    }
    operator T() const noexcept { return Load(); }
    // For a pointer: the member of what it points to.
    T operator->() const noexcept { return Load(); }

    T Load() const noexcept { return m_value.load(std::memory_order_relaxed); }
    void Store(T value) noexcept { m_value.store(value, std::memory_order_relaxed); }

    template <typename U>
    Relaxed& operator+=(U d) noexcept {
        Store(T(Load() + d));
        return *this;
    }

private:
    std::atomic<T> m_value;
    static_assert(std::atomic<T>::is_always_lock_free, "a relaxed value is a plain word underneath");
};
