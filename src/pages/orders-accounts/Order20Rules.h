#pragma once

#include <QString>

// The rules of the transfers between two sections of one depo account
// (orders 20, 20/1 and 20/2) over plain values: how the source side's
// identifier, account and section constrain each other, what the target side
// then needs, the characters of the codes and the completeness of the order.

// The source side, given whether the account and the identifier are filled.
struct TOrder20SourceChecks
{
    bool identifierDisabled = false;
    // The account of exactly 12 characters, the section of exactly 17 and required.
    bool accountExact = false;
    bool sectionRequired = false;
    bool sectionDisabled = false;
    bool accountDisabled = false;
};
// A side holding both (a stored or loaded order) disables neither: disabling
// would empty one unseen; the completeness check is left to report it.
TOrder20SourceChecks Order20SourceChecks(bool accountFilled, bool identifierFilled);

// The target side, given whether the account and the source section are filled.
struct TOrder20TargetChecks
{
    bool identifierDisabled = false;
    bool identifierRequired = false;
    // The target section of exactly 17 characters and required.
    bool sectionRequired = false;
    bool sectionDisabled = false;
};
TOrder20TargetChecks Order20TargetChecks(bool accountFilled, bool sourceSectionFilled);

inline const QString kOrder20AllowedChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");
bool Order20TextAllowed(const QString& text);
QString Order20AllowedCharsMessage(const QString& caption);

// Identifiers on both sides, or sections on both sides with the account.
bool Order20Incomplete(const QString& sourceId, const QString& targetId, const QString& sourceSection,
                       const QString& targetSection, const QString& account);
QString Order20IncompleteMessage();
QString Order20OneAccountMessage();
