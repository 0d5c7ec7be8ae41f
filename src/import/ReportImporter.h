#pragma once

#include "import/DocumentImporters.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TBcd;
class TDataSet;
class TDbfTable;
class TKVBQuery;

// The depository's reports that arrive as ZIP archives of DBF tables: a header
// table "reporth.dbf" naming the form, its number, date and parties and the
// order it answers, plus the form's own tables. Each archive becomes a REPORT
// document with its row of table reports; the order it answers is found and,
// for the non-execution form or a form that finishes the order, moved on; the
// corporate-action forms copy their tables into the corporate action; a list
// of electronic documents keeps its period. Reports of the collateral
// management system are stored unprocessed unless that system is enabled.
class TReportImporter : public TDocImporter
{
public:
    TReportImporter();
    ~TReportImporter() override;

    // True when every file is an archive holding "reporth.dbf" (case ignored);
    // False as soon as one does not or cannot be read.
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    // The archives stay where they are.
    QString ImportDir() override;
    QString GetDocTypeName() override;

    // The order's operation day from the header, when the order is known and the day is set.
    void UpdateOperDay();
    // True when the last archive examined holds the three tables and "ReportP.dbf" of a list.
    bool IsDocumentList() const;

    // --- what the form processes and the corporate-action steps read ---

    int RepDocId() const { return FRepDocID; }
    int OrderDocID() const { return FOrderDocID; }
    const QString& UnzipPath() const { return FUnzipPath; }
    const QString& OrderType() const { return FOrderType; }
    qint64 ReportID() const { return FReportID; }
    const QString& RepNum() const { return FRepNum; }
    const QDateTime& RepDate() const { return FRepDate; }
    const QDateTime& OperDay() const { return FOperDay; }
    const QString& Reference() const { return FReference; }
    const QString& AccountCode() const { return FAccountCode; }
    // The importer's DBF table, reopened on one table after another.
    TDbfTable& DataSet() const { return *FDataSet; }

    // --- steps of the corporate-action forms ---

    void ImportRestsCheck();
    void ImportOwnersUnload();
    void ImportOwnerList();
    void ImportOwnerListHead();
    void LoadOwnerRegister();
    // The first row's "reference" of the table in the unpack folder; empty when none.
    QString ReadDbfReference(const QString& Table);
    // The first row's field of the table; empty when the table is empty or lacks the field.
    QString ReadDbfField(const QString& Table, const QString& Field);
    // The joined "security_c" of the table's rows as the report's sec_code.
    void UpdateReportSecCodes(const QString& Table);
    // The status and reason codes of the table's first row into the corporate action.
    void UpdateCorpActionStatusCodes(const QString& Table, int CorpActionId);
    // True when every declared rest of the corporate action matches its checked rest.
    static bool AllRestsMatched(int CorpActionId);
    // The field of the table's current row read from its own characters, so
    // that no digit passes through a floating-point number.
    static TBcd ReadDbfBcd(const TDbfTable& Table, const QString& Field);
    // Copies the rows of a table of the unpack folder into a database table,
    // each row under this report's document with a new id of the counter named
    // as the id field and, when a link field is given, the link value.
    void CopyDbfToTable(const QString& TableFile, const QString& DbTable, const QString& IdField,
                        const QString& LinkField = QString(), const QVariant& LinkValue = QVariant());

protected:
    // Opens a table of the unpack folder on the importer's table component.
    void OpenReportTable(const QString& Table);
    bool ReportFileExists(const QString& Table) const;
    // Runs a step that may fail without ending the import: under a savepoint
    // of the message's transaction, its failure rolled back and logged.
    void RunTolerated(const std::function<void()>& Step, const QString& ErrorFormat = QStringLiteral("%1"));
    void Warn(const QString& Line);

    QString FReportHName;
    std::unique_ptr<TDbfTable> FDataSet;
    QStringList FReportFileList;
    int FRepDocID = -1;
    QString FOrderType;
    QDateTime FOperDay;
    qint64 FReportID = 0;
    QString FRepNum;
    QDateTime FRepDate;
    QString FReference;
    QString FAccountCode;
    QString FUnzipPath;
    int FOrderDocID = -1;

private:
    struct THeader;
    void ImportFile(TFileList& Files, int Index);
    void ReadHeader(THeader& Header);
    void StoreReport(const THeader& Header, int FileId);
    void LinkOrder(const THeader& Header, const QString& NonExecutionForm);
    int FindOrderOfReport(const THeader& Header);
    QVariant ReadReportPeriod(int DateWord, int TimeWord);
    void ProcessMatchingReport(int OrderId, const QDateTime& Moment);
    void ImportUnsupported(int FileId, const QString& ArchivePath, const QDateTime& Date, const QString& Number);
    void StoreCashAccount();
    void RunSpecialForms(const QString& Form);
    void QueueExport();
    void CleanUp(const QStringList& Entries);
    void SplitBlockedBalances(int CorpActionId, int CorpDocId);
    void StoreTotalQuantities(int CorpActionId, int CorpDocId);
};

// The rest as written in a report table, "," or "." as the separator.
TBcd ReportDecimal(const QString& Text);
