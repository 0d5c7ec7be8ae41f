#pragma once

#include "documents/checks/RegistrarDocRegDocs.h"

#include <QString>
#include <QStringList>

#include <memory>

class TRegistrarDocErrors;

// How the name of a person is compared with the directory's sample.
enum TNameCheckingType { nctExactly, nctCaseInsensitive, nctSubstring, nctNoChecking };

// What the directory of transit participants (tranzit_contragents, person_reg_docs,
// tranzit_contragent_accounts) holds for checking the person data of one
// participant, and the check of that data.
class TPersonCheckSettings
{
public:
    // Loads the participant's settings on the calling thread's connection. A stored
    // check_type_name or check_type_doc that names no way of checking raises.
    TPersonCheckSettings(const QString& APersonCode, const QString& ACheckingFlagName, bool ACheckOwnOrg);

    // True when the directory holds something to compare: a name to check, an
    // OGRN, documents to check or a personal account.
    bool HasCheckSettings() const;
    // The one result of comparing the person data read from a document with the
    // settings, as a result of the recipient's rules: a warning when there is
    // nothing to compare, no error when all agrees, else a warning that the
    // document is not the own organisation's or an error that the sender is not
    // a registered person.
    std::unique_ptr<TRegistrarDocErrors> CheckPersonRequisitions(const QString& AName, const QString& AnOGRN,
                                                                 const QString& AFacialAccount, TRegDocs& ARegDocs);

    bool CheckSettingsFound() const { return FCheckSettingsFound; }
    TNameCheckingType NameCheckingType() const { return FNameCheckingType; }
    TRegDocsCheckingType RegDocsCheckingType() const { return FRegDocsCheckingType; }
    const TRegDocs& RegDocs() const { return FRegDocs; }
    const QStringList& FacialAccounts() const { return FFacialAccounts; }

private:
    void Load();
    bool NamePasses(const QString& AName) const;
    bool PersonPasses(const QString& AName, const QString& AnOGRN, const QString& AFacialAccount, TRegDocs& ARegDocs);

    TNameCheckingType FNameCheckingType = nctNoChecking;
    QString FNameCheckingSample;
    QString FOGRN;
    TRegDocsCheckingType FRegDocsCheckingType = dctNoChecking;
    TRegDocs FRegDocs;
    QStringList FFacialAccounts;
    QString FPersonCode;
    bool FCheckSettingsFound = false;
    int FTranzitContragentId = 0;
    QString FCheckingFlagName;
    bool FCheckOwnOrg = false;
};
