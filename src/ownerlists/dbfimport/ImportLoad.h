#pragma once

#include "core/Exceptions.h"
#include "ownerlists/dbfimport/ImportOptions.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TDataSet;
class TDBOrder62;
class TImportDbfToZelt;
class TKVBClientDataSet;

// A staging row that the owner list cannot take; its text is shown and the
// import stops.
ZELT_DECLARE_EXCEPTION(ECheckEthalonTable, Exception);

// The staging dataset: the fields of the staging table ol_tempDBF (types and
// widths as the database has them) that the wizard binds, with ol_tempdbf_id
// first; empty. Its columns are read from the database.
std::unique_ptr<TKVBClientDataSet> CreateStagingDataSet();

// The converted rows of a client file loaded into an owner list: the first
// row's record date and depositor, the rows written to ol_tempDBF to be read
// back in owner-code order, the check of every row, the question about a full
// replacement, then one shareholder per owner with a balance per security and
// the pledged quantities as blocked rows. Run answers True when the list was
// loaded. Every refusal is shown as a warning; whatever the import changed in
// the list by then is undone, so a failed import leaves it as it was.
class TOwnerListDbfImport
{
public:
    TOwnerListDbfImport(TDBOrder62* order, TDataSet& staging, TImportDbfToZelt& importer);
    ~TOwnerListDbfImport();

    void SetContragC(const QString& code) { FContragC = code; }
    void SetDbfFromDpo(bool on) { FDbfFromDpo = on; }
    void SetOptions(const TImportOptions& options) { FOptions = options; }
    void SetOrderCurrencyCode(const QString& code) { FOrderCurrencyCode = code; }
    // The order's record date; read from the order's header when not set.
    void SetRecordDate(const QDate& date) { FRecordDate = date; }

    bool Run();

    // One row per owner this import created: his first staging row with the
    // code he was given (client_code) and his shareholder (id_shareholder).
    TKVBClientDataSet& ImportedRows() const { return *FImported; }

    // A free owner code made of the code: the code, "_" and the number after
    // the largest one the directory of owners and this import's owners have
    // after it; without the "_" when that is too long; empty when even that
    // exceeds 12 characters.
    QString MakeUniqueCode(const QString& code) const;

private:
    QDate RecordDate();
    void CheckRecordDateAndDepositor(const QString& failurePrefix);
    void SortThroughStagingTable();
    void CheckRows(bool restsWereEmpty);
    void CheckRow(bool restsWereEmpty);
    bool ImportRow();
    bool ReplaceRegisteredOwner(const QString& code, bool& done);
    bool FindOrAddOwner(bool& added);
    void FillNewOwner();
    bool AddRowSecurity();
    QString Text(const char* field) const;

    TDBOrder62* FOrder;
    TDataSet& FStaging;
    TImportDbfToZelt& FImporter;
    QString FContragC;
    bool FDbfFromDpo = false;
    TImportOptions FOptions;
    QString FOrderCurrencyCode;
    QDate FRecordDate;
    std::unique_ptr<TKVBClientDataSet> FImported;
};
