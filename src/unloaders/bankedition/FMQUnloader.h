#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

#include <QString>
#include <QVariant>

#include <functional>

#include <libxml/tree.h>

class TDataSet;

// The base of the bank depository's orders: a transit document whose body is
// one row of its body table (keyed by tranzit_doc_id) pointing to rows of the
// block tables (identifiers, accounts, parties, their registrations and
// identity documents, trade information, document links, bases) by their
// identity key pk. Reading a file or copying a body always makes new block
// rows for the document; a block missing from a read file is stored as -1,
// and a link of -1 or NULL writes no element.
//
// Every value is bound: texts longer than their column are refused with the
// length message naming the element, numbers are read as decimals and refused
// with a text naming the element when they are none, dates are read as
// "yyyy-mm-dd" or as the date-time form the writer uses. The key of a new block
// row is the one its own insert returns, so two workstations loading at once
// never link each other's rows. The caller runs a load or a copy inside its
// transaction; nothing here commits.
class TFMQUnloader : public TCustomReestrDocUnloader
{
public:
    explicit TFMQUnloader(const TUnloaderRegistration& registration);
    ~TFMQUnloader() override;

    // The source's body and blocks for the target transit document (new block
    // rows), and the depository code. The body goes through an exchange file
    // in the program's temporary folder (the first free "~~tmp<N>.xml"), which
    // is deleted whatever happens.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    // Parses the file (a file that does not parse stops the load), then inserts
    // the empty body row.
    void BeginLoad(const QString& fileName) override;
    // The version element and the header.
    void SaveBody() override;

    // --- block readers: the new row's key, -1 for no element ---
    int LoadId(xmlNodePtr element);
    int LoadAccountDtls(xmlNodePtr element);
    // A party keeps the registration of a legal entity or, without one, the
    // identity document; every id below it is linked in depo_party_dtls_id.
    int LoadPartyDtls(xmlNodePtr element);
    int LoadEntityRegDtls(xmlNodePtr element);
    int LoadIndividualDocument(xmlNodePtr element);
    int LoadTradeInfo(xmlNodePtr element);
    int LoadPartyIdName(xmlNodePtr element);
    int LoadDocLinkBlock(xmlNodePtr element);
    int LoadBasedInfo(xmlNodePtr element);
    // --- readers of the body row's columns; nothing for no element ---
    void LoadSecurity(xmlNodePtr security);
    void LoadQuantity(xmlNodePtr quantity);
    void LoadInitiatingParty(xmlNodePtr initiatingParty);

    // --- block writers: fill the element from the current row ---
    void SaveId(xmlNodePtr element, const TDataSet& row);
    void SaveAccountDtls(xmlNodePtr element, const TDataSet& row);
    void SavePartyDtls(xmlNodePtr element, const TDataSet& row);
    void SaveEntityRegDtls(xmlNodePtr element, const TDataSet& row);
    void SaveIndividualDocument(xmlNodePtr element, const TDataSet& row);
    void SaveTradeInfo(xmlNodePtr element, const TDataSet& row);
    void SavePartyIdName(xmlNodePtr element, const TDataSet& row);
    void SaveDocLink(xmlNodePtr element, const TDataSet& row);
    void SaveBasedInfo(xmlNodePtr element, const TDataSet& row);
    void SaveSecurity(xmlNodePtr element, const TDataSet& row);
    void SaveQuantity(xmlNodePtr element, const TDataSet& row);
    void SaveInitiatingParty(xmlNodePtr element, const TDataSet& row);
    // add_info under the parent as text (markup in it is escaped by the writer).
    void SaveAddInfo(xmlNodePtr parent);

    using TBlockWriter = std::function<void(xmlNodePtr element, const TDataSet& row)>;
    // One element of the name under the parent for each row the statement
    // (one bound value :P0, the key) selects, filled by the writer. A key of
    // -1 or NULL selects nothing.
    void SaveRowsAsElements(xmlNodePtr parent, const QString& sql, const QString& elementName,
                            const TBlockWriter& writer, const QVariant& key);
    // The block row of the table whose pk is the column's value, as an element
    // of the name: nothing when there is no such row.
    void SaveBlock(xmlNodePtr parent, const QString& table, const QString& elementName, const TDataSet& row,
                   const QString& linkColumn, const TBlockWriter& writer);
    // A date element ("yyyy-mm-dd"), or with dateTime a date-time element
    // ("2013-05-14T00:00:00.0Z"), optionally inside a child "date"; nothing
    // for an unset value.
    void WriteDateTimeNode(xmlNodePtr parent, const QString& nodeName, bool dateTime, bool wrap, const QVariant& value);
    // The element's text as a date: the writer's date-time form or "yyyy-mm-dd";
    // any other text stops the load with the conversion message.
    void LoadDateTimeField(xmlNodePtr parent, const QString& path, const QString& where, const QString& column,
                           const QString& table);

    // --- reading rules: the element at the path below the parent into the
    // column of the rows the condition selects (the body row by default) ---
    // A text longer than the column (the message names the path); an empty
    // text changes nothing.
    void LoadText(xmlNodePtr parent, const QString& path, const QString& column, const QString& where = QString(),
                  const QString& table = QString());
    // A decimal (or, for an integer column, a whole number) with "," or "." as
    // separator; any other text stops the load naming the element's path.
    void LoadNumber(xmlNodePtr parent, const QString& path, const QString& column, const QString& where = QString(),
                    const QString& table = QString());
    // The key into the link column of the body row.
    void StoreLink(const QString& column, int key);
    // A new row of the block table (every column NULL); its key.
    int NewBlockRow(const QString& table);
    // The first child element of the name (no deeper search); nullptr when none.
    xmlNodePtr Child(xmlNodePtr parent, const QString& name) const;
    // True when the element or one below it holds a text other than blanks.
    static bool HasContent(xmlNodePtr element);
};
