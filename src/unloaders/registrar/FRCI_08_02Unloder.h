#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

#include <QString>
#include <QVariant>

#include <libxml/tree.h>

#include <memory>

class TKVBQuery;

// The block codes of one person position: where its party identifiers, its
// legal-entity row with both addresses and its individual row with both
// addresses are stored. Load and unload use the same set for the same
// position, so a row's code alone tells which XML position it came from.
struct TFRCIPersonCodes
{
    QString PartyId;
    QString Juridical;
    QString JuridicalLegalAddress;
    QString JuridicalPostAddress;
    QString Individual;
    QString IndividualLegalAddress;
    QString IndividualPostAddress;
};

// The collective-investment registrar format: persons, accounts, identifiers
// and addresses are repeatable XML blocks, each occurrence one row of a detail
// table of the transit document, tagged with the five-character code of its
// position in the document (block_type_code). The document classes call the
// block routines below with the element and the codes of each position; the
// routines keep no state between calls.
//
// Every statement binds its values. A text longer than its column is refused
// with the length message before anything is written; the routines that the
// format lets cut (NodeTextOrNull, the addresses) cut instead.
class TFRCI_08_02Unloder : public TCustomReestrDocUnloader
{
public:
    explicit TFRCI_08_02Unloder(const TUnloaderRegistration& registration);
    ~TFRCI_08_02Unloder() override;

    // The value of an optional element: a null value for no element, else its
    // text cut to the first maxLength characters when maxLength is 1 or more.
    // An element with empty text gives an empty text, not a null value.
    static QVariant NodeTextOrNull(const xmlNode* node, int maxLength);

    // The body row of the source transit version and every detail row of the
    // format that hangs off it (persons with their chains of higher persons,
    // identifiers, addresses, accounts, contacts, contract bases and the
    // persons' documents), each under a new id of its counter, with every
    // reference re-pointed to the copies. The body table is the document
    // class's own (FTableName).
    void CopyBody(int sourceId, int destinationId) override;

protected:
    // --- the document-level blocks ---
    // version, document_code (the transit document's code) and header
    // (doc_num, doc_date/date) below the root: the first thing of a file.
    void SaveHeaderBlock();
    // document_code below the root into the transit document's code; a file
    // without it leaves the stored code as it is; a code wider than 50 is refused.
    void LoadDocumentCode();
    // The transaction with its contract bases, security (codes under the
    // security code), quantity, encumbrance (accounts under the encumbrance
    // account code), pledgee accounts, amounts, contragent (the code set) and
    // the nominee holders' accounts. The reader's element may be null.
    void LoadTransactionBlock(xmlNodePtr transaction, const QString& securityCode, const TFRCIPersonCodes& contragentCodes,
                              const QString& pledgeeAccountCode, const QString& encumbranceAccountCode);
    void SaveTransactionBlock(xmlNodePtr parent, const QString& securityCode, const TFRCIPersonCodes& contragentCodes,
                              const QString& pledgeeAccountCode, const QString& encumbranceAccountCode);
    // One contract basis (based_info) as a pg_based_info row.
    void LoadBasedInfoBlock(xmlNodePtr basedInfo);
    // One based_info per pg_based_info row of the transit document.
    void SaveBasedInfoBlocks(xmlNodePtr parent);
    // The security into the body row, its proprietary codes into pg_id under
    // the security code with the transit document as reference.
    void LoadSecurityBlock(xmlNodePtr security, const QString& securityCode);
    void SaveSecurityBlock(xmlNodePtr parent, const QString& securityCode);
    // The authorised person (the code set) with its manager row (the manager
    // code), which is stored also for an element without a manager.
    void LoadAuthorisedPersonBlock(xmlNodePtr authorisedPerson, const TFRCIPersonCodes& codes, const QString& managerCode);
    // autorised_person only when the body row has an authorised person type.
    void SaveAuthorisedPersonBlock(xmlNodePtr parent, const TFRCIPersonCodes& codes, const QString& managerCode);

