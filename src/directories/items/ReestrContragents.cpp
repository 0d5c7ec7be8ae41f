/*
 * Maintains the directory of counterparties with their documents, accounts and ids, and exports it
 * as XML. TDbReestrContragents holds four batch queries; an observer on the counterparties filters
 * the three details by the current key. TReestrContragentsDir carries out the window's commands on
 * them, and the changes wait there until UpdateChange applies them or CancelChange drops them.
 * Work that needs the details of all counterparties, such as the export, must switch the link off
 * first and on again afterwards.
 */
#include "directories/items/ReestrContragents.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/locks/CounterList.h"
#include "directories/items/ContragentForm.h"
#include "xml/XMLDocHelper.h"

#include <QDate>
#include <QFile>
#include <QHash>

const QString sContragentPostcodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString sContragentPostcodeError =
    QStringLiteral("Поле \"Индекс\" может содержать только заглавные латинские буквы и цифры");
const QString sContragentCodeMissing = QStringLiteral("Вы должны заполнить поле \"Код контрагента\"!");

// The position is what ties a type to its caption in ContragentSchemaCaptions, so both lists must
// be changed together and in the same order.
const QStringList& ContragentSchemaTypes()
{
    static const QStringList types{QStringLiteral("PARTAD"), QStringLiteral("PARTAD_RCI"), QStringLiteral("FORALL")};
    return types;
}

const QStringList& ContragentSchemaCaptions()
{
    static const QStringList captions{QStringLiteral("Не для паев"), QStringLiteral("Для паев"),
                                      QStringLiteral("Для всех")};
    return captions;
}

// Blanks around the value and its letter case do not matter: " forall " gives 2. An unknown or
// empty type gives -1, which ContragentSchemaTypeOfIndex turns into an empty string.
int ContragentSchemaTypeIndex(const QString& storedSchemaType)
{
    return int(ContragentSchemaTypes().indexOf(storedSchemaType.trimmed().toUpper()));
}

QString ContragentSchemaTypeOfIndex(int index)
{
    return index >= 0 && index < ContragentSchemaTypes().size() ? ContragentSchemaTypes().at(index) : QString();
}

// Each line has the form "code=name", in display order; ContragentAccountTypeName depends on that
// form.
QStringList LoadContragentAccountTypes()
{
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(QStringLiteral("select partad_code, display_value from v_partad_dicts_union WHERE "
                                                  "partad_dict_id = 'ACCT' order by display_order "),
                                   {});
    QStringList lines;
    for (query.First(); !query.Eof(); query.Next())
        lines << query.Fields(0).AsString() + QLatin1Char('=') + query.Fields(1).AsString();
    return lines;
}

