/*
 * Does two separate jobs around accounts and owners. The form edits one bank account through edits
 * bound to dataset fields, and its captions double as the names used in its required checks. The
 * export reads the owners with their accounts, turns them into rows with the help of a per-owner
 * document query, and hands the rows to the workbook writer. The writer gets a temporary folder
 * and a callback that fetches the template from the database, so the folder has to live until the
 * writing ends.
 */
#include "directories/editors/DirectoryItemPayOrderAccount.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/RunFolder.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "directories/editors/OwnerListExcelExport.h"
#include "documents/signer/FileNameProviders.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <QTemporaryDir>

namespace {

// Returns the label so that the form can keep it: SetChecks later takes the field's name for its
// messages from this label's text. The object name is set here because GridRow is given the
// caption and the edit alone.
QLabel* Row(QGridLayout* grid, const char* name, const QString& caption, QWidget* edit)
{
    QLabel* label = PageBuilder::GridRow(*grid, caption, edit);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The owner's rows: every active owner held by the participant (or by no
// one), one row per account, the owner's accounts together in the order they
// were added.
const QString kOwnersSql = QStringLiteral(
    "select  o_l.owner_list_id,\r\n"
    "        o_l.name,\r\n"
    "        ltrim(rtrim(coalesce(o_l.reg_index, '') || ' ' || cast(o_l.reg_address as varchar(1000)))) as "
    "index_address,\r\n"
    "        o_l.reg_country,\r\n"
    "        f_get_own_code() as holder_code,\r\n"
    "        case\r\n"
    "          when o_l.holder_code is null then (select name from q_deponents where person_code = f_get_own_code() "
    "limit 1)\r\n"
    "          when o_l.holder_code = f_get_own_code() then o_l.name\r\n"
    "        end holder_name,\r\n"
    "        o_l.person_type,\r\n"
    "        o_l.inn,\r\n"
    "        o_l.ogrn,\r\n"
    "        o_l.state,\r\n"
    "        o_a.account_type,\r\n"
    "        o_a.account_code\r\n"
    "from rd_owner_list o_l\r\n"
    "left join rd_owner_account o_a on o_l.owner_list_id = o_a.owner_list_id\r\n"
    "where o_l.state = 'A'\r\n"
    "  and (o_l.holder_code is null or o_l.holder_code = f_get_own_code())\r\n"
    "order by o_l.owner_list_id, o_a.owner_account_id");

// An owner's registered documents with their types in the depository's codes.
const QString kRegisteredDocsSql = QStringLiteral(
    "select case r_d.doc_type\r\n"
    "         when 'OGRN' then r_d.doc_num\r\n"
    "         else ltrim(rtrim(coalesce(replace(r_d.doc_ser, '-', ''), '') || ' ' || cast(r_d.doc_num as varchar)))\r\n"
    "       end as doc_ser_num,\r\n"
    "       case\r\n"
    "         when r_d.doc_type in ('OGRN', 'TXID', 'RBIC', 'CCPT', 'INCR', 'BIRT', 'FCCP', 'LICS', 'OTHR', 'KVBR', "
    "'FIIN', 'CORP') then r_d.doc_type\r\n"
    "         when r_d.doc_type = '21' then 'CCPT'\r\n"
    "         when r_d.doc_type = '03' then 'BIRT'\r\n"
    "         when r_d.doc_type = '10' then 'FCCP'\r\n"
    "         else 'OTHR'\r\n"
    "       end as doc_type\r\n"
    "from person_reg_docs r_d\r\n"
    "where r_d.person_id = :P0\r\n"
    "  and r_d.person_type = 'DO'\r\n"
    "order by r_d.person_reg_doc_id");

// Gives one element per account, not per owner: an owner with three accounts comes back as three
// neighbouring elements that repeat the owner's values. The left join keeps an owner with no
// account as a single element whose account fields are NULL in the query. The sort by
// owner_list_id is what keeps an owner's elements together, so keep it if the query changes.
std::vector<TOwnerListQueryRow> ReadOwners()
{
    std::vector<TOwnerListQueryRow> rows;
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(kOwnersSql, {});
    for (; !q->Eof(); q->Next()) {
        // The reference is good until the next emplace_back, which may move the vector's storage;
        // that is why each pass takes a new one.
        TOwnerListQueryRow& row = rows.emplace_back();
        row.owner.owner_list_id = q->FBNI(QStringLiteral("owner_list_id"));
        row.owner.name = q->FBNS(QStringLiteral("name"));
        row.owner.index_address = q->FBNS(QStringLiteral("index_address"));
        row.owner.reg_country = q->FBNS(QStringLiteral("reg_country"));
        row.owner.holder_code = q->FBNS(QStringLiteral("holder_code"));
        // For an owner with no holder code the query takes this name from q_deponents by the own
        // code; when the holder is the own code it takes the owner's name. The WHERE clause admits
        // no other holder, so the CASE needs no ELSE.
        row.owner.holder_name = q->FBNS(QStringLiteral("holder_name"));
        row.owner.person_type = q->FBNS(QStringLiteral("person_type"));
        row.owner.state = q->FBNS(QStringLiteral("state"));
        row.inn = q->FBNS(QStringLiteral("inn"));
        row.ogrn = q->FBNS(QStringLiteral("ogrn"));
        row.account_type = q->FBNS(QStringLiteral("account_type"));
        row.account_code = q->FBNS(QStringLiteral("account_code"));
    }
    return rows;
}

// Runs one query per call for one owner and returns the documents in the order of their ids; an
// owner without documents gives an empty array. ExportOwnerListToExcel passes this function to the
// row builder as its source of documents.
TDocsArray ReadRegisteredDocs(int ownerListId)
{
    TDocsArray docs;
    // The id is bound to :P0 as an integer. The query removes dashes from the series: "45-10" with
    // number 123456 reads "4510 123456", and with no series just "123456". An OGRN gives its
    // number alone. Types are mapped as well: '21' comes back as CCPT, and a type outside the
    // list, such as '99', as OTHR.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(kRegisteredDocsSql, {ownerListId}, {ftInteger});
    for (; !q->Eof(); q->Next())
        docs.push_back({q->FBNS(QStringLiteral("doc_type")), q->FBNS(QStringLiteral("doc_ser_num"))});
    return docs;
}

} // namespace

// Each edit is tied to its dataset field by the name given here, and SetChecks uses the same four
// field names, so a renamed field must change in both places. Prepare comes last, once the edits
// and labels exist and are laid out.
TfrmDirectoryItemPayOrderAccount::TfrmDirectoryItemPayOrderAccount(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemPayOrderAccount"));
    setWindowTitle(QStringLiteral("Банковский счет для ППП"));
    auto* grid = new QGridLayout;
    edNumber = PageBuilder::TextEdit(pnBody, QStringLiteral("edNumber"), QStringLiteral("number"), 35);
    edCurrency = PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("edCurrency"), QStringLiteral("currency"),
                                             QStringLiteral("Валюты"), QStringLiteral("select * from currencies"),
                                             {{"currency_code", "Код"}, {"name", "Наименование", -75}}, 3);
    edBIC = PageBuilder::TextEdit(pnBody, QStringLiteral("edBIC"), QStringLiteral("bic"), 11);
    edOwner = PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("edOwner"), QStringLiteral("owner_code"),
                                          QStringLiteral("Клиенты и доверители"),
                                          QStringLiteral(
                                              "select * from persons\nwhere is_client = 'Y' or is_entrustor = 'Y'"),
                                          {{"person_code", "Код"}, {"short_name", "Наименование", -75}}, 12);
    lbNumber = Row(grid, "lbNumber", QStringLiteral("Номер счета"), edNumber);
    lbCurrency = Row(grid, "lbCurrency", QStringLiteral("Валюта"), edCurrency);
    lbBIC = Row(grid, "lbBIC", QStringLiteral("БИК банка"), edBIC);
    lbOwner = Row(grid, "lbOwner", QStringLiteral("Код владельца счета"), edOwner);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

