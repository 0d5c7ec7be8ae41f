#pragma once

#include "directories/items/Plugin.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TIndexList;
class TKVBBatchQuery;

// The schema types of a counterparty's account ("Для документов"), in the
// order of the choice: "PARTAD" "Не для паев", "PARTAD_RCI" "Для паев",
// "FORALL" "Для всех".
const QStringList& ContragentSchemaTypes();
const QStringList& ContragentSchemaCaptions();
// The item of a stored schema type compared in upper case; -1 for an empty or
// unknown one.
int ContragentSchemaTypeIndex(const QString& storedSchemaType);
// The schema type to write for an item; empty for none.
QString ContragentSchemaTypeOfIndex(int index);

// The account types of the accounts list, as lines "code=name" in the
// dictionary's order.
QStringList LoadContragentAccountTypes();
// The name of the code among those lines; empty when the code is not listed.
QString ContragentAccountTypeName(const QStringList& accountTypes, const QString& code);

// The characters a postcode may hold.
extern const QString sContragentPostcodeChars;
// Whether a key typed into the postcode is taken: control keys always, others
// only when among the postcode characters.
bool ContragentPostcodeKeyAllowed(QChar key);
// Whether a postcode holds only the postcode characters.
bool ContragentPostcodeValid(const QString& postcode);
extern const QString sContragentPostcodeError;
extern const QString sContragentCodeMissing;

// What the counterparty type decides in the editor: a natural person's row
// being inserted gets document type "21" when it has none, and the OGRN is
// read-only and cleared (while editing) for a natural person.
struct TContragentTypeRule
{
    bool ogrnReadOnly = false;
    bool clearOgrn = false;
    QString documTypeForNewRow; // empty: leave it
};
TContragentTypeRule ContragentTypeRule(const QString& fOrP, bool editing, bool inserting,
                                       const QString& currentDocumType);

// Writes the counterparties with their registration documents and accounts
// (the detail rows are matched by contragent_id) as the XML file of the
// directory, replacing an existing file. Texts are right-trimmed, dates
// written "YYYY-MM-DD", and empty elements (an absent value, an empty date)
// left out; the party identifiers are not exported.
void WriteContragentsXML(TDataSet& contragents, TDataSet& regDocs, TDataSet& accounts, const QString& fileName);

// The data of the counterparties directory: the counterparties with their
// registration documents (person type "DR"), accounts and party identifiers,
// all edited in memory and written together.
class TDbReestrContragents
{
public:
    explicit TDbReestrContragents(const QSqlDatabase& connection);
    ~TDbReestrContragents();

    TKVBBatchQuery& tblReestrContragents() const { return *FtblReestrContragents; }
    TKVBBatchQuery& tblPersonRegDocs() const { return *FtblPersonRegDocs; }
    TKVBBatchQuery& tblContragentAccounts() const { return *FtblContragentAccounts; }
    TKVBBatchQuery& tblContragentIds() const { return *FtblContragentIds; }
    TIndexList& IndexList() const { return *FIndexList; }
    // The four queries, counterparties first.
    QList<TKVBBatchQuery*> Queries() const;
    // The details show the rows of the current counterparty while linked
    // (from the start); unlinked they show all rows.
    void SetDetailsLinked(bool linked);
    // Gives every account the code of its counterparty (the accounts table
    // keeps the code beside the counterparty's id and needs it), so that a
    // new account has it and a changed code is followed.
    void FollowCodesInAccounts();
    bool FModified = false;

private:
    class TMasterLink;
    // Filters the details to the current counterparty.
    void FollowMaster();

    bool FLinked = true;
    int FFollowedId = 0;
    std::unique_ptr<TMasterLink> FMasterLink;
    std::unique_ptr<TKVBBatchQuery> FtblReestrContragents;
    std::unique_ptr<TKVBBatchQuery> FtblPersonRegDocs;
    std::unique_ptr<TKVBBatchQuery> FtblContragentAccounts;
    std::unique_ptr<TKVBBatchQuery> FtblContragentIds;
    std::unique_ptr<TIndexList> FIndexList;
};

// The plug-in directory "Контрагенты в реестрах / депозитариях".
class TReestrContragentsDir : public TDirectory
{
public:
    // Shows the counterparty editor over the current row; True for OK, and
    // changed tells whether it changed something.
    using TEditor = std::function<bool(TDbReestrContragents& data, bool& changed)>;

    explicit TReestrContragentsDir(const QSqlDatabase& connection, TEditor editor = {});
    ~TReestrContragentsDir() override;

    bool Modified() const override;
    bool IsEmpty() const override;
    QString DirectoryName() const override { return QString(); }
    QString GetName() const override;
    bool AddItem() override;
    bool DeleteItem(const QVariant& key) override;
    bool EditItem(const QVariant& key) override;
    // Writes the changes of the four queries in one transaction: deletions
    // from the identifiers back to the counterparties, then the others
    // forward; a failure leaves the database and the pending changes as they were.
    bool UpdateChange() override;
    bool CancelChange() override;
    TDataSet* GetDataSet() override;
    void AddColumnToGrid(TFiltereddxDBGrid* grid) override;

    // Writes the whole directory to the file.
    bool ExportContragentsToXML(const QString& fileName);
    TDbReestrContragents& Data() const { return *FData; }

private:
    std::unique_ptr<TDbReestrContragents> FData;
    TEditor FEditor;
};
