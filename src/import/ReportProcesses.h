#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDbfTable;

// Some report forms of the depository carry, beside the report, a fact about
// the order they answer (matched, executed, cancelled, settled in part, the
// operation date). After the report importer has stored a report and linked
// it to its order, the process of the report's form reads that fact from the
// unpacked DBF tables and writes it to the order. Every statement runs in the
// caller's transaction on the thread's connection; a missing table or field
// raises out of Execute.

// What a process is given of the report being imported.
struct TReportProcessContext {
    // The report document; -1 when there is none.
    int DocId = -1;
    // The order the report answers; -1 when none was found.
    int OrderDocId = -1;
    // The folder the report's archive was unpacked into.
    QString UnzipPath;
    // Writes the report's operation day into the order (the importer's own
    // step); nothing when unset.
    std::function<void()> UpdateOperDay;
};

// The path of the table in the folder: the entry whose name equals it ignoring
// case (archives name "ReportH.dbf" and "reporth.dbf" alike), else the name
// as given inside the folder.
QString ReportTablePath(const QString& folder, const QString& tableName);

// The base of the processes: the form it serves and what it read of the
// report's header.
class TCustomReportProcess
{
public:
    explicit TCustomReportProcess(QString outForm);
    virtual ~TCustomReportProcess();
    TCustomReportProcess(const TCustomReportProcess&) = delete;
    TCustomReportProcess& operator=(const TCustomReportProcess&) = delete;

    // True when the form is the one served, compared ignoring case.
    virtual bool ItsMyDoc(const QString& reportForm) const;
    // Takes the report; each process then writes what its form says.
    virtual void Execute(const TReportProcessContext& report);

    const QString& OutForm() const { return FOutForm; }
    // The report document, -1 before Execute.
    int DocId() const { return FReportImporter.DocId; }
    // The answered order, -1 before Execute or when none was found.
    int OrderDocId() const { return FReportImporter.OrderDocId; }
    // The unpack folder, empty before Execute.
    const QString& UnzipPath() const { return FReportImporter.UnzipPath; }
    // What ReadReportRegDate found: the registration moment (invalid when it
    // could not be read) and the header's order type.
    const QDateTime& ReportRegDate() const { return FReportRegDate; }
    const QString& OrderTypeId() const { return FOrderTypeId; }

protected:
    // The table component, made on first use, or closed for the next table.
    void PrepareDataSet();
    // Opens the unpack folder's table (name compared ignoring case) in the
    // component; raises when it cannot be read.
    TDbfTable& OpenTable(const QString& tableName);
    // The header's order type and the report's "REG_DATE" plus the time of
    // "TREG_DATE" ("hh:mm:ss"); an empty date or a time that does not read
    // leaves the moment invalid.
    void ReadReportRegDate();
    // An information line "REP" of the order dated with the registration
    // moment; nothing without a moment.
    void AddInfoLine(const QString& text) const;
    // The report's operation day into the order through the importer.
    void UpdateOperDay() const;
    // The status EXECUTE and the operation day, unless the order is already
    // executed or refused.
    void FinishOrder() const;

    TReportProcessContext FReportImporter;
    QString FOutForm;
    std::unique_ptr<TDbfTable> FDataSet;
    QDateTime FReportRegDate;
    QString FOrderTypeId;
};

// The processes of settlement reports: they write the operation date of the
// settlement into the order.
class TCustomReport35_36Processes : public TCustomReportProcess
{
public:
    using TCustomReportProcess::TCustomReportProcess;

protected:
    // "oper_date" of "hbltrans.dbf" (NULL when empty) into the order.
    void UpdateOperDateIntoOrders();
};

// Matching with the counterparty's order: "Сквитовано" or "Несквитовано".
class TReportProcessGS116 final : public TCustomReportProcess
{
public:
    TReportProcessGS116();
    void Execute(const TReportProcessContext& report) override;
};

// "Исполнено".
class TReportProcessMS190 final : public TCustomReportProcess
{
public:
    TReportProcessMS190();
    void Execute(const TReportProcessContext& report) override;
};

// Non-execution: the abort cause and "Отменено".
class TReportProcessGS001 final : public TCustomReportProcess
{
public:
    TReportProcessGS001();
    void Execute(const TReportProcessContext& report) override;
};

// "Сквитовано".
class TReportProcessMS007 final : public TCustomReportProcess
{
public:
    TReportProcessMS007();
    void Execute(const TReportProcessContext& report) override;
};

// "Исполнено".
class TReportProcessMS009 final : public TCustomReportProcess
{
public:
    TReportProcessMS009();
    void Execute(const TReportProcessContext& report) override;
};

// Settlement: the operation date, and EXECUTE unless settled in part.
class TReportProcessMS035 final : public TCustomReport35_36Processes
{
public:
    TReportProcessMS035();
    void Execute(const TReportProcessContext& report) override;
};

// Settlement: the operation date.
class TReportProcessMS036 final : public TCustomReport35_36Processes
{
public:
    TReportProcessMS036();
    void Execute(const TReportProcessContext& report) override;
};

// Corporate action: the report's reference.
class TReportProcessMA101 final : public TCustomReportProcess
{
public:
    TReportProcessMA101();
    void Execute(const TReportProcessContext& report) override;
};

// Deal information: EXECUTE on the second leg.
class TReportProcessMS194 final : public TCustomReportProcess
{
public:
    TReportProcessMS194();
    void Execute(const TReportProcessContext& report) override;
};

// The processes in registration order. Like every registry it only hands out
// fresh objects, so two threads may import reports at once.
class TReportProcesses
{
public:
    using TFactory = std::function<std::unique_ptr<TCustomReportProcess>()>;

    // The registry of the process, filled once.
    static const TReportProcesses& Instance();

    // A fresh process of the first registered kind whose ItsMyDoc accepts the
    // form; False and no process when none does.
    bool GetProcess(const QString& reportForm, std::unique_ptr<TCustomReportProcess>& process) const;
    // The forms served, in registration order.
    QStringList Forms() const;

private:
    TReportProcesses();
    std::vector<TFactory> m_factories;
};

// The process-wide registry.
const TReportProcesses& GetReportProcesses();
