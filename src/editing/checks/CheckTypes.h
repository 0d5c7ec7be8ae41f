#pragma once

#include <QString>

#include <array>
#include <initializer_list>

// The kinds of declared field checks.
enum TCustomCheckType {
    ctRequired,
    ctLength,
    ctDisabled,
    ctEnabled,
    ctOnlyNumerals,
    ctCodeEditFound,
    ctDesired,
    ctRequiredInBlock,
    ctReadOnly,
};
constexpr int kCustomCheckTypeCount = ctReadOnly + 1;

// A set of check kinds.
class TSetOfCustomCheckType
{
public:
    constexpr TSetOfCustomCheckType() = default;
    constexpr TSetOfCustomCheckType(std::initializer_list<TCustomCheckType> types)
    {
        for (TCustomCheckType type : types)
            Include(type);
    }

    constexpr void Include(TCustomCheckType type) { m_bits |= Bit(type); }
    constexpr void Exclude(TCustomCheckType type) { m_bits &= ~Bit(type); }
    constexpr bool Contains(TCustomCheckType type) const { return (m_bits & Bit(type)) != 0; }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    friend constexpr bool operator==(TSetOfCustomCheckType, TSetOfCustomCheckType) = default;

private:
    static constexpr unsigned Bit(TCustomCheckType type) { return 1u << unsigned(type); }
    unsigned m_bits = 0;
};

// The error text of each check kind. "%s" stands for the check's caption
// (for ctCodeEditFound the value, then the caption); "%d" of ctLength for the
// length asked for. Every check run begins by putting the default texts back,
// so a page that words a check its own way for one run sets its text after
// the run has begun.
class TErrorMessage
{
public:
    TErrorMessage() { SetDefaultMessages(); }

    // The default texts for every kind but ctReadOnly, whose text stays as it is.
    void SetDefaultMessages();
    QString GetMessage(TCustomCheckType type) const;
    void SetMessage(TCustomCheckType type, const QString& text);

private:
    std::array<QString, kCustomCheckTypeCount> FErrorMessage;
};

// The program's one set of texts (main thread only).
TErrorMessage& ErrorMessage();
