#pragma once

#include <QtGlobal>

namespace platform {

// A function of a system library that the program declares itself and binds by name at its
// first call. The binding record starts empty, is filled by the first call and reused by
// every later one; a library or entry that cannot be found throws forms::Error.
class DeclaredFunction {
public:
    DeclaredFunction(const char* library, const char* entry) : m_library(library), m_entry(entry) {}

    template <class Fn> Fn bind()
    {
        if (!m_address)
            m_address = lookUp(m_library, m_entry);
        return reinterpret_cast<Fn>(m_address);
    }
    bool isBound() const { return m_address != nullptr; }

    // How many look-ups this process has made.
    static int lookUps();

private:
    static void (*lookUp(const char* library, const char* entry))();

    const char* m_library;
    const char* m_entry;
    void (*m_address)() = nullptr;
};

} // namespace platform
