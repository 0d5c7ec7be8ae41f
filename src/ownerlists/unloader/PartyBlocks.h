#pragma once

#include "ownerlists/unloader/XMLBlock.h"

#include <QString>

#include <vector>

class TOwnerListRows;

// The blocks of a party (the account holder "O1" of an owner list, a
// shareholder "O2"): its identification, address and documents.

// The rows of a person's registration documents or extra codes: for a
// shareholder of the owner list being written the rows its datasets show for
// the current shareholder, else the table's rows of the person.
std::vector<TRowValues> PersonDocuments(const QString& personKind, int owner);
std::vector<TRowValues> PersonCodes(const QString& personKind, int owner);

// The identification block "id", "issuer", "scheme_name".
class TIdBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& row, const QString& idField, const QString& schemeField,
                  const QString& issuerField) const;
};

// "address": "partad" (country, index, address), then "plain".
class TAddressBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& row, const QString& country, const QString& plain, const QString& address,
                  const QString& index) const;
    // The partad's children cut 2, 20 and 254, "plain" at most 254.
    void Load(const xmlNode* node, TOwnerListRow& row, const QString& plain, const QString& address,
              const QString& index, const QString& country) const;
};

// A registration document "entity_reg_dtls"; every document of the person is
// one.
class TEntityRegDtls : public TXMLBlock
{
public:
    TEntityRegDtls(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version,
                   const QString& elementName = QStringLiteral("entity_reg_dtls"));
    const QString& ElementName() const { return FElementName; }
    virtual bool AcceptsDocument(const TRowValues& document) const;
    // One element per accepted document of the person.
    QString Write(const QString& personKind, int owner) const;
    // One registration-document row per element of the block's name from the
    // first one on while the siblings bear it.
    void Load(xmlNode* first, int owner, const QString& personKind, TOwnerListRows& rows) const;

private:
    QString FElementName;
};

// "individual_reg_dtls": an individual's documents of the dictionary "LEGL".
class TIndividualRegDtls : public TEntityRegDtls
{
public:
    TIndividualRegDtls(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    bool AcceptsDocument(const TRowValues& document) const override;
};

// "individual_document": an individual's documents of the dictionary "INDV".
class TIndividualDocumentBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const QString& personKind, int owner) const;
    // One registration-document row.
    void Load(const xmlNode* node, int owner, const QString& personKind, TOwnerListRows& rows) const;
};

// True when the document type is a code of the PARTAD dictionary ("INDV",
// "LEGL"); an empty type belongs to none.
bool DocumentOfDictionary(const QString& dictionary, const QString& docType);

// The party block: the first "id", the extra codes as further "id"s, "name",
// "ogrn", "address", "individual_or_entity" and the documents; the identity
// part alone (kind and documents) when switched so.
class TPartyDtlsBlock : public TXMLBlock
{
public:
    TPartyDtlsBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    ~TPartyDtlsBlock() override;
    void SetIdentityOnly(bool on) { FIdentityOnly = on; }

    QString Write(const TRowValues& row, const QString& codeField, const QString& ogrnField, const QString& nameField,
                  int owner, const QString& personKind, const QString& schemeField, const QString& issuerField) const;
    // Into the owner's row: the first "id" to the code columns, "name" cut
    // 350, "ogrn" cut 13, the address, the kind, "individual_type" cut 4;
    // further "id"s as new extra-code rows, the documents as new document rows.
    void Load(const xmlNode* node, int owner, const QString& ogrnColumn, const QString& nameColumn,
              const QString& personKind, const QString& schemeColumn, const QString& issuerColumn,
              const QString& codeColumn, TOwnerListRow& row, TOwnerListRows& rows) const;
    // As Load, into the current row of the main dataset and new rows of the
    // owner list's datasets (extra codes, documents).
    void Read(const xmlNode* node, int owner, const QString& ogrnField, const QString& nameField,
              const QString& personKind, const QString& schemeField, const QString& issuerField,
              const QString& codeField, TDataSet& mainDataSet, TDBOrder62& order) const;

private:
    bool FIdentityOnly = false;
    TIdBlock FId;
    TAddressBlock FAddress;
    TIndividualDocumentBlock FIndividualDocument;
    TEntityRegDtls FEntityRegDtls;
    TIndividualRegDtls FIndividualRegDtls;
};
