#pragma once

#include "unloaders/CustomDocUnloader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <libxml/tree.h>

class TDataSet;

// The base of the settlement-REPO credit-deal formats (the credit letter, the
// participant form, the marking of resources, the deals information). Their
// body rows belong to one transit version of a document: one header row of
// FTableName keyed by tranzit_doc_id, and list rows keyed by an id of their
// own that carry the tranzit_doc_id. The header of a file (number, date,
// sender and receiver) is read from the document's own records when the file
// is written and never read back.
//
// The base fixes the frames of an unload and a load, writes the skeleton every
// format shares, converts the values alike in every format (texts, quantities,
// amounts, Yes/No flags, codes with a display name) and copies header and list
// rows. Every value is bound; the condition clauses are built from integers
// only. A text longer than its element's maximum, or than its column, is
// refused with the length message before anything is written, and every
// database error propagates, so that the caller's transaction, which a load
// and a copy always run inside, leaves the database as it was.
class TCrediDealUnloader : public TCustomDocUnloader
{
public:
    TCrediDealUnloader(const TUnloaderRegistration& registration, const QString& tableName);
    ~TCrediDealUnloader() override;

    // A blank root of FDocType (upper-cased, no DOCTYPE), the format's
    // elements (SaveBody), empty elements removed, the file written (one that
    // exists is replaced). The XML document is freed also when a step fails.
    // forPrint changes nothing.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // The file parsed (no validation; the caller has parsed it already when it
    // chose the unloader), the header row inserted (unless the format inserts
    // it itself, InsertsHeaderFirst), the format's elements read (LoadBody).
    // A version that has a header row already fails on its key.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override;

    // --- the conversions every format shares ---

    // A quantity kept as a text with any decimal separator, as the file
    // writes it: the last separator becomes ".", other separators and blanks
    // go ("1 500,5" -> "1500.5").
    static QString QuantityText(const QString& stored);
    // An amount, a rate or a share as the file writes it: as a quantity, and
    // then trailing zeros of the fraction and a bare "." removed
    // ("150.00" -> "150", "12.3450000000000000" -> "12.345").
    static QString AmountText(const QString& stored);
    // A flag as the file writes it: "Y" -> "Yes", "N" -> "No", anything else
    // (NULL included) -> empty, so that no element is written.
    static QString YesNoText(const QString& flag);
    // The column's text with its trailing blanks cut; NULL and a missing
    // column read as empty.
    static QString ColumnText(const TDataSet& row, const QString& column);

protected:
    // Writes the format's elements below the root of FXMLDoc.
    virtual void SaveBody() = 0;
    // Reads the format's elements from FXMLDoc.
    virtual void LoadBody() = 0;
    // False for a format that inserts its header row itself (after its lists).
    virtual bool InsertsHeaderFirst() const { return true; }

    // --- writing ---

    // "version" and "header" with "doc_num" and "doc_date" holding "date"
    // (yyyy-mm-dd), or with withTime "datetime" (yyyy-mm-ddThh:nn:ss); the
    // header element.
    xmlNodePtr SaveCrediHeader(bool withTime = false);
    // "sender" and "receiver": the originator's and the recipient's codes of
    // the transit version.
    void SaveSenderReceiver();
    // An element with the text below the parent (with no text none stays
    // once empty elements are removed).
    xmlNodePtr AppendText(xmlNodePtr parent, const QString& name, const QString& text);
    // An element with the code; its attribute "name" is the display name when
    // there is one.
    xmlNodePtr AppendCode(xmlNodePtr parent, const QString& name, const QString& code, const QString& displayName);
    // The display name of a code of the list field (display_values of the
    // group 'REPO'); empty when none.
    static QString CrediDisplayName(const QString& fieldName, const QString& code);

    // --- reading: the element at the path below the parent (NodeByName; a
    // null parent is the root) into the column of the rows the condition
    // selects (the header row by default) of the table (FTableName by
    // default); nothing without the element ---

    // A text: longer than maxLength (1 or more) it is refused naming the path;
    // longer than its column, naming the column and its width; an empty text
    // writes nothing.
    void LoadText(xmlNodePtr parent, const QString& path, const QString& column, int maxLength,
                  const QString& where = QString(), const QString& table = QString());
    // A quantity: the text with each "." as the workstation's decimal separator.
    void LoadQuantity(xmlNodePtr parent, const QString& path, const QString& column, const QString& where = QString(),
                      const QString& table = QString());
    // An amount: the text as a number written with ".".
    void LoadAmount(xmlNodePtr parent, const QString& path, const QString& column, const QString& where = QString(),
                    const QString& table = QString());
    // A flag: "Yes" stores "Y", "No" stores "N"; any other text writes nothing.
    void LoadFlag(xmlNodePtr parent, const QString& path, const QString& column, const QString& where = QString(),
                  const QString& table = QString());

    // The condition of the header row: "where tranzit_doc_id = <FTranzitDocId>".
    QString HeaderWhere() const;
    // The condition of a list row: "where id = <id>".
    static QString ListRowWhere(int id);
    // Inserts the header row of FTranzitDocId.
    void InsertHeaderRow();
    // The items of a list: the container found from the root by its path, one
    // direct child per step, names compared ignoring case (an empty path is the
    // root itself); its direct children named itemName exactly, in document
    // order. None without the container.
    QList<xmlNodePtr> ListItems(const QString& containerPath, const QString& itemName);
    // A new list row of FTranzitDocId with a new id of the counter (and, where
    // the list has one, its key: the text of the item's key element, which it
    // must have); the id.
    int InsertListRow(const QString& table, const QString& counter, xmlNodePtr item = nullptr,
                      const QString& keyElement = QString(), const QString& keyColumn = QString());

    // --- copying ---

    // The header row of the source version as a new row of the destination
    // (same values, the destination's tranzit_doc_id), adjusted before it is
    // posted. Without a source row a row of NULLs is made when
    // evenWithoutSource, else nothing.
    void CopyHeaderRow(int sourceId, int destinationId, bool evenWithoutSource,
                       const std::function<void(TDataSet&)>& adjust = {});
    // The rows of each list table (keyed by "id" from the counter
    // "CREDIDEAL_ID"), in the order given.
    void CopyCrediLists(int sourceId, int destinationId, const QStringList& tables);
    // The rows of one list table of the source version as new rows of the
    // destination: same values, a new id of the counter, the destination's
    // tranzit_doc_id. With a parent column only the rows of the source parent,
    // each pointed to the destination parent. The new id of each source id.
    QHash<int, int> CopyCrediListRows(int sourceId, int destinationId, const QString& table, const QString& idField,
                                      const QString& counter, const QString& parentField = QString(),
                                      int sourceParent = 0, int destinationParent = 0);
};
