/*
 * Refreshes the shareholders of an owner list from the directory of owners and reports what became
 * of each. The outer walk moves the order's own list and shareholder datasets, and the current
 * shareholder row is how GetOwnerFromDirectory learns whom to look up. Each call files one label
 * in the shared report, which is written to the action protocol once the whole walk is over.
 */
#include "ownerlists/directory/OwnersFromDirectory.h"

#include "core/ProgressService.h"
#include "core/data/ControlsDisabled.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/LogViewer.h"
#include "ownerlists/model/DBOrder62.h"

#include <cmath>

namespace {

QString HolderText(const TDataSet& row, const char* field)
{
    return row.FieldByName(QLatin1String(field)).AsString().trimmed();
}

} // namespace

void GetOwnerFromDirectory(TDBOrder62& order, TDirectoryUpdateReport& report)
{
    const TKVBADOClientDataSet& holders = order.tblShareholders();
    const QString code = HolderText(holders, "sh_dtl_code");
    bool changed = false;
    bool anketa = false;
    bool account = false;
    order.CopyOnePersonIntoDocumentAndUpdateAccounts(code, changed, anketa, account);
    // The label is read after the copy, so name and account appear as the copy left them, while
    // the code is the one searched for.
    const QString label = code + QLatin1Char(' ') + HolderText(holders, "short_name");
    const QString withAccount = label + QStringLiteral(" счет № ") + HolderText(holders, "account_code");
    // The order of the tests ranks the outcomes: with a client found, an account missing and
    // changed set, the label goes to AccountMissing and not to Updated.
    if (!anketa)
        report.ClientMissing << withAccount;
    else if (!account)
        report.AccountMissing << withAccount;
    else if (changed)
        report.Updated << label;
    else
        report.Unchanged << withAccount;
}

void GetOwnersFromDirectory(TDBOrder62& order)
{
    TDirectoryUpdateReport report;
    {
        // The inner block ends the progress window and turns the controls back on before the
        // report is shown.
        ScopedProgressWindow progress;
        const TControlsDisabled<TDBOrder62> controlsOff(order);
        TKVBADOClientDataSet& lists = order.tblRegisterList();
        TKVBADOClientDataSet& holders = order.tblShareholders();
        for (lists.First(); !lists.Eof(); lists.Next())
            for (holders.First(); !holders.Eof(); holders.Next()) {
                if (HolderText(holders, "shareholder_category") != QLatin1String("ADD"))
                    continue;
                // The count cannot be zero inside the loop. Skipped rows still advance RecNo, so
                // the third of four rows shows 75 whatever was skipped before it.
                const int count = holders.RecordCount();
                ShowProgressWindow(int(std::ceil(100.0 * holders.RecNo() / count)), QString());
                GetOwnerFromDirectory(order, report);
            }
    }
    ShowDirectoryUpdateReport(report);
}

void ShowDirectoryUpdateReport(const TDirectoryUpdateReport& report)
{
    ClearActionLog();
    AddActionLogSection(QStringLiteral("Обновлены данные по следующим клиентам из Справочника: "), report.Updated);
    AddActionLogSection(QStringLiteral("[Предупреждение]НЕ обновлены данные по следующим клиентам по причине "
                                       "отсутствия клиента в справочнике: "),
                        report.ClientMissing);
    AddActionLogSection(QStringLiteral("[Предупреждение]НЕ обновлены данные по СЧЕТАМ следующих клиентов по причине "
                                       "отсутствия счета клиента в справочнике: "),
                        report.AccountMissing);
    AddActionLogSection(QStringLiteral("Данные по следующим владельцам не были обновлены из Справочника, т.к. они "
                                       "совпадают с данными в Справочнике: "),
                        report.Unchanged);
}

void AddActionLogSection(const QString& title, const QStringList& labels)
{
    if (labels.isEmpty())
        return;
    AddToActionLog(title);
    for (const QString& label : labels)
        AddToActionLog(label);
}
