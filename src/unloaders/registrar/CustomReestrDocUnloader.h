#pragma once

#include "unloaders/CustomDocUnloader.h"

#include <QString>

#include <libxml/tree.h>

class QDateTime;
class TDataSet;

// The base of the registrar exchange formats: one transit document (or, for
// the kinds that set FKeyByDocId, one document) as one body row of FTableName
// with its persons, registration documents, based-on documents, owners and
// block types, and one XML file. It fixes the order of the steps of a load, an
// unload and a copy, writes the common header and knows the blocks every
// registrar document shares; each kind and version decides which blocks its
// file holds and where (SaveBody, LoadBody).
//
// Every statement binds its values; the condition clause FWhere is built from
// integers only. A text longer than its column is refused with the length
// message before anything is written, so a load never cuts a value silently;
// the caller runs a load or a copy inside its transaction.
class TCustomReestrDocUnloader : public TCustomDocUnloader
{
public:
    explicit TCustomReestrDocUnloader(const TUnloaderRegistration& registration);
    ~TCustomReestrDocUnloader() override;

    // The header and the kind's blocks below a blank root of FDocType; empty
    // elements are removed before the file is written (replacing one that
    // exists). A failing step writes no file. forPrint changes nothing.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // Inserts the empty body row and reads the kind's blocks into it and its
    // detail rows.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override;
    // The body row, the persons with their registration documents and the
    // based-on documents of the source transit version, under new ids, for the
    // destination (which has no body yet).
    void CopyBody(int sourceId, int destinationId) override;

    bool KeyByDocId() const { return FKeyByDocId; }
    const QString& DefaultIdIssuer() const { return FDefaultIdIssuer; }
    const QString& RegDocTypeTag() const { return FRegDocTypeTag; }

protected:
    // Inserts the empty body row and parses the file into FXMLDoc.
    virtual void BeginLoad(const QString& fileName);
    // Reads the body from FXMLDoc; nothing in the base.
    virtual void LoadBody();
    // Writes the body from FBodyQuery into FXMLDoc; the base writes the header.
    virtual void SaveBody();
    virtual void LoadIssuer(xmlNodePtr issuer);
    // A new person row of the type (the key id's) and its registration documents.
    virtual void LoadPersonDetails(xmlNodePtr parent, const QString& personType, const QString& holderName);
    virtual void LoadTransaction(xmlNodePtr parent, const QString& counterpartyType);
    virtual void LoadBlockType(xmlNodePtr transaction);
    // Further children of the header after doc_num and doc_date; none in the base.
    virtual void SaveHeaderExtra(xmlNodePtr header);
    virtual void SaveIssuer();
    // The block types of the current row of the query below the transaction.
    virtual void SaveBlockTypes(xmlNodePtr transaction, TDataSet& blockTypes);

    // The second edition's issuer block (columns fcsm_code, ogrn_code,
    // issuer_name, pif_reg_num, pif_name), which the versions from FCDR_13_01
    // on write and read in place of SaveIssuer / LoadIssuer; defined with those
    // versions (ReestrDeliveryUnloadersV2.cpp). The writer puts the issuer with
    // its FCSM and OGRN ids and, when the fund has both its number and name,
    // the fund as a second issuer right after the header. The reader looks at
    // every issuer child of the root: the first id's scheme (any letter case)
    // says whether it is the issuer (FCSM, OGRN) or the fund (TMRL); every id
    // of the issuer is read, so a file written by SaveIssuerV2 keeps both codes.
    void SaveIssuerV2();
    void LoadIssuerV2();