QString ContragentAccountTypeName(const QStringList& accountTypes, const QString& code)
{
    if (code.isEmpty())
        return QString();
    // The equals sign belongs to the prefix, so code "1" does not match the line "10=...". Only
    // the prefix is cut off, so a name may itself contain an equals sign.
    const QString prefix = code + QLatin1Char('=');
    for (const QString& line : accountTypes)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

// Characters up to code 32 pass so that control keys such as Backspace (8) keep working. The
// finished text is judged by ContragentPostcodeValid, which accepts neither control characters nor
// spaces.
bool ContragentPostcodeKeyAllowed(QChar key)
{
    return key.unicode() <= 32 || sContragentPostcodeChars.contains(key);
}

// The comparison is case-sensitive, so "12A" is valid and "12a" is not. An empty postcode is
// valid.
bool ContragentPostcodeValid(const QString& postcode)
{
    for (const QChar c : postcode)
        if (!sContragentPostcodeChars.contains(c))
            return false;
    return true;
}

// For a natural person the OGRN is always read-only, but it is cleared only while the row is being
// edited or inserted, so merely viewing a row changes nothing. An inserted "INDV" row without a
// document type gets all three effects; if the type is already set, it is kept. Any other person
// type leaves the rule at its defaults.
TContragentTypeRule ContragentTypeRule(const QString& fOrP, bool editing, bool inserting,
                                       const QString& currentDocumType)
{
    TContragentTypeRule rule;
    const bool natural = fOrP == QLatin1String("INDV");
    rule.ogrnReadOnly = natural;
    rule.clearOgrn = natural && (editing || inserting);
    if (natural && inserting && currentDocumType.isEmpty())
        rule.documTypeForNewRow = QStringLiteral("21");
    return rule;
}

namespace {

// Leading blanks stay, unlike with QString::trimmed: "  ab  " becomes "  ab".
QString TrimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// A field the dataset lacks is treated like a null one, so both give an empty text instead of an
// error.
QString Text_ReestrContragents(const TDataSet& data, const char* fieldName)
{
    const TField* field = data.FindField(QString::fromLatin1(fieldName));
    return field && !field->IsNull() ? TrimRight(field->AsString()) : QString();
}

// "YYYY-MM-DD"; empty for no date, never a formatted zero date.
QString DateText(const TDataSet& data, const char* fieldName)
{
    const TField* field = data.FindField(QString::fromLatin1(fieldName));
    if (!field || field->IsNull())
        return QString();
    const QDate date = field->AsDateTime().date();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Calls visit on each row of the detail that belongs to the counterparty.
template <class F>
void ForEachDetail(TDataSet& detail, const QVariant& contragentId, F&& visit)
{
    // A detail that is not open counts as having no rows. Otherwise the walk moves the detail's
    // cursor and leaves it at the end, and it sees only rows that the detail's current filter lets
    // through.
    if (!detail.Active())
        return;
    for (detail.First(); !detail.Eof(); detail.Next())
        if (detail.FieldByName(QStringLiteral("contragent_id")).Value() == contragentId)
            visit();
}

} // namespace

// Walks the counterparties and, for each one, the documents and accounts with its key. The details
// must come in unfiltered, or only the rows of one counterparty are found. The cursors of all
// three datasets are moved; putting them back is up to the caller.
void WriteContragentsXML(TDataSet& contragents, TDataSet& regDocs, TDataSet& accounts, const QString& fileName)
{
    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("CONTRAGENTS_REG_DEP"));
    const xmlNodePtr root = xml.Root();
    // Elements stand in the file in the order of these calls, so moving a call changes the layout
    // of the document.
    auto add = [&xml](xmlNodePtr parent, const char* name, const QString& value) {
        return xml.AppendChild(parent, QString::fromLatin1(name), value);
    };
    for (contragents.First(); !contragents.Eof(); contragents.Next()) {
        const xmlNodePtr node = xml.AppendChild(root, QStringLiteral("contragent"));
        add(node, "code", Text_ReestrContragents(contragents, "person_code"));
        add(node, "short_name", Text_ReestrContragents(contragents, "short_name"));
        add(node, "name", Text_ReestrContragents(contragents, "name"));
        const xmlNodePtr address = xml.AppendChild(node, QStringLiteral("partad_address"));
        add(address, "country", Text_ReestrContragents(contragents, "country_code"));
        add(address, "index", Text_ReestrContragents(contragents, "postal_index"));
        add(address, "address", Text_ReestrContragents(contragents, "postal_address"));
        const QString fOrP = Text_ReestrContragents(contragents, "f_or_p");
        add(node, "individual_or_entity", fOrP);
        // The key is read once per counterparty and serves both detail walks below.
        const QVariant id = contragents.FieldByName(QStringLiteral("contragent_id")).Value();
        ForEachDetail(regDocs, id, [&] {
            const QString docType = Text_ReestrContragents(regDocs, "doc_type");
            // Only "LEGL" leads to the entity form of the document; any other person type, an
            // empty one included, is written as an individual's document.
            if (fOrP == QLatin1String("LEGL")) {
                const xmlNodePtr doc = xml.AppendChild(node, QStringLiteral("entity_reg_dtls"));
                const xmlNodePtr type = xml.AppendChild(doc, QStringLiteral("reg_doc_type"));
                add(type, "entity_reg_doc_type_code", docType);
                // The type's own name is written only for the code "OTHR" here, and only for "00"
                // in the individual's branch; for other codes the code stands alone.
                if (docType == QLatin1String("OTHR"))
                    add(type, "narrative", Text_ReestrContragents(regDocs, "doc_type_name"));
                add(doc, "reg_doc_part", Text_ReestrContragents(regDocs, "doc_ser"));
                add(doc, "reg_num", Text_ReestrContragents(regDocs, "doc_num"));
                add(doc, "date_of_incorporation", DateText(regDocs, "doc_date"));
                add(doc, "reg_org", Text_ReestrContragents(regDocs, "org"));
            } else {
                const xmlNodePtr doc = xml.AppendChild(node, QStringLiteral("individual_document"));
                const xmlNodePtr type = xml.AppendChild(doc, QStringLiteral("doc_type"));
                add(type, "individual_document_type_code", docType);
                if (docType == QLatin1String("00"))
                    add(type, "narrative", Text_ReestrContragents(regDocs, "doc_type_name"));
                add(doc, "doc_ser", Text_ReestrContragents(regDocs, "doc_ser"));
                add(doc, "doc_num", Text_ReestrContragents(regDocs, "doc_num"));
                add(doc, "doc_date", DateText(regDocs, "doc_date"));
                add(doc, "org", Text_ReestrContragents(regDocs, "org"));
                add(doc, "place", Text_ReestrContragents(regDocs, "doc_place"));
            }
        });
        add(node, "ogrn", Text_ReestrContragents(contragents, "ogrn"));
        add(node, "BIC", Text_ReestrContragents(contragents, "bic"));
        add(node, "inn", Text_ReestrContragents(contragents, "inn"));
        add(node, "okpo", Text_ReestrContragents(contragents, "okpo"));
        ForEachDetail(accounts, id, [&] {
            const xmlNodePtr account = xml.AppendChild(node, QStringLiteral("account_dtls"));
            add(account, "account_id", Text_ReestrContragents(accounts, "account_code"));
            add(account, "account_type", Text_ReestrContragents(accounts, "account_type"));
            add(account, "for_documents", Text_ReestrContragents(accounts, "schema_type"));
            add(account, "security_code", Text_ReestrContragents(accounts, "security_c"));
            add(account, "security_reg_num", Text_ReestrContragents(accounts, "state_regi"));
            add(account, "comment", Text_ReestrContragents(accounts, "comment"));
            add(account, "id_type", Text_ReestrContragents(accounts, "id_type"));
            add(account, "issuer", Text_ReestrContragents(accounts, "organization"));
            add(account, "scheme_code", Text_ReestrContragents(accounts, "scheme_name"));
        });
    }
    // Values are appended above without a test for emptiness, so this step has to come after the
    // last append.
    xml.RemoveEmptyNodes();
    // The old file is removed only once the whole document is built, so an error while reading the
    // datasets leaves it untouched.
    if (QFile::exists(fileName))
        QFile::remove(fileName);
    xml.SaveToFile(fileName, true);
}

namespace {

std::unique_ptr<TKVBBatchQuery> OpenBatch_ReestrContragents(const QSqlDatabase& connection, const QString& sql)
{
    auto query = std::make_unique<TKVBBatchQuery>(connection);
    query->SetSQLText(sql);
    query->Open();
    return query;
}

// Deletes the rows of the detail that belong to the counterparty.
void DeleteDetails(TKVBBatchQuery& detail, const QVariant& contragentId)
{
    detail.First();
    // Next is called only when nothing was deleted: the loop relies on Delete leaving the cursor
    // on the following row, which another Next would skip.
    while (!detail.Eof()) {
        if (detail.FieldByName(QStringLiteral("contragent_id")).Value() == contragentId)
            detail.Delete();
        else
            detail.Next();
    }
}

} // namespace

// Passes the counterparties' notifications on to FollowMaster. A change within the row matters as
// well as a move, because a new row gets its key only after it was appended. Repeated notices cost
// little, as FollowMaster stops when the key is the same.
class TDbReestrContragents::TMasterLink : public IDataSetObserver
{
public:
    explicit TMasterLink(TDbReestrContragents& owner) : m_owner(owner) {}
    void CurrentRowChanged(TDataSet&, int) override { m_owner.FollowMaster(); }
    void RowChanged(TDataSet&, int) override { m_owner.FollowMaster(); }
    void DataSetReset(TDataSet&) override { m_owner.FollowMaster(); }

private:
    TDbReestrContragents& m_owner;
};

// Opens all four queries at once and keeps them open for the life of the object. The documents are
// limited to person type 'DR', and their person_id is read as contragent_id so that one filter
// text and one key comparison fit all three details.
TDbReestrContragents::TDbReestrContragents(const QSqlDatabase& connection)
    : FtblReestrContragents(OpenBatch_ReestrContragents(connection, QStringLiteral("select * from contragents"))),
      FtblPersonRegDocs(OpenBatch_ReestrContragents(connection,
                                  QStringLiteral("select person_reg_doc_id, person_id as contragent_id, person_type, "
                                                 "doc_type,\r\ndoc_num, doc_ser, doc_date, org, doc_type_name, doc_place\r\n"
                                                 "from person_reg_docs\r\nwhere person_type = 'DR'\r\n"
                                                 "order by person_id, person_reg_doc_id"))),
      FtblContragentAccounts(OpenBatch_ReestrContragents(connection, QStringLiteral("select * from ContragentAccounts"))),
      FtblContragentIds(OpenBatch_ReestrContragents(connection, QStringLiteral("select * from ContragentId"))),
      FIndexList(std::make_unique<TIndexList>()), FMasterLink(std::make_unique<TMasterLink>(*this))
{
    // The documents read their counterparty's key under its own name; it is written back as person_id.
    FtblPersonRegDocs->SetFieldColumn(QStringLiteral("contragent_id"), QStringLiteral("person_id"));
    // No real state of FollowMaster gives -1, as a missing key gives 0, so the first call sets the
    // filters even when the directory is empty.
    FFollowedId = -1;
    FollowMaster();
    FtblReestrContragents->AddObserver(FMasterLink.get());
}

// The observer is taken off before the members are destroyed; otherwise the query could still
// notify a link that no longer exists.
TDbReestrContragents::~TDbReestrContragents() { FtblReestrContragents->RemoveObserver(FMasterLink.get()); }

// Narrows the three details to the current counterparty. With the link switched off it does
// nothing, which lets other methods walk the counterparties without refiltering at each row.
void TDbReestrContragents::FollowMaster()
{
    if (!FLinked)
        return;
    TKVBBatchQuery& master = *FtblReestrContragents;
    const TField* key = master.Active() ? master.FindField(QStringLiteral("contragent_id")) : nullptr;
    // A counterparty without its key yet has no details.
    const int id = key && !master.IsEmpty() && !key->IsNull() ? key->AsInteger() : 0;
    // Notices also arrive for changes that leave the key alone; stopping here spares the details a
    // new filtering.
    if (id == FFollowedId)
        return;
    FFollowedId = id;
    for (TKVBBatchQuery* detail : {FtblPersonRegDocs.get(), FtblContragentAccounts.get(), FtblContragentIds.get()}) {
        detail->SetFiltered(false);
        // The text is exchanged while the filter is off and takes effect when it is switched on
        // again. For key 42 it reads "contragent_id = 42".
        detail->SetFilter(QStringLiteral("contragent_id = %1").arg(id));
        detail->SetFiltered(true);
    }
}

void TDbReestrContragents::SetDetailsLinked(bool linked)
{
    FLinked = linked;
    // Forgetting the followed key makes FollowMaster set the filters again even when the same
    // counterparty is still current, since unlinking has cleared them.
    FFollowedId = -1;
    if (linked) {
        FollowMaster();
        return;
    }
    for (TKVBBatchQuery* detail : {FtblPersonRegDocs.get(), FtblContragentAccounts.get(), FtblContragentIds.get()}) {
        detail->SetFiltered(false);
        detail->SetFilter(QString());
    }
}

// Copies each counterparty's current code into its accounts. If a code was changed from "A1" to
// "B2", the accounts still holding "A1" receive "B2". It collects the codes by key first, so the
// accounts need only one walk.
void TDbReestrContragents::FollowCodesInAccounts()
{
    TKVBBatchQuery& master = *FtblReestrContragents;
    TKVBBatchQuery& accounts = *FtblContragentAccounts;
    const bool linked = FLinked;
    // Linked, the accounts would show only the current counterparty's rows, and the walk over the
    // counterparties would refilter the details at each step. The earlier state is kept to be
    // restored at the end.
    SetDetailsLinked(false);
    const TBookmark current = master.GetBookmark();
    QHash<int, QString> codes;
    for (master.First(); !master.Eof(); master.Next())
        codes.insert(master.FieldByName(QStringLiteral("contragent_id")).AsInteger(),
                     master.FieldByName(QStringLiteral("person_code")).AsString());
    for (accounts.First(); !accounts.Eof(); accounts.Next()) {
        const auto code = codes.constFind(accounts.FieldByName(QStringLiteral("contragent_id")).AsInteger());
        TField& personCode = accounts.FieldByName(QStringLiteral("person_code"));
        // Accounts without a counterparty are left alone, and those with the right code are not
        // edited, so they do not turn into pending updates.
        if (code == codes.constEnd() || personCode.AsString() == *code)
            continue;
        accounts.Edit();
        personCode.SetAsString(*code);
        accounts.Post();
    }
    // The row is restored before the link, so the details are filtered once, for the counterparty
    // that was current at the start.
    if (current)
        master.GotoBookmark(current);
    SetDetailsLinked(linked);
}

// The counterparties come before their details, and UpdateChange hands the queries on in this
// order. Saving, cancelling and the test for pending changes all use this list, so a further query
// has to be added here.
QList<TKVBBatchQuery*> TDbReestrContragents::Queries() const
{
    return {FtblReestrContragents.get(), FtblPersonRegDocs.get(), FtblContragentAccounts.get(),
            FtblContragentIds.get()};
}

TReestrContragentsDir::TReestrContragentsDir(const QSqlDatabase& connection, TEditor editor)
    : TDirectory(connection), FData(std::make_unique<TDbReestrContragents>(connection)), FEditor(std::move(editor))
{
    // Without an editor passed in, the form is used. It reads DirectoryForm at the time of the
    // call, because the window sets that pointer only after construction. A change is reported
    // only if the form was confirmed and also modified.
    if (!FEditor)
        FEditor = [this](TDbReestrContragents& data, bool& changed) {
            TfrmDirectoryItemContragentForm form(DirectoryForm);
            form.SetData(data);
            form.SetDataSet(&data.tblReestrContragents());
            const bool ok = form.EditItem();
            changed = ok && form.Modified();
            return ok;
        };
}

TReestrContragentsDir::~TReestrContragentsDir() = default;

bool TReestrContragentsDir::Modified() const
{
    // The flag remembers changes confirmed in the editor; the pending updates also cover rows
    // added or deleted without it.
    return FData->FModified || HasPendingUpdates(FData->Queries());
}

bool TReestrContragentsDir::IsEmpty() const { return FData->tblReestrContragents().IsEmpty(); }

QString TReestrContragentsDir::GetName() const { return QStringLiteral("Контрагенты в реестрах / депозитариях"); }

// The row is posted with its key before the editor opens, so the details can already be linked to
// it. If the editor is refused, DeleteItem takes the row away again together with details entered
// meanwhile. The argument 0 is ignored, as both commands work on the current row.
bool TReestrContragentsDir::AddItem()
{
    TKVBBatchQuery& contragents = FData->tblReestrContragents();
    contragents.Append();
    contragents.FieldByName(QStringLiteral("contragent_id")).SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("contragent_id")));
    contragents.FieldByName(QStringLiteral("country_code")).SetAsString(QStringLiteral("RU"));
    contragents.Post();
    if (!EditItem(0))
        DeleteItem(0);
    return true;
}

