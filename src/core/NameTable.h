#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <vector>

// An open-addressing hash table of 32-bit values (offsets or indexes into the owner's data).
// The owner compares: the table stores each value's hash beside it but no key, so building it
// makes no allocation per entry, and growing it never hashes a name again (a name may be a
// line of megabytes).
class NameTable
{
public:
    static constexpr std::uint32_t None = 0xffffffffu;

    // The first value stored under `hash` for which match(value) holds, or None.
    template <typename Match> std::uint32_t find(std::uint64_t hash, Match match) const;
    // Stores `value` (not None) under `hash`.
    void insert(std::uint64_t hash, std::uint32_t value);
    // Lets `change` rewrite each stored value in place (offsets moved by an edit); the hashes,
    // and so the places, stay.
    template <typename Change> void changeValues(Change change);
    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t value = None;
    };
    static std::uint32_t shortHash(std::uint64_t hash)
    {
        return std::uint32_t(hash ^ (hash >> 32));
    }
    void place(Slot slot);

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

template <typename Match>
inline std::uint32_t NameTable::find(std::uint64_t hash, Match match) const
{
    if (m_slots.empty())
        return None;
    const std::uint32_t h = shortHash(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.value == None)
            return None;
        if (slot.hash == h && match(slot.value))
            return slot.value;
    }
}

inline void NameTable::place(Slot slot)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (m_slots[i].value != None)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

inline void NameTable::insert(std::uint64_t hash, std::uint32_t value)
{
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(8, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.value != None)
                place(slot);
        }
    }
    place({shortHash(hash), value});
    ++m_count;
}

template <typename Change> inline void NameTable::changeValues(Change change)
{
    for (Slot& slot : m_slots) {
        if (slot.value != None)
            change(slot.value);
    }
}
