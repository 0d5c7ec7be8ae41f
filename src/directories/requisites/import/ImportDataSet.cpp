/*
 * Runs the import of client requisites from a chosen file into the directory tables. Control goes
 * from LoadData to Load, which fills the in-memory dataset, then to Import, which guards the run
 * and reports its end through Finish, and to ImportClients, which writes one client at a time
 * through TImportDbfToZelt. Two things are shared beyond the object: the flag telling whether a
 * client was written, and the action log, which Finish copies and closes. Questions to the user
 * come before a client's transaction starts, so none is open while a dialog waits.
 */
#include "directories/requisites/import/ImportDataSet.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/MsgSeries.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "directories/editors/DialogSelectTypePerson.h"
#include "directories/requisites/import/DataPacketReader.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "documents/ports/FileDialogs.h"
#include "editing/LogViewer.h"
#include "editing/controls/WaitCursor.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>

namespace {

// One flag for the whole process, not one per import object: each run clears it, and the last
// run's result stays readable after its TImportDataSet is gone.
bool& ImportedFlag()
{
    static bool imported = false;
    return imported;
}

// A missing column and a null value both read as empty text, so callers need not tell them apart.
QString RequisitesClientText(const TDataSet& clients, const char* field)
{
    const TField* f = clients.FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// An empty directory table: the rows appended to it are inserted by its key.
std::unique_ptr<TKVBADOQuery> OpenRequisitesTable(const char* table)
{
    auto query = std::make_unique<TKVBADOQuery>(ThreadDU().prior());
    // The condition is false for each row, so the query brings the columns without loading the
    // table. The table name is put into the SQL as text and must be a constant from this code.
    query->SetSQLText(QStringLiteral("select * from %1 where 1<>1").arg(QLatin1String(table)));
    query->Open();
    return query;
}

// The rows of the client that a replacement removes, detail rows first.
void DeleteDirectoryClient(int ownerId)
{
    // The order matters: the exemptions and the account links are found through subqueries on
    // rd_owner_account and rd_bank_prop, so they must go while those parent rows still exist. The
    // owner's own row goes last.
    static const char* const statements[] = {
        "delete from rd_tax_exemption where owner_account_id in "
        "(select owner_account_id from rd_owner_account where owner_list_id = :P0)",
        "delete from rd_owner_account where owner_list_id = :P0",
        "delete from phones where person_type = 'DO' and person_id = :P0",
        "delete from person_reg_docs where person_type = 'DO' and person_id = :P0",
        "delete from rd_bank_prop_acc where bank_prop_id in "
        "(select bank_prop_id from rd_bank_prop where owner_list_id = :P0)",
        "delete from rd_bank_prop where owner_list_id = :P0",
        "delete from rd_owner_list where owner_list_id = :P0",
    };
    for (const char* statement : statements)
        ExecParamSQL(QString::fromLatin1(statement), {ownerId});
}

QString RequisitesFailureText(const std::exception& e)
{
    // The program's own Exception carries its message as a QString; for other exceptions what() is
    // read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

const QString kRequisitesOwnerListFileText = QStringLiteral(
    "Импорт реквизитов невозможен.\nУказанный Вами файл содержит список владельцев ценных бумаг.\n"
    "Сохраните реквизиты инвесторов в программе редактирования списка владельцев: меню \"Списки\" → "
    "\"Реквизиты инвесторов\", команда \"Данные\" → \"Сохранить реквизиты в файле\", тип файла "
    "\"Файлы внутреннего формата (*.cds)\".");

} // namespace

bool ImportClientRequisites()
{
    // Cleared here as well because LoadData returns without reaching Load when the file dialog is
    // cancelled, and an earlier run's true would otherwise be returned.
    ImportedFlag() = false;
    TImportDataSet import;
    import.LoadData();
    return ImportedFlag();
}

bool ClientRequisitesImported()
{
    return ImportedFlag();
}

// An empty function is replaced by SelectPersonKind, so CheckClientType can call FAskPersonKind
// without testing it.
TImportDataSet::TImportDataSet(TAskPersonKind askPersonKind)
    : FCS(std::make_unique<TKVBClientDataSet>()),
      FAskPersonKind(askPersonKind ? std::move(askPersonKind) : TAskPersonKind(&SelectPersonKind))
{
}

// Defined here because the header only forward-declares TKVBClientDataSet, and unique_ptr needs
// the complete type to delete it.
TImportDataSet::~TImportDataSet() = default;

void TImportDataSet::LoadData()
{
    const QString chosen = FileDialogs().OpenFileTitled(QStringLiteral("Загрузить файл"),
                                                        QStringLiteral("файл cds|*.cds|Все файлы|*.*"), QString());
    if (chosen.isEmpty())
        return;
    Load(chosen);
}

void TImportDataSet::Load(const QString& fileName)
{
    ImportedFlag() = false;
    ClearActionLog();
    if (!QFileInfo(fileName).isFile()) {
        MsgWarning(QStringLiteral("Файл - ") + fileName + QStringLiteral(" - не существует"));
        return;
    }
    // Only the reading is guarded here. Import has its own handler and stays outside this block,
    // so a failure is reported once.
    try {
        LoadDataPacket(fileName, *FCS);
    } catch (const std::exception& e) {
        Finish(&e);
        return;
    }
    Import(fileName, *FCS);
}

void TImportDataSet::Import(const QString& fileName, TDataSet& clients)
{
    // Repeated from Load because Import can also be called directly with clients already loaded.
    ImportedFlag() = false;
    ClearActionLog();
    // An owner list carries a record date; requisites never do.
    if (clients.FindField(QStringLiteral("FIXDATE"))) {
        MsgWarning(kRequisitesOwnerListFileText);
        return;
    }
    try {
        // Logged before any client is handled, so a later failure finds lines in the log and
        // Finish shows them in the detailed message.
        AddToActionLog(QStringLiteral("Начало процесса импорта справочника реквизитов клиентов из файла - ") + fileName);
        {
            // The inner block ends the wait cursor before Finish opens its message.
            TWaitCursor wait;
            ImportClients(clients);
        }
        AddToActionLog(QStringLiteral("Завершение процесса импорта справочника реквизитов клиентов из файла - ") +
                       fileName);
    } catch (const std::exception& e) {
        Finish(&e);
        return;
    }
    Finish(nullptr);
}

void TImportDataSet::Finish(const std::exception* failure)
{
    // The lines are copied before the log is closed, since the messages below still show them.
    const QStringList lines = GetActionLogLines();
    CloseActionLog();
    if (!failure) {
        TDetailedMessage done;
        done.text = QStringLiteral("Импорт справочника реквизитов клиентов закончен");
        done.flags = MB_ICONINFORMATION;
        done.lines = lines;
        done.cancelEnabled = false;
        MsgDetailed(done);
    } else if (lines.isEmpty()) {
        MsgWarning(QStringLiteral("Импорт прерван. \n Возможная причина - неверный формат файла.\nОшибка: ") +
                   RequisitesFailureText(*failure));
    } else {
        TDetailedMessage failed;
        failed.text = QStringLiteral("Импорт прерван.\nОшибка:   \n") + RequisitesFailureText(*failure);
        failed.flags = MB_ICONSTOP;
        failed.lines = lines;
        MsgDetailed(failed);
    }
}

// Opens each table once and appends the rows of all clients through the same queries. An error
// outside a client's transaction, such as a failed lookup of the code, leaves the loop and stops
// the run in Import.
void TImportDataSet::ImportClients(TDataSet& clients)
{
    const std::unique_ptr<TKVBADOQuery> owners = OpenRequisitesTable("rd_owner_list");
    const std::unique_ptr<TKVBADOQuery> phones = OpenRequisitesTable("phones");
    const std::unique_ptr<TKVBADOQuery> regDocs = OpenRequisitesTable("person_reg_docs");
    const std::unique_ptr<TKVBADOQuery> bankProps = OpenRequisitesTable("rd_bank_prop");
    const std::unique_ptr<TKVBADOQuery> accounts = OpenRequisitesTable("rd_owner_account");
    const std::unique_ptr<TKVBADOQuery> bankPropAccounts = OpenRequisitesTable("rd_bank_prop_acc");
    TImportDbfToZelt mapper;
    // A "to all" answer is good for one run, so calling this again on the same object asks anew.
    FAnswerForAll = 0;
    for (clients.First(); !clients.Eof(); clients.Next()) {
        // Comes before the test for a code, so the question may also be asked for a record that is
        // then skipped for want of an OwnerID.
        if (CheckClientType(clients))
            break;
        const QString code = RequisitesClientText(clients, "OwnerID");
        if (code.isEmpty())
            continue;
        const QString label = QStringLiteral(" (") + code + QStringLiteral(") ") + RequisitesClientText(clients, "Name");
        // Codes are kept in capitals, so "a1" is the client "A1".
        const QVariant existing = GetParamValue(
            QStringLiteral("select owner_list_id from rd_owner_list where upper(person_code) = upper(:P0) "
                           "order by owner_list_id limit 1"),
            {code});
        bool replace = false;
        if (existing.isValid() && !existing.isNull()) {
            if (!DecideReplace(label, replace))
                break;
            if (!replace)
                continue;
        }
        AddToActionLog(replace ? QStringLiteral("Замена ") + label : QStringLiteral(" Добавление ") + label);
        // The client's old rows go and his new ones come together or not at
        // all: a failure leaves him as he was, and the others go on.
        try {
            InThreadTransaction([&] {
                if (replace)
                    DeleteDirectoryClient(existing.toInt());
                owners->Append();
                // The key is set before the mapper runs: DbfAnketaToOwnerList posts this row, and
                // the phone, document and account rows then read owner_list_id back from it.
                owners->FieldByName(QStringLiteral("owner_list_id"))
                    .SetValue(GetCounterList()->GetNextID(QStringLiteral("owner_list_id")));
                mapper.DbfAnketaToOwnerList(clients, *owners);
                mapper.DbfPhoneToOwnerList(clients, *phones, *owners);
                mapper.DbfPersonRegDocToOwnerList(clients, *regDocs, *owners);
                mapper.DbfAccountToOwnerList(clients, *accounts, *owners, *bankPropAccounts, *bankProps);
            });
        } catch (const std::exception& e) {
            // An error between Append and Post leaves a table with a half-filled row. It is
            // dropped here because the next client uses the same queries.
            for (TKVBADOQuery* table : {owners.get(), phones.get(), regDocs.get(), bankProps.get(), accounts.get(),
                                        bankPropAccounts.get()})
                if (table->State() == dsEdit || table->State() == dsInsert)
                    table->Cancel();
            AddToActionLog(QStringLiteral("[Ошибка]Клиент") + label + QStringLiteral(" не загружен: ") +
                           RequisitesFailureText(e));
            continue;
        }
        // Reached only when the client's transaction has ended without an error; skipped and
        // failed clients leave the flag as it was.
        ImportedFlag() = true;
    }
}

bool TImportDataSet::CheckClientType(TDataSet& clients)
{
    const QString type = RequisitesClientText(clients, "Type");
    if (type == QLatin1String("1") || type == QLatin1String("2") || type == QLatin1String("3"))
        return false;
    const int kind = FAskPersonKind(QStringLiteral("Не определен тип клиента (") + RequisitesClientText(clients, "OwnerID") +
                                    QStringLiteral(") ") + RequisitesClientText(clients, "Name"));
    if (kind == kPersonKindCancelled)
        return true;
    // An answer that is neither kind leaves Type unchanged and the client is still imported;
    // PersonTypeFromDbf then treats him as an individual.
    if (kind != kPersonKindFiz && kind != kPersonKindLegl)
        return false;
    TField* field = clients.FindField(QStringLiteral("Type"));
    if (!field)
        return false;
    // An individual is stored as 1, never 3. The answer has to be posted into the record because
    // the mapper reads Type from it again, as text or number according to the field.
    const int chosen = kind == kPersonKindFiz ? 1 : 2;
    clients.Edit();
    field->SetValue(IsStringFieldType(field->DataType()) ? QVariant(QString::number(chosen)) : QVariant(chosen));
    clients.Post();
    return false;
}

// On Cancel, replace is left untouched and the caller ends the loop. A plain yes or no holds for
// this client alone. After "no to all" the result is true with replace false, so existing clients
// are passed over while new ones are still added.
bool TImportDataSet::DecideReplace(const QString& label, bool& replace)
{
    if (FAnswerForAll != 0) {
        replace = FAnswerForAll == IDYESTOALL;
        return true;
    }
    const int answer = MsgYesNoToAllCancel(label + QStringLiteral(" - Клиент с таким кодом существует, заменить?"));
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYESTOALL || answer == IDNOTOALL)
        FAnswerForAll = answer;
    replace = answer == IDYES || answer == IDYESTOALL;
    return true;
}