TfrmDirectoryItemPayOrderAccount::~TfrmDirectoryItemPayOrderAccount() = default;

void TfrmDirectoryItemPayOrderAccount::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // With no dataset the base class is still told, but no required check is added.
    if (!DataSet)
        return;
    // The caption is read from the label at this moment, so the name in the message follows the
    // text on the form.
    AddRequiredCheck(QStringLiteral("number"), lbNumber->text());
    AddRequiredCheck(QStringLiteral("currency"), lbCurrency->text());
    AddRequiredCheck(QStringLiteral("bic"), lbBIC->text());
    AddRequiredCheck(QStringLiteral("owner_code"), lbOwner->text());
}

// Returns False when there are no owners and True once the writer has come back. An exception from
// a query, the template or the writer is not caught here: it goes on to the caller, and the
// folder's owner is destroyed on the way.
bool ExportOwnerListToExcel(const QString& fileName)
{
    // The unique_ptr must stay in scope until the workbooks are written, since the writer works
    // under this folder's path. Its destructor deletes the folder on every way out unless
    // StoreTempFiles switches that off; without a parameter store the folder is deleted.
    const std::unique_ptr<QTemporaryDir> folder = MakeRunFolder(TTypedFileNameProvider::GetTempDir());
    // Kept for a look afterwards when asked, also after a failure.
    folder->setAutoRemove(!(ParamStore() && ParamStore()->GetPBNB(QStringLiteral("StoreTempFiles"))));
    const std::vector<TOwnerListQueryRow> owners = ReadOwners();
    // An empty directory ends here with a log message, before the template is fetched or the
    // writer is called.
    if (owners.empty()) {
        LogMsgInfo(QStringLiteral("Справочник пуст."));
        return false;
    }
    // The document query goes in as a callback, so the row builder itself needs no access to the
    // database.
    const TOwnersArray rows = BuildOwnerListRows(owners, ReadRegisteredDocs);
    // The writer names the file it wants the template in, and the lambda fills that file from the
    // OWNERLISTDICTTEMPLATE control variable. This keeps the database access here and leaves the
    // writer with files.
    WriteOwnerListWorkbooks(rows, fileName, folder->path(), [](const QString& templateFile) {
        ControlVarBlobToFile(QStringLiteral("SYS"), QStringLiteral("OWNERLISTDICTTEMPLATE"),
                             QStringLiteral("Шаблон выгрузки всех владельцев ценных бумаг из справочника в формат xlsx"), true,
                             templateFile);
    });
    return true;
}
