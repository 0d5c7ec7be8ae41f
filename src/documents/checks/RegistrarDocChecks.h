#pragma once

#include "documents/checks/RegistrarDocRegDocs.h"

#include <QString>

#include <memory>

class TRegistrarDocErrors;
class TXMLDocHelper;

// The check that a received registrar document concerns the participant who
// sent it, or the own organisation: the person data of the document (name,
// OGRN, registration documents, personal account) compared with what the
// directory of transit participants holds for the participant. It runs on any
// thread, on that thread's connection.
class TRegistrarXmlDocChecker
{
public:
    // Reads the person data of the caller's document, which must outlive the checker.
    // The person is the account holder of an INSTRUCTION_TO_DELIVER or a
    // REQUEST_FOR_STATEMENT, or whenever CheckSender is false; otherwise it is the
    // registrar (its party_dtls), without a personal account. Missing elements read
    // as empty values.
    TRegistrarXmlDocChecker(TXMLDocHelper& ARegistrarDoc, const QString& APersonCode, bool CheckSender,
                            const QString& ACheckingTypeName, bool ACheckOwnOrg);

    // The one result of checking the person data against the participant's settings.
    std::unique_ptr<TRegistrarDocErrors> CheckContragentRequisitions();

    const QString& NameFromXml() const { return FNameFromXml; }
    const QString& OgrnFromXml() const { return FOgrnFromXml; }
    const QString& FacialAccount() const { return FFacialAccount; }
    const TRegDocs& RegDocsFromXml() const { return FRegDocsFromXml; }

private:
    void ReadPerson(const QString& regDocsPath, const QString& personPath, const QString& accountPath);

    TXMLDocHelper& FXmlDoc;
    TRegDocs FRegDocsFromXml;
    QString FOgrnFromXml;
    QString FNameFromXml;
    QString FFacialAccount;
    QString FPersonCode;
    QString FCheckingTypeName;
    bool FCheckOwnOrg = false;
};
