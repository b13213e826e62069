#pragma once

// One field of a record: the getter Name(), the setter setName() and the value m_Name.
// It declares them in the access in force where it stands and changes none, so a record lists
// its fields in its public part and whatever follows keeps the access it had.
#define RECORD_FIELD(Type, Name, SetName)                                                                              \
    const Type &Name() const                                                                                           \
    {                                                                                                                  \
        return m_##Name;                                                                                               \
    }                                                                                                                  \
    void SetName(Type value)                                                                                           \
    {                                                                                                                  \
        m_##Name = std::move(value);                                                                                   \
    }                                                                                                                  \
    Type m_##Name {};
