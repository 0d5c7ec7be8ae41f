#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// A code table: the stored code of every value of an enumeration, indexed by
// the value. Codes are compared exactly (letter case counts, nothing is
// trimmed); reading a code goes to the first value that has it, so of two
// values sharing a code the earlier one reads back. The tables are constant
// data, made before the program starts and readable from any thread.
template <class E, std::size_t N>
struct TCodeTable
{
    std::array<const char*, N> codes;
    E fallback; // what a code that is in no entry reads as

    static constexpr std::size_t size() { return N; }

    // The code of the value.
    QString Code(E value) const { return QString::fromLatin1(codes[std::size_t(value)]); }
    // The first value whose code equals the text exactly; none when no entry has it.
    std::optional<E> Find(const QString& code) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (code == QLatin1String(codes[i]))
                return E(i);
        return std::nullopt;
    }
    // The first value whose code equals the text exactly, else the fallback.
    E Value(const QString& code) const { return Find(code).value_or(fallback); }
};

// A table of exactly as many codes as given, so that a code left out of a
// table is a compile error where the table's size is declared.
template <class E, class... C>
constexpr TCodeTable<E, sizeof...(C)> MakeCodeTable(E fallback, C... codes)
{
    return {{codes...}, fallback};
}