    // --- load: a null element does nothing ---
    // One pg_id row of the identifier (party_id or a security code); refId is
    // the person row's id (or the transit document's for a security).
    void LoadPartyId(xmlNodePtr partyId, const QString& blockCode, int refId);
    // Every direct child of the parent with the name as a party identifier.
    void LoadPartyIds(xmlNodePtr parent, const QString& name, const QString& blockCode, int refId);
    void LoadIssuerBlock(xmlNodePtr issuer, const QString& blockCode);
    void LoadAccountBlock(xmlNodePtr account, const QString& blockCode);
    void LoadAddressBlock(xmlNodePtr address, const QString& blockCode, int personDtlId);
    // A licence or registration document of the person row.
    // The element names of a document's type, number, date and issuing body.
    struct TRciDocTags
    {
        QString TypePath;
        QString Number;
        QString Date;
        QString Org;
    };
    // Stores a person's document of the format (person type "RCI") from its
    // mandatory elements, refusing a text wider than its column; gives its id.
    int InsertRciDocument(xmlNodePtr doc, int personDtlId, const TRciDocTags& tags);
    // The person's documents of the format, in the order they were stored.
    std::unique_ptr<TKVBQuery> RciDocuments(int personDtlId) const;
    void LoadRegistrationDoc(xmlNodePtr doc, int personDtlId);
    // The legal entity, else the individual, of the element, then its party
    // identifiers (under -1 when it has neither).
    void LoadPersonBlock(xmlNodePtr person, const TFRCIPersonCodes& codes);
    // The agent and the sales point rows (both, whenever the element exists)
    // with their names and identifiers.
    void LoadAgentPointBlock(xmlNodePtr agentPoint, const QString& agentCode, const QString& agentIdCode,
                             const QString& pointCode, const QString& pointIdCode);
    // The person rows with their documents and addresses; the new
    // person_dtl_id, -1 for a null element.
    int LoadJuridicalBlock(xmlNodePtr juridical, const QString& entityCode, const QString& legalAddressCode,
                           const QString& postAddressCode);
    int LoadIndividualBlock(xmlNodePtr individual, const QString& individualCode, const QString& legalAddressCode,
                            const QString& postAddressCode);
    // An identity document of the person row.
    void LoadIndividualDoc(xmlNodePtr doc, int personDtlId);
    // A new person row of the block code; its person_dtl_id.
    int InsertPerson(const QString& blockCode);

    // --- unload ---
    void SaveIssuerBlocks(const QString& blockCode);
    void SavePartyIds(xmlNodePtr parent, const QString& elementName, int refId, const QString& blockCode);
    void SaveAccountBlocks(xmlNodePtr parent, const QString& elementName, const QString& blockCode);
    void SaveRegistrationDocs(xmlNodePtr parent, const QString& elementName, int personDtlId);
    void SaveAddressBlock(xmlNodePtr parent, const QString& elementName, int personDtlId, const QString& blockCode);
    // The element in any case: the identifiers of the first person row, the
    // legal entity, the individual.
    void SavePersonBlock(xmlNodePtr parent, const QString& elementName, const TFRCIPersonCodes& codes);
    // agent_point_name below the root: the first agent row and the first point row.
    void SaveAgentPointBlock(const QString& agentCode, const QString& agentIdCode, const QString& pointIdCode,
                             const QString& pointCode);
    // The first row of the code as the element; no row, no element.
    void SaveJuridicalBlock(xmlNodePtr parent, const QString& elementName, const QString& postAddressCode,
                            const QString& legalAddressCode, const QString& entityCode);
    void SaveIndividualBlock(xmlNodePtr parent, const QString& elementName, const QString& postAddressCode,
                             const QString& legalAddressCode, const QString& individualCode);
    void SaveIndividualDocs(xmlNodePtr parent, const QString& elementName, int personDtlId);
    // The person rows of the block code, in the order they were stored.
    std::unique_ptr<TKVBQuery> PersonRows(const QString& blockCode) const;
    // id with the code of the row, then the kind of the identifier: its type,
    // else its organization, else its scheme; no kind for an empty code.
    void SaveIdentifier(xmlNodePtr element, const TDataSet& row);
};
