#pragma once

#include "ownerlists/formatcheck/Order62FormatCodes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TCheckCollection;
class TDataSet;
class TFrameBaseTypeF;

// The field rules of a corporate action's owner-list format: its advice
// document gives, per field and per kind of person, whether the field is
// required, required within its block, desired, optional or not used. They
// become one check collection per kind, which the editor frames of a
// shareholder take as their own checks, and they tell which fields are not
// used, so that copies and saves leave those empty. Main thread.
class TXMLOrder62FormatCheck
{
public:
    TXMLOrder62FormatCheck();
    ~TXMLOrder62FormatCheck();
    TXMLOrder62FormatCheck(const TXMLOrder62FormatCheck&) = delete;
    TXMLOrder62FormatCheck& operator=(const TXMLOrder62FormatCheck&) = delete;

    // The kind of a row from its entity code ("LEGL"/"INDV") and tax code.
    static TPersonType GetPersonType(const QString& individualOrEntity, const QString& taxStatusCode);

    // The advice document the rules were last read for; -1 before the first.
    int AdviceDocId() const { return FAdviceDocId; }
    // Empties every kind's checks.
    void Clear();
    // Reads the rules of the advice document, unless they are those of it
    // already. A format code other than the five is taken as optional and
    // logged (an empty code silently). A document without rules leaves every kind without checks.
    void InitializeOrder62Format(int adviceDocId);
    // The checks of a ruled kind; ptUnknown raises "Формат неопределенного
    // типа лица неопределен.".
    TCheckCollection& Checks(TPersonType kind);

    // Gives the shareholder's frames the checks of his kind: the individual's
    // or the legal entity's questionnaire is shown by the entity code (the
    // other one loses its checks), and the common questionnaire, the two
    // bank frames, the account and the issuer's frame take the kind's checks.
    // A person of no known kind leaves every frame without checks. The
    // edits are marked when asked. Missing frames are passed over; the
    // payment kind and the nominee's payment do not change the result.
    void ApplyChecksToFrames(const QString& individualOrEntity, const QString& taxStatusCode, const QString& payType,
                             bool paymentFromNominee, TFrameBaseTypeF* frameFiz, TFrameBaseTypeF* frameUr,
                             TFrameBaseTypeF* frameAnketa, TFrameBaseTypeF* frameBankRR, TFrameBaseTypeF* frameBank,
                             TFrameBaseTypeF* frameAccount, TFrameBaseTypeF* frameDornel, bool mustMarkEdit);

    // The fields not used for the kind of the shareholder's current row
    // (individual_or_entity, tax_status_code); none for an unknown kind.
    void GetDisabledFieldListShareholder(const TDataSet& tblShareholder, QStringList& disabledFieldList);
    // The same for an owner of the directory of owners (person_type, tax_category).
    void GetDisabledFieldListOwnerList(const TDataSet& tblOwnerList, QStringList& disabledFieldList);
    // add_info is not used for the shareholder.
    bool GetDisabledAddInfo(const TDataSet& tblShareholder);

private:
    void DisabledFields(TPersonType kind, QStringList& disabledFieldList);

    int FAdviceDocId = -1;
    std::unique_ptr<TCheckCollection> FChecks[kPersonTypeCount];
};
