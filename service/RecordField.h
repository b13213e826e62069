#pragma once

// One field of a record: a private member with its getter Name() and setter setName().
#define KVR_RECORD_FIELD(Type, Name, SetName)                                                                          \
public:                                                                                                                \
    const Type &Name() const                                                                                           \
    {                                                                                                                  \
        return m_##Name;                                                                                               \
    }                                                                                                                  \
    void SetName(Type value)                                                                                           \
    {                                                                                                                  \
        m_##Name = std::move(value);                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##Name {};
