#pragma once
// Sets (or removes) an environment variable for the life of the object and restores what was there before, so
// that a test failing half-way leaves the environment of the tests after it as it found it.
#include <QByteArray>

#include <optional>

namespace kv::test {

class ScopedEnvironmentVariable
{
public:
    // `value` empty (std::nullopt) removes the variable.
    ScopedEnvironmentVariable(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironmentVariable()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

} // namespace kv::test