bool TReestrContragentsDir::DeleteItem(const QVariant&)
{
    TKVBBatchQuery& contragents = FData->tblReestrContragents();
    if (contragents.IsEmpty())
        return false;
    // The key is read and the details are deleted while the counterparty is still current.
    // Deleting it first would move the current row, and the link would then filter the details to
    // another counterparty, hiding the rows to be removed.
    const QVariant id = contragents.FieldByName(QStringLiteral("contragent_id")).Value();
    DeleteDetails(FData->tblContragentIds(), id);
    DeleteDetails(FData->tblPersonRegDocs(), id);
    DeleteDetails(FData->tblContragentAccounts(), id);
    contragents.Delete();
    return true;
}

bool TReestrContragentsDir::EditItem(const QVariant&)
{
    TKVBBatchQuery& contragents = FData->tblReestrContragents();
    if (contragents.IsEmpty() || !FEditor)
        return false;
    // The current key is put into the index list before the editor runs, since the editor receives
    // the same data object.
    FData->IndexList().SetIndex(QStringLiteral("contragent_id"),
                                contragents.FieldByName(QStringLiteral("contragent_id")).AsInteger());
    bool changed = false;
    const bool ok = FEditor(*FData, changed);
    // The flag is only ever raised here, so a refused or unchanged edit does not hide an earlier
    // change.
    if (ok && changed)
        FData->FModified = true;
    return ok;
}

