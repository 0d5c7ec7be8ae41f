#pragma once

#include <QStringList>

class TDataSet;

// Copying a person between the directory of owners and an owner list: the
// owner row, its registration documents, phones, account, tax exemptions,
// bank requisites and codes. Columns of equal name are copied, then each
// kind's pairs of differently named columns; a kind's exception columns
// (owner-list names) and those the caller adds are never copied.
enum TTableKind {
    tkOwner = 0,
    tkRegDocs = 1,
    tkPhones = 2,
    tkAccount = 3,
    tkTaxExempts = 4,
    tkBankProps = 5,
    tkCodes = 6,
};

// Copies source into dest (toOrder: the owner list is dest). allRows: when
// the rows dest shows differ from source's, they are replaced by copies of
// source's rows with new ids, linked to ownerId; otherwise the current row is
// copied, writing only values that differ. True when dest changed. A kind
// outside 0..6 raises "Указан неизвестный TableKind в _CopyRecordDictToOrder".
bool _CopyRecordDictToOrder(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields,
                            int ownerId, bool allRows, bool toOrder);
// The current row into the owner list.
bool CopyRecordDictToOrder(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields = {});
// The current row into the directory.
bool CopyRecordOrderToDict(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields = {});
// All rows into the owner list, linked to the shareholder ownerId.
bool CopyRecordsDictToOrder(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields,
                            int ownerId);
// All rows into the directory, linked to the owner ownerId.
bool CopyRecordsOrderToDict(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields,
                            int ownerId);

// Empties the ruble payment requisites of the current shareholder row
// (putting it into edit only for a value to clear); True when one was set.
bool ClearPayeeBankProps(TDataSet& dataSet);