    // --- field loaders: the first element NodeByName finds below the parent
    // (nothing when there is none) into a column of the table (the body table
    // by default) of the rows the condition selects (FWhere by default) ---
    void LoadStrField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName, int maxLength,
                      const QString& where = QString(), const QString& tableName = QString());
    void LoadNumField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                      const QString& where = QString(), const QString& tableName = QString());
    void LoadNumTextField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                          const QString& where = QString(), const QString& tableName = QString());
    void LoadDateField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                       const QString& where = QString(), const QString& tableName = QString());
    // A text in hand into the column.
    void LoadTextValue(const QString& text, const QString& fieldName, const QString& where = QString(),
                       const QString& tableName = QString());

    // The element with the date "yyyy-mm-dd" (in a child "date" with wrap); a
    // null date writes nothing.
    xmlNodePtr WriteDateNode(xmlNodePtr parent, const QString& nodeName, bool wrap, const QDateTime& date);
    // The element with the column's text, or the default when the query has no
    // such column or its text is empty.
    xmlNodePtr SaveFieldOrDefault(xmlNodePtr parent, const QString& nodeName, const QString& defaultText,
                                  const QString& fieldName, const TDataSet& query);
    // The element at the path ("a/b/c") below the parent with the text; the
    // containers on the way are reused when they exist.
    xmlNodePtr AppendPath(xmlNodePtr parent, const QString& path, const QString& text);
    void ReleaseXMLDoc();

    // --- block writers ---
    void SaveRegistrarHeader();
    void SavePersonDetails(xmlNodePtr parent, const QString& personType, const QString& holderName);
    void SavePersonEntityDocs(xmlNodePtr holder, const QString& personType);
    void SavePersonIndividualDoc(xmlNodePtr holder, const QString& personType);
    void SaveTransaction(xmlNodePtr parent, const QString& counterpartyType);
    void SaveSecurity(xmlNodePtr parent, const TDataSet& query);
    void SaveQuantity(xmlNodePtr parent);
    void SaveSettlementAmount(xmlNodePtr parent, const TDataSet& query);
    void SaveBasedInfo(xmlNodePtr parent);
    void SaveOwners(xmlNodePtr parent);
    void SaveDocLinkFields(xmlNodePtr element, const QString& outNumField, const QString& inNumField,
                           const QString& outDateField, const QString& inDateField);
    void SaveConfirmationInfo(xmlNodePtr parent);
    void SaveStatement(xmlNodePtr parent);
    // statement_type with rep_form; the rep_form text.
    QString SaveStatementType(xmlNodePtr parent);
    void SaveAddInfo(xmlNodePtr parent);
    xmlNodePtr SavePledgeeAccount(xmlNodePtr parent, const TDataSet& blockType);
    void SavePledgee(xmlNodePtr parent, const TDataSet& blockType);
    void SaveAddress(xmlNodePtr parent, const TDataSet& row, const QString& indexField);
    void SaveIdentDocument(xmlNodePtr parent, const TDataSet& identDoc);
    void SaveIdentRegDetails(xmlNodePtr parent, const TDataSet& identDoc);

    // --- block readers ---
    void LoadSecurity(xmlNodePtr security);
    void LoadSettlementAmount(xmlNodePtr parent);
    void LoadBasedInfo(xmlNodePtr parent);
    void LoadOwners(xmlNodePtr parent);
    void LoadDocLink(xmlNodePtr element, const QString& outNumField, const QString& inNumField,
                     const QString& outDateField, const QString& inDateField, int outNumLength, int inNumLength);
    void LoadConfirmationInfo(xmlNodePtr parent);
    void LoadStatementInfo(xmlNodePtr statement);
    void LoadAddInfo(xmlNodePtr parent);

    // The id the detail rows are keyed by: FDocId with FKeyByDocId, else FTranzitDocId.
    int KeyId() const;
    // The first element at the path below the parent (NodeByName); nullptr when none.
    xmlNodePtr Node(xmlNodePtr parent, const QString& path) const;
    // The text of the element at the path; empty when none.
    QString Text(xmlNodePtr parent, const QString& path) const;
    // The text of a required element; a missing one stops the load with
    // "Не найден элемент XML <path>".
    QString MustText(xmlNodePtr parent, const QString& path) const;

    bool FKeyByDocId = false;
    QString FWhere;
    TDataSet* FBodyQuery = nullptr; // the body row while SaveBody runs
    QString FDefaultIdIssuer;
    QString FRegDocTypeTag;
};