bool TReestrContragentsDir::UpdateChange()
{
    // The codes are carried into the accounts first, so that these edits are part of the same
    // save.
    FData->FollowCodesInAccounts();
    ApplyUpdatesInOrder(FData->Queries());
    // If applying the updates throws, this line is not reached and the flag stays as it was.
    FData->FModified = false;
    return true;
}

bool TReestrContragentsDir::CancelChange()
{
    // Dropping the batches undoes added, edited and deleted rows in all four queries, so the flag
    // can be cleared as well.
    for (TKVBBatchQuery* query : FData->Queries())
        query->CancelBatch();
    FData->FModified = false;
    return true;
}

TDataSet* TReestrContragentsDir::GetDataSet() { return &FData->tblReestrContragents(); }

void TReestrContragentsDir::AddColumnToGrid(TFiltereddxDBGrid* grid)
{
    // The shares add up to 100 percent: with 1000 usable pixels the columns get 300 and 700.
    AddColumn(grid, QStringLiteral("person_code"), QStringLiteral("Контрагент"), 30);
    AddColumn(grid, QStringLiteral("short_name"), QStringLiteral("Наименование"), 70);
}

bool TReestrContragentsDir::ExportContragentsToXML(const QString& fileName)
{
    // Every counterparty's details are read, not only the current one's.
    FData->SetDetailsLinked(false);
    // The export moves the cursor through all counterparties, so the current row is remembered for
    // the grid.
    const TBookmark current = FData->tblReestrContragents().GetBookmark();
    try {
        WriteContragentsXML(FData->tblReestrContragents(), FData->tblPersonRegDocs(),
                            FData->tblContragentAccounts(), fileName);
    } catch (...) {
        // The link has to be restored on failure too; otherwise the details would stay unfiltered
        // and show the rows of all counterparties.
        FData->SetDetailsLinked(true);
        throw;
    }
    // Going back happens while the link is still off, so relinking filters the details directly
    // for the restored row.
    if (current)
        FData->tblReestrContragents().GotoBookmark(current);
    FData->SetDetailsLinked(true);
    return true;
}
