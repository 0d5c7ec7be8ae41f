// Owners of the directory copied into an owner list with the protocol of
// what the directory lacks, shareholder by shareholder or for the clients
// the directory window changed.
#include "ownerlists/model/DBOrder62.h"

#include "core/data/KVBClientDataSet.h"
#include "documents/rows/DocumentRows.h"
#include "editing/LogViewer.h"

namespace {

QString MessageText(const TDataSet& row, const char* field)
{
    return row.FieldByName(QLatin1String(field)).AsString().trimmed();
}

// The current shareholder from the directory, what the directory lacks added
// to the action protocol.
void CopyWithMessages(TDBOrder62& order)
{
    const TKVBADOClientDataSet& holders = order.tblShareholders();
    const QString code = MessageText(holders, "sh_dtl_code");
    bool changed = false;
    bool anketa = false;
    bool account = false;
    order.CopyOnePersonIntoDocumentAndUpdateAccounts(code, changed, anketa, account);
    const QString prefix = QStringLiteral("[Ошибка] Поручение № ") + GetDocNum(order.DocId());
    if (!anketa)
        AddToActionLog(prefix + QStringLiteral(": Указанный в клиент ") + code + QStringLiteral(" отсутствует в справочнике"));
    else if (!account)
        AddToActionLog(prefix + QStringLiteral(": Указанный в поручении номер счета ") + MessageText(holders, "account_code") +
                       QStringLiteral(" тип счета ") + MessageText(holders, "account_type") + QStringLiteral(" для клиента ") +
                       code + QStringLiteral(" отсутствует в справочнике"));
}

} // namespace

void TDBOrder62::CopyOnePersonIntoDocumentAndUpdateAccountsWithBugMessage()
{
    ClearActionLog();
    CopyWithMessages(*this);
}

void TDBOrder62::CopyOwnerListDirectoryIntoDocumentAndUpdateAccounts(const QStringList& personCodes)
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    TKVBADOClientDataSet& holders = tblShareholders();
    const int listId = lists.IsEmpty() ? -1 : lists.FieldByName(QStringLiteral("ol_register_id")).AsInteger();
    const int holderId = holders.IsEmpty() ? -1 : holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    DisableControls();
    struct TBack
    {
        TDBOrder62& order;
        int listId;
        int holderId;
        ~TBack()
        {
            order.EnableControls();
            if (listId != -1)
                order.tblRegisterList().Locate(QStringLiteral("ol_register_id"), listId);
            if (holderId != -1)
                order.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), holderId);
        }
    } back{*this, listId, holderId};
    // The protocol gathers the lines of every shareholder: the caller clears
    // it once before the directory's changes are carried.
    for (lists.First(); !lists.Eof(); lists.Next())
        for (holders.First(); !holders.Eof(); holders.Next()) {
            const QString code = holders.FieldByName(QStringLiteral("sh_dtl_code")).AsString();
            for (const QString& personCode : personCodes)
                if (personCode == code)
                    CopyWithMessages(*this);
        }
}
