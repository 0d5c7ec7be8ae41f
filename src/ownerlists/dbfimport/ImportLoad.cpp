/*
 * Loads the staged rows of a client's file into the owner list of an order. Run first proves the
 * whole file: the first row's date and depositor, then every row against the staging table of the
 * database, then every row against the order. Only after that does it import the rows one by one,
 * each giving a holder, a security balance and, for a pledge, a blocked quantity. FImported
 * remembers the owners added during the run, so that later rows of the file can join them or get a
 * code of their own. A refusal or an exception on the way takes the order back to the points saved
 * at the start.
 */
#include "ownerlists/dbfimport/ImportLoad.h"

#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/data/DBLib.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/text/Bcd.h"
#include "core/text/StrUtils.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "editing/LogViewer.h"
#include "ownerlists/dbfimport/ImportTargets.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/ShareholderCodes.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kStagingId = QStringLiteral("ol_tempdbf_id");
// MakeUniqueCode keeps the codes it forms within this width; the message in FindOrAddOwner names
// the same 12 characters.
constexpr int kOwnerCodeWidth = 12;

// Pending edits of the list and its bound controls left alone while the import runs.
class TControlsPause
{
public:
    explicit TControlsPause(TDBOrder62& order) : FOrder(order) { FOrder.DisableControls(); }
    // Runs on every way out of Run, exceptions included, so the controls do not stay disabled.
    ~TControlsPause() { FOrder.EnableControls(); }
    TControlsPause(const TControlsPause&) = delete;
    TControlsPause& operator=(const TControlsPause&) = delete;

private:
    TDBOrder62& FOrder;
};

// Rounds up, so the first of 300 rows already shows 1 percent; the lower bound of 1 keeps a count
// of zero from dividing.
void ShowStep(int done, int count, const QString& text)
{
    ShowProgressWindow(int(std::ceil(100.0 * done / qMax(1, count))), text);
}

