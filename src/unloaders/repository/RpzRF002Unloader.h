#pragma once

#include "unloaders/repository/RpzDocumentUnloader.h"

// The questionnaire of a master agreement (root MA_REG_REQUEST): the body
// row of rpz_ma_reg_request, its two parties and its reporting persons
// (rpz_persons PARTY1, PARTY2 and REPORTER, the reporters in person_id order).
class TrpzRF002Unloader : public TrpzDocumentUnloader
{
public:
    explicit TrpzRF002Unloader(const TUnloaderRegistration& registration);

    // The header row and scanned copies, then the body row and the persons.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void UnloadBody() override;
    // A message without "ma_general" is refused; otherwise the body row and
    // the two parties' rows are inserted whatever sections the file lacks, and
    // one row per REPORTER. Loading twice into one document fails on the body
    // row's key.
    void LoadBody() override;

private:
    void UnloadParty(xmlNodePtr general, const QString& type, const QString& clientElement,
                     const QString& reporterElement);
    void LoadParty(xmlNodePtr general, const QString& type, const QString& clientElement,
                   const QString& reporterElement);
    int InsertPerson(const QString& type);
};
