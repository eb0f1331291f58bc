#pragma once
// Loads and stores of model values that the render thread reads while the main
// thread may change them: each value arrives whole (old or new, never torn).
#include <atomic>

template <typename T>
T LoadShared(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T>
void StoreShared(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
