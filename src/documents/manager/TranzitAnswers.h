#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The codes of a credit-deal answer: to whom it goes and through which depository.
struct TRepoAcceptInfo
{
    QString RecipientCode;
    QString DepositaryCode;
};

// Decides whether the credit-deal transit version (its tranzit_doc_id) is
// accepted, filling in the codes of the answer; True: accept.
using TRepoAcceptInfoFunction = std::function<bool(int TranzitDocId, TRepoAcceptInfo& Info)>;

// The descriptor of a depository order sent to the participant through the transit channel.
inline constexpr int kDepositoryOrderTranzitDesc = 303;

// The own depositors to whom a registrar's document may be forwarded: the
// control variable SYS/RECIPIENTS_CODES split at ";" and trimmed, empty
// pieces left out. A missing variable is created with its default, which is
// then its value.
QStringList AdviceRecipientCodes();