// The number that follows the code in an owner code made of it ("A1_3" and
// "A13" after "A1" are 3); 0 when none does.
int NumberAfter(const QString& code, const QString& made)
{
    if (!made.startsWith(code, Qt::CaseInsensitive))
        return 0;
    QString rest = made.mid(code.size()).trimmed();
    if (rest.startsWith(QLatin1Char('_')))
        rest.remove(0, 1);
    // What follows must be a number as a whole: "A10_2" after "A1" leaves "0_2", which does not
    // parse and counts as 0, as does a number too large for int.
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// The backslash goes first; done later, it would double the ones put before "%" and "_". "A_1%"
// becomes "A\_1\%".
QString LikeEscaped(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

bool IsRowEditing(const TDataSet& data)
{
    return data.State() == dsEdit || data.State() == dsInsert;
}

} // namespace

// The query's condition is false for every row, so it brings only the columns' types and widths.
// The staging dataset takes them from the table instead of repeating them here; a target the table
// has no column for is left out.
std::unique_ptr<TKVBClientDataSet> CreateStagingDataSet()
{
    const std::unique_ptr<TKVBQuery> columns =
        OpenParamQuery(QStringLiteral("select * from ol_tempdbf where 1 <> 1"), {});
    auto staging = std::make_unique<TKVBClientDataSet>();
    const auto add = [&](const QString& name) {
        if (const TField* field = columns->FindField(name))
            staging->FieldDefs().push_back({name, field->DataType(), field->Size(), field->Precision(), QString(), false});
    };
    add(kStagingId);
    for (const TImportTarget& target : ImportTargets())
        add(QLatin1String(target.name));
    staging->CreateDataSet();
    return staging;
}

TOwnerListDbfImport::TOwnerListDbfImport(TDBOrder62* order, TDataSet& staging, TImportDbfToZelt& importer)
    : FOrder(order), FStaging(staging), FImporter(importer), FImported(std::make_unique<TKVBClientDataSet>())
{
}

// Defined here because deleting FImported needs the full type of TKVBClientDataSet.
TOwnerListDbfImport::~TOwnerListDbfImport() = default;

// A field the dataset lacks reads the same as an empty one, so callers need no check of their own
// for optional columns.
QString TOwnerListDbfImport::Text(const char* field) const
{
    const TField* found = FStaging.FindField(QLatin1String(field));
    return found ? found->AsString().trimmed() : QString();
}

// Takes the date set on the import first, then the one in the order's open header, which may hold
// edits not yet saved, and asks the database only when neither is there.
QDate TOwnerListDbfImport::RecordDate()
{
    if (FRecordDate.isValid())
        return FRecordDate;
    if (TDataSet* header = FOrder->tblOrder62(); header && header->FindField(QStringLiteral("record_date")))
        return header->FieldByName(QStringLiteral("record_date")).AsDateTime().date();
    return GetParamValue(QStringLiteral("select record_date from ol_order62 where doc_id = :P0"), {FOrder->DocId()})
        .toDate();
}

// Called for the first row before anything else, to refuse a wrong file early, and again for each
// row by CheckRow. An absent or empty FIXDATE becomes an invalid date, which differs from any real
// record date and so is refused. The depositor's code is not compared for the depository's file.
void TOwnerListDbfImport::CheckRecordDateAndDepositor(const QString& failurePrefix)
{
    const TField* fixField = FStaging.FindField(QStringLiteral("FIXDATE"));
    const QDate fixDate = fixField && !fixField->IsNull() ? fixField->AsDateTime().date() : QDate();
    if (fixDate != RecordDate())
        throw ECheckEthalonTable(failurePrefix + QStringLiteral("Дата фиксации в файле ") +
                                 FormatDateWords(QStringLiteral(" г."), QString(), false, fixDate) +
                                 QStringLiteral(" не совпадает с указанной в распоряжении"));
    if (!FDbfFromDpo && Text("FIRMID") != FContragC.trimmed())
        throw ECheckEthalonTable(failurePrefix +
                                 QStringLiteral("Код депонента в импортируемом файле отличен от указанного в поручении"));
}

// Uses the database as a test of the rows, then sorts them in memory. The rows are inserted under
// one common id and deleted by that id in the same transaction. A row the table refuses ends as
// ECheckEthalonTable, which Run shows as a message instead of passing on.
void TOwnerListDbfImport::SortThroughStagingTable()
{
    const int id = GetCounterList()->GetNextID(QStringLiteral("ol_tempDBF_id"));
    QStringList columns;
    QStringList params;
    QVector<TFieldType> types;
    for (int i = 0; i < FStaging.FieldCount(); ++i) {
        columns << FStaging.Fields(i).FieldName();
        params << QStringLiteral(":P%1").arg(i);
        types << FStaging.Fields(i).DataType();
    }
    // With only the fields ol_tempdbf_id and OwnerID this would read "insert into ol_tempdbf
    // (ol_tempdbf_id, OwnerID) values (:P0, :P1)". The names, parameters, types and values must
    // keep the same field order.
    const QString insert = QStringLiteral("insert into ol_tempdbf (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    const int ownerField = FStaging.FieldByName(QStringLiteral("OwnerID")).Index();
    std::vector<std::pair<QString, QVariantList>> rows;
    const int count = FStaging.RecordCount();
    // Every row must be one the staging table takes; none stays there.
    try {
        InThreadTransaction([&] {
            for (FStaging.First(); !FStaging.Eof(); FStaging.Next()) {
                ShowStep(int(rows.size()) + 1, count, QStringLiteral("подготовка к импорту"));
                QVariantList values;
                for (int i = 0; i < FStaging.FieldCount(); ++i)
                    values << (FStaging.Fields(i).FieldName().compare(kStagingId, Qt::CaseInsensitive) == 0
                                   ? QVariant(id)
                                   : FStaging.Fields(i).Value());
                ExecParamSQL(insert, values, types);
                // The sort key is trimmed and in upper case, so "ab1 " and "AB1" come next to each
                // other; the values themselves stay as the file has them.
                rows.emplace_back(values.at(ownerField).toString().trimmed().toUpper(), values);
            }
            ExecParamSQL(QStringLiteral("delete from ol_tempdbf where ol_tempdbf_id = :P0"), {id});
        });
    } catch (const std::exception& e) {
        throw ECheckEthalonTable(QStringLiteral("Не удалось подготовить данные к импорту:\r\n") +
                                 QString::fromUtf8(e.what()));
    }
    // By owner code; the rows of one owner keep the file's order, so that
    // the first of them decides who keeps the code.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The dataset is emptied only now, when the table has taken every row and the values are held
    // in rows; a failure above leaves its contents alone. The refilled rows carry the common id in
    // ol_tempdbf_id.
    while (!FStaging.IsEmpty()) {
        FStaging.First();
        FStaging.Delete();
    }
    for (const auto& row : rows) {
        FStaging.Append();
        for (int i = 0; i < row.second.size() && i < FStaging.FieldCount(); ++i)
            FStaging.Fields(i).SetValue(row.second.at(i));
        FStaging.Post();
    }
}

// Throws ECheckEthalonTable at the first thing wrong with the current row. It is more than a
// check: when the order came without securities, it also adds the row's security to the order's
// list, which AddRowSecurity later searches.
void TOwnerListDbfImport::CheckRow(bool restsWereEmpty)
{
    const QString owner = Text("OwnerID");
    if (owner.isEmpty())
        throw ECheckEthalonTable(QStringLiteral("Пустое значение кода клиента, импорт не возможен."));
    CheckRecordDateAndDepositor(QString());
    if (FOrder->BankPropType() == bptCurrency && Text("currency_c") != FOrderCurrencyCode.trimmed()) {
        const QString currency = Text("currency_c");
        throw ECheckEthalonTable(
            QStringLiteral("Импорт невозможен, т.к. валюта банковских реквизитов владельца (%1, ownerid = %2) не "
                           "соответствует валюте КД (%3)")
                .arg(currency.isEmpty() ? QStringLiteral("<Пусто>") : currency, owner, FOrderCurrencyCode.trimmed()));
    }
    // A quantity that is no number would stop the loading half-way.
    bool numeric = false;
    TBcd::fromString(Text("QUANTITY").isEmpty() ? QStringLiteral("0") : Text("QUANTITY"), &numeric);
    if (!numeric)
        throw ECheckEthalonTable(QStringLiteral("Количество ценных бумаг «%1» владельца %2 не является числом")
                                     .arg(Text("QUANTITY"), owner));
    const QString securityId = Text("securityid");
    const QString regNum = Text("reg_num");
    const QString secClass = Text("sec_class");
    const QString secCat = Text("sec_cat");
    // With securities already in the order, the file may name only those. With none at the start,
    // an unknown one is added, so a second row with the same security finds it here.
    if (!FOrder->FindSecurityFromOrderRest(securityId, regNum, secClass, secCat)) {
        if (!restsWereEmpty)
            throw ECheckEthalonTable(QStringLiteral("Перечень ценных бумаг не совпадает с указанным в распоряжении.%1")
                                         .arg(securityId.isEmpty()
                                                  ? QStringLiteral(" (Поля dbf-файла: REG_NUM, SEC_CLASS, SEC_CAT)")
                                                  : QString()));
        const TField* regDate = FStaging.FindField(QStringLiteral("reg_date"));
        FOrder->AddRestFromDBF(securityId, regNum,
                               regDate && !regDate->IsNull() ? regDate->AsDateTime().date() : QDate(), secClass,
                               secCat);
    }
    if (!secClass.isEmpty() && !ImportSecurityClasses().contains(secClass))
        throw ECheckEthalonTable(QStringLiteral("Для цб %1 вид %2 не соответствует допустимым значениям (%3)")
                                     .arg(regNum, secClass, ImportSecurityClasses().join(QStringLiteral(", "))));
    // Needed only where the file itself supplies the list: a row with a securityid passes without
    // class or number, while one with reg_num alone is refused. The security may have been added
    // above by then; Run's return to the saved points covers that.
    if (restsWereEmpty && securityId.isEmpty() && (secClass.isEmpty() || regNum.isEmpty()))
        throw ECheckEthalonTable(
            QStringLiteral("Поля Вид цб (sec_class), Рег.номер цб (reg_num) обязательны для заполнения"));
}

// Goes through the whole file before any owner is imported, so a bad last row is reported before
// the old list is deleted or a holder added.
void TOwnerListDbfImport::CheckRows(bool restsWereEmpty)
{
    const int count = FStaging.RecordCount();
    int done = 0;
    for (FStaging.First(); !FStaging.Eof(); FStaging.Next()) {
        ShowStep(++done, count, QStringLiteral("Проверка"));
        CheckRow(restsWereEmpty);
    }
}

// Takes the largest number already used after the code, in the directory or among the owners added
// in this run, and goes one higher. With "A1_3" and "A12" present, "A1" gives "A1_4". An empty
// result means that no form fits the width.
QString TOwnerListDbfImport::MakeUniqueCode(const QString& code) const
{
    const QString base = code.trimmed().toUpper();
    int largest = 0;
    // The code's own characters are no pattern: "_" and "%" of it are escaped.
    const std::unique_ptr<TKVBQuery> directory =
        OpenParamQuery(QStringLiteral("select person_code from rd_owner_list where person_code like :P0"),
                       {LikeEscaped(base) + QLatin1Char('%')});
    for (directory->First(); !directory->Eof(); directory->Next())
        largest = qMax(largest, NumberAfter(base, directory->Fields(0).AsString().trimmed()));
    // Codes given earlier in this run are counted from FImported; without them two owners of the
    // same file could get the same new code.
    if (FImported->Active()) {
        const int field = FImported->FieldByName(QStringLiteral("client_code")).Index();
        for (int row = 0; row < FImported->RecordCount(); ++row)
            largest = qMax(largest, NumberAfter(base, FImported->ValueAt(row, field).toString().trimmed()));
    }
    // The underscore is dropped when it costs the width: a base of 10 characters and number 10
    // make 13 with it and 12 without. A base of 11 characters and number 10 would still make 13,
    // so the result is empty.
    QString candidate = base + QLatin1Char('_') + QString::number(largest + 1);
    if (candidate.size() > kOwnerCodeWidth)
        candidate = base + QString::number(largest + 1);
    return candidate.size() <= kOwnerCodeWidth ? candidate : QString();
}

// Leaves the order's holders on the owner the row belongs to, reusing one added earlier in the run
// or adding a new one; added tells ImportRow whether the owner's details are still to be filled
// in. False means that no code could be formed, which ends the whole import.
bool TOwnerListDbfImport::FindOrAddOwner(bool& added)
{
    added = false;
    QString code = Text("OwnerID").toUpper();
    bool taken = false;
    int knownHolder = -1;
    // These fields belong to the holding or to the staging table, not to the person, and may
    // differ between rows of one owner.
    static const QStringList ignored{QStringLiteral("SECURITYID"), QStringLiteral("QUANTITY"),
                                     QStringLiteral("PLEDGE"), kStagingId};
    const int ownerField = FImported->FieldByName(QStringLiteral("OwnerID")).Index();
    for (FImported->First(); !FImported->Eof(); FImported->Next()) {
        if (FImported->ValueAt(FImported->CurrentRow(), ownerField).toString().trimmed() != Text("OwnerID"))
            continue;
        // The code is taken once an added owner bears it. If "A1" came first and a second "A1" in
        // the file is matched to no earlier row, the second becomes "A1_1" when the directory has
        // no numbered code after "A1", and a third "A1_2".
        if (FImported->FieldByName(QStringLiteral("client_code")).AsString() == code)
            taken = true;
        QString differing;
        if (knownHolder < 0 && FindDifferentField(*FImported, FStaging, ignored, differing))
            knownHolder = FImported->FieldByName(QStringLiteral("id_shareholder")).AsInteger();
    }
    TKVBADOClientDataSet& holders = FOrder->tblShareholders();
    if (knownHolder >= 0) {
        // The holder may be out of reach in the current register list, so the search is repeated
        // after moving to the default list for additions. A second miss is thrown, and Run undoes
        // the import.
        if (!holders.Locate(QStringLiteral("ol_shareholder_id"), knownHolder)) {
            FOrder->LocateToDefaultRegisterList(rlcAdd);
            if (!holders.Locate(QStringLiteral("ol_shareholder_id"), knownHolder))
                throw ECheckEthalonTable(QStringLiteral("Владелец %1 не найден в списке").arg(code));
        }
        holders.Edit();
        return true;
    }
    FOrder->LocateToDefaultRegisterList(rlcAdd);
    if (taken) {
        // When the code is too long to take a number, one is formed from "X" instead, such as
        // "X_1"; the warning comes only if that fails too.
        QString unique = MakeUniqueCode(code);
        if (unique.isEmpty())
            unique = MakeUniqueCode(QStringLiteral("X"));
        if (unique.isEmpty()) {
            MsgWarning(code + QStringLiteral(" - Владелец с таким кодом уже существует. ") +
                       QStringLiteral("Идентификатор для нового владельца не может быть сформирован, т.к. с "
                                      "добавлением уникального числа превышает 12 символов."));
            return false;
        }
        code = unique;
    }
    FOrder->AddShareholder(scAdd);
    // The id is read from the new holder before its codes are written, because shareholder_code is
    // built from the code and this id.
    const int holderId = holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    holders.Edit();
    holders.FieldByName(QStringLiteral("sh_dtl_code")).SetValue(code);
    holders.FieldByName(QStringLiteral("shareholder_code")).SetValue(AppendIdToCode(code, holderId));
    holders.Post();
    // FImported gets a row per added owner, not per file row: the staging fields as the file gave
    // them, plus the code really given and the holder's id. Later rows are compared with these,
    // and MakeUniqueCode counts their codes.
    FImported->Append();
    for (int i = 0; i < FStaging.FieldCount(); ++i)
        if (TField* field = FImported->FindField(FStaging.Fields(i).FieldName()))
            field->SetValue(FStaging.Fields(i).Value());
    FImported->FieldByName(QStringLiteral("client_code")).SetValue(code);
    FImported->FieldByName(QStringLiteral("id_shareholder")).SetValue(holderId);
    FImported->Post();
    added = true;
    return true;
}

// Writes the person's details from the current staging row to the current holder. It serves both a
// newly added owner and the copy made by ReplaceRegisteredOwner, so documents and phones are
// filled in only where there are none yet.
void TOwnerListDbfImport::FillNewOwner()
{
    TKVBADOClientDataSet& holders = FOrder->tblShareholders();
    // The holder must be in edit before the importer writes to it. Whether it is still so
    // afterwards is asked again below, and only then is it posted.
    if (!IsRowEditing(holders))
        holders.Edit();
    FImporter.DbfAnketaToOrder62(FStaging, holders);
    FImporter.DbfBanksToOrder62(FStaging, holders, FOrder->tbl(o62BankProps));
    FImporter.DbfTaxExemptToOrder62(FStaging, FOrder->tbl(o62TaxExempts), holders);
    if (IsRowEditing(holders))
        holders.Post();
    FOrder->ClearDisabledFieldListShareholder();
    TKVBADOClientDataSet& documents = FOrder->tbl(o62PersonRegDocs);
    if (documents.IsEmpty()) {
        FImporter.DbfPersonRegDocToOrder62(FStaging, documents, holders);
        // Only a document just created from the file is retyped as OGRN, and only when both marks
        // are present in the row.
        if (!documents.IsEmpty() && Text("OGRNDOC") == QLatin1String("Y") && Text("DOCUM") == QLatin1String("6")) {
            documents.Edit();
            documents.FieldByName(QStringLiteral("doc_type")).SetValue(QStringLiteral("OGRN"));
            documents.Post();
        }
    }
    if (FOrder->tbl(o62Phones).IsEmpty())
        FImporter.DbfPhoneToOrder62(FStaging, FOrder->tbl(o62Phones), holders);
}

// Adds the row's quantity to the current holder's balance in that security, so the holder must be
// in place before the call. False ends the import.
bool TOwnerListDbfImport::AddRowSecurity()
{
    TKVBADOClientDataSet& holders = FOrder->tblShareholders();
    if (IsRowEditing(holders))
        holders.Post();
    const QString securityId = Text("SECURITYID");
    const QString regNum = Text("REG_NUM");
    const QString secClass = Text("sec_class");
    const QString secCat = Text("sec_cat");
    // Besides confirming the security, the look-up comes before AppendOneSecurityToSecBalance,
    // which is handed tblOrderRest as it then stands.
    if (!FOrder->FindSecurityFromOrderRest(securityId, regNum, secClass, secCat)) {
        MsgWarning(QStringLiteral("Код бумаги ") + (securityId.isEmpty() ? regNum : securityId) +
                   QStringLiteral(" отсутствует в списке, продолжение импорта невозможно"));
        return false;
    }
    TKVBADOClientDataSet& balances = FOrder->tblSecBalances();
    if (FOrder->FindSecurityFromSecBalances(securityId, regNum, secClass, secCat))
        balances.Edit();
    else
        FOrder->AppendOneSecurityToSecBalance(FOrder->tblOrderRest(), false);
    TField& total = balances.FieldByName(QStringLiteral("total_quantity"));
    const QString held = total.AsString().trimmed();
    const QString quantity = Text("QUANTITY").isEmpty() ? QStringLiteral("0") : Text("QUANTITY");
    // Rows of one owner and security add up: 100 held and 50 in the row give 150. The sum is made
    // in TBcd, not in floating point, and CheckRow has already made sure that the quantity is a
    // number.
    total.SetValue(((held.isEmpty() ? TBcd(0) : TBcd::parse(held)) + TBcd::parse(quantity)).toString());
    balances.Post();
    if (Text("PLEDGE").toLower() != QStringLiteral("да"))
        return true;
    // A pledged row blocks its own quantity, not the total: after 100 free and 50 pledged the
    // balance is 150 with 50 blocked. The rows are tied by ids, the blocked quantity to the
    // balance and the block type to the blocked quantity, so each id is needed before the row that
    // refers to it.
    const int balanceId = balances.FieldByName(QStringLiteral("ol_sec_balance_id")).AsInteger();
    TKVBADOClientDataSet& blocked = FOrder->tbl(o62Blocked);
    blocked.Append();
    const int blockedId = TDBOrder62::NewId(o62Blocked);
    blocked.FieldByName(QStringLiteral("ol_blocked_id")).SetValue(blockedId);
    blocked.FieldByName(QStringLiteral("ol_sec_balance_id")).SetValue(balanceId);
    blocked.FieldByName(QStringLiteral("blocked_quantity")).SetValue(quantity);
    blocked.Post();
    TKVBADOClientDataSet& blockType = FOrder->tbl(o62BlockType);
    blockType.Append();
    blockType.FieldByName(QStringLiteral("ol_block_type_id")).SetValue(TDBOrder62::NewId(o62BlockType));
    blockType.FieldByName(QStringLiteral("ol_blocked_id")).SetValue(blockedId);
    blockType.FieldByName(QStringLiteral("block_type_code")).SetValue(QStringLiteral("OTHR"));
    blockType.Post();
    return true;
}

// For an order that changes the list with replacement of holders, turns a row whose owner is
// already registered into a pair: the registered holder as deleted and a copy of it as added, with
// the file's data. The result says whether the import may go on, done whether the row is finished;
// true with done unset sends the row the usual way in ImportRow.
bool TOwnerListDbfImport::ReplaceRegisteredOwner(const QString& code, bool& done)
{
    done = false;
    if (FOrder->Destination() != o62dChange || FOptions.shareholderImportType != Replace ||
        FOrder->CorpActionId() <= 0)
        return true;
    TDBOrder62* registered = FOrder->CorpActionDB();
    if (!registered || registered->tblRegisterList().IsEmpty())
        return true;
    registered->tblRegisterList().First();
    TKVBADOClientDataSet& theirs = registered->tblShareholders();
    bool found = false;
    for (theirs.First(); !theirs.Eof(); theirs.Next()) {
        // The loop stops on the match because SaveShareholder is given no code and relies on the
        // holder the dataset stands on.
        found = theirs.FieldByName(QStringLiteral("sh_dtl_code")).AsString().trimmed().compare(code, Qt::CaseInsensitive) == 0;
        if (found)
            break;
    }
    if (!found)
        return true;
    FOrder->AddRegisterList(rlcChange);
    // The order of calls matters: the saved data goes into the holder marked as deleted, then the
    // copy is made, and only then does the file's data overwrite the copy, leaving the deleted one
    // as registered.
    FOrder->AddShareholder(scDel);
    FOrder->RestoreSavedShareholder(registered->SaveShareholder());
    FOrder->CopyShareholder(scAdd);
    FillNewOwner();
    if (!AddRowSecurity())
        return false;
    TKVBADOClientDataSet& holders = FOrder->tblShareholders();
    // The code is built anew from the copy's own ol_shareholder_id.
    holders.Edit();
    holders.FieldByName(QStringLiteral("shareholder_code"))
        .SetValue(AppendIdToCode(holders.FieldByName(QStringLiteral("sh_dtl_code")).AsString().trimmed(),
                                 holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger()));
    holders.Post();
    FOrder->ClearDisabledFieldListShareholder();
    done = true;
    return true;
}

// Details are filled in only for an added owner, so further rows of a known owner bring nothing
// but their security and quantity.
bool TOwnerListDbfImport::ImportRow()
{
    bool replaced = false;
    if (!ReplaceRegisteredOwner(Text("OwnerID").toUpper(), replaced))
        return false;
    if (replaced)
        return true;
    bool added = false;
    if (!FindOrAddOwner(added))
        return false;
    if (added)
        FillNewOwner();
    return AddRowSecurity();
}

// True only when every row was imported. An expected refusal shows its message and returns false;
// any other exception is passed on after the order has been restored.
bool TOwnerListDbfImport::Run()
{
    if (!FOrder)
        throw Exception(QStringLiteral(" Значение DBO62 = nil"));
    // Kept from before the checks, since CheckRow adds securities and the list would no longer be
    // empty from the second row on.
    const bool restsWereEmpty = FOrder->tblOrderRest().IsEmpty();
    ClearActionLog();
    // Rebuilt for each run, so owners remembered from an earlier one do not count. It has the
    // staging fields plus the code and the holder's id that FindOrAddOwner writes.
    FImported->Close();
    FImported->FieldDefs().clear();
    for (int i = 0; i < FStaging.FieldCount(); ++i) {
        const TField& field = FStaging.Fields(i);
        FImported->FieldDefs().push_back({field.FieldName(), field.DataType(), field.Size(), field.Precision(),
                                          QString(), false});
    }
    FImported->FieldDefs().push_back({QStringLiteral("client_code"), ftString, 20, 0, QString(), false});
    FImported->FieldDefs().push_back({QStringLiteral("id_shareholder"), ftInteger, 0, 0, QString(), false});
    FImported->CreateDataSet();
    if (FStaging.IsEmpty()) {
        MsgWarning(QStringLiteral("В файле нет строк для импорта"));
        return false;
    }
    ScopedProgressWindow progress;
    // Declared outside the try, so the controls are still disabled while a handler below restores
    // the order.
    TControlsPause pause(*FOrder);
    const QVector<int> before = FOrder->SaveDataPoints();
    try {
        FStaging.First();
        CheckRecordDateAndDepositor(QString());
        SortThroughStagingTable();
        CheckRows(restsWereEmpty);
        // Asked only after the whole file has passed the checks, so the old list is not given up
        // for a file that is then refused.
        if (FOptions.listImportType == FullReplace && FOrder->ShareHolderExists()) {
            if (!MsgYesNo(QStringLiteral("Документ уже содержит список владельцев ценных бумаг. Продолжение "
                                         "приведет к удалению старого списка. Продолжать?"))) {
                // Even a "no" has something to undo: the checks may have added securities to the
                // order.
                FOrder->RestoreDataToPoints(before);
                return false;
            }
            FOrder->DeleteRegisterList();
        }
        const int count = FStaging.RecordCount();
        int done = 0;
        for (FStaging.First(); !FStaging.Eof(); FStaging.Next()) {
            ShowStep(++done, count, QStringLiteral("Импорт данных"));
            // ImportRow has already told the user why it stopped; the rows imported before this
            // one are taken back as well.
            if (!ImportRow()) {
                FOrder->RestoreDataToPoints(before);
                return false;
            }
        }
    } catch (const ECheckEthalonTable& e) {
        FOrder->RestoreDataToPoints(before);
        MsgWarning(e.message());
        return false;
    } catch (...) {
        FOrder->RestoreDataToPoints(before);
        throw;
    }
    return true;
}
