#pragma once

#include "unloaders/registrar/FRCI_08_02Unloder.h"

#include <QString>

#include <libxml/tree.h>

// The request for information on an account in a unit fund register
// (REQUEST_FOR_STATEMENT) of the collective-investment format: either a
// statement (a balance on a date or the operations of a period) or, with the
// statement types "CONF" and "ORPR" (any letter case), the confirmation of one
// earlier instruction. The account holder and the end person are party blocks
// (name and identifiers only); the managers who sign the request carry their
// contacts in groups. Every person, account, security and transaction block is
// the family's, called with this document's block codes.
class TREESTR02vFRCI_08_02Unloder : public TFRCI_08_02Unloder
{
public:
    explicit TREESTR02vFRCI_08_02Unloder(const TUnloaderRegistration& registration);

protected:
    void LoadBody() override;
    void SaveBody() override;

    // A person row of the block code with its name and identifiers; a null
    // element does nothing.
    void LoadPartyBlock(xmlNodePtr party, const QString& blockCode, const QString& idCode);
    // The element in any case: the identifiers and the name of the first row
    // of the block code.
    void SavePartyBlock(xmlNodePtr parent, const QString& elementName, const QString& idCode, const QString& blockCode);

    void LoadStatementBlock(xmlNodePtr statement);
    void SaveStatementBlock(xmlNodePtr parent);

    // The confirmed instruction's numbers and dates and its transaction.
    void LoadConfirmation(xmlNodePtr confirmation);
    void LoadConfirmationDocLink(xmlNodePtr docLink);
    void SaveConfirmation(xmlNodePtr parent);
    void SaveConfirmationDocLink(xmlNodePtr parent);

    // One manager row with its contacts, each manager_contacts group under an
    // id of its own; its phones are stored before its e-mail addresses.
    void LoadManager(xmlNodePtr managers);
    // The manager row as managers with its groups of contacts, the phones of a
    // group before its e-mail addresses; no row, nothing.
    void SaveManager(xmlNodePtr parent, int personDtlId);
};
