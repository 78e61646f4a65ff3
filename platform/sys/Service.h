// Program-wide services that tests replace.
// Production code asks `ServiceSlot<T>::current()` (each service wraps this in
// its own `current()`); a test installs a replacement for a scope with
// `ScopedService<T>`. Without a replacement the service's `standard()`
// implementation answers.
#pragma once

#include <utility>

namespace zv::sys {

template <class T>
class ServiceSlot {
public:
    static T& current() { return installed() ? *installed() : T::standard(); }
    // Installs `service` (nullptr: the standard one again); returns the one it replaces.
    static T* exchange(T* service) { return std::exchange(installed(), service); }

private:
    static T*& installed()
    {
        static T* service = nullptr;
        return service;
    }
};

// Installs a replacement for its lifetime and restores the previous one after.
template <class T>
class ScopedService {
public:
    explicit ScopedService(T& replacement) : previous_(ServiceSlot<T>::exchange(&replacement)) {}
    ~ScopedService() { ServiceSlot<T>::exchange(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* previous_;
};

} // namespace zv::sys
