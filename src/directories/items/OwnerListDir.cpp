/*
 * Keeps the directory of clients: adds, edits, deletes and saves them over one TDBOwnerList, then
 * carries changed clients into owner-list documents. EditItem notes the code of a changed client
 * in FChangedPCList; UpdateChange saves the tables and lets CarryIntoDocuments work that list off.
 * There the open document is updated first, DocumentsOfChangedClients finds the others, the locked
 * ones are logged and the editable ones are updated if the user agrees. OnShowEvent empties the
 * list, so codes gather between showing and saving. The client form reaches the same tables
 * through the current TDBOwnerList, which the constructor sets and the destructor clears.
 */
#include "directories/items/OwnerListDir.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "directories/items/OwnerListData.h"
#include "directories/items/OwnerListItem.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/ports/OwnerLists.h"
#include "editing/LogViewer.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/WaitCursor.h"

#include <QDateTime>
#include <QItemSelectionModel>

#include <algorithm>

const QString sOwnerListDirName = QStringLiteral("Реквизиты клиентов / владельцев ценных бумаг");
const QString sOwnerMissingForEdit =
    QStringLiteral("В справочнике отсутствуют данные по выбранному клиенту. Выберите другого клиента.");
const QString sLockedDocumentsHeader =
    QStringLiteral("Изменены данные о клиентах в распоряжениях, не доступных для редактирования, по которым нет "
                   "данных о регистрационных номерах КВБ:");
const QString sEditableDocumentsHeader = QStringLiteral("Изменены данные о клиентах в редактируемых распоряжениях:");
const QString sOwnerNotFoundForDelete = QStringLiteral("Клиент \"%1\" не найден в справочнике: он уже удален");
const QString sUpdateDocumentsQuestion = QStringLiteral("Обновлять данные в распоряжениях?");

namespace {

// The codes as a text array literal, bound as one parameter.
QString TextArrayLiteral(const QStringList& values)
{
    QStringList items;
    for (QString value : values) {
        // Backslashes go first: done second, this step would also double the ones put before
        // quotes. The code a"b becomes "a\"b" here; in the other order it would be "a\\"b", where
        // the element ends too early. Quoting each element keeps commas and braces inside a code
        // as plain text.
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        items << QLatin1Char('"') + value + QLatin1Char('"');
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString Text_OwnerListDir(const TKVBADOQuery& q, const char* field)
{
    return q.FBNS(QString::fromLatin1(field)).trimmed();
}

} // namespace

QString ChangedClientDocumentLine(const TChangedClientDocument& doc)
{
    return QStringLiteral("№ ") + doc.number + QStringLiteral(" от ") + doc.date;
}

bool ChangedClientDocumentEditable(const QString& status)
{
    return status.trimmed() == QLatin1String("EDIT");
}

// Depends on the order of TDocStatus. Not the opposite of editable: a status other than "EDIT"
// that does not come after dsSend is neither, so its document is neither listed nor updated by
// CarryIntoDocuments.
bool ChangedClientDocumentLocked(const QString& status)
{
    return !ChangedClientDocumentEditable(status) && DocStatusFromCode(status.trimmed()) > TDocStatus::dsSend;
}

QList<TChangedClientDocument> DocumentsOfChangedClients(const QStringList& codes, int exceptDocId)
{
    QList<TChangedClientDocument> docs;
    // Without codes nothing can match, so the database is not asked.
    if (codes.isEmpty())
        return docs;
    // "distinct" is needed because the joins give one row per matching shareholder: a document
    // holding two of the changed clients would otherwise come back twice, and be listed and copied
    // into twice.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("SELECT distinct doc_status, doc_num, doc_date, d.doc_id FROM documents d, orders AS o, "
                       "ol_register_list as r, ol_shareholders s WHERE o.doc_id = d.doc_id and o.doc_id = r.doc_id "
                       "and r.ol_register_id = s.ol_register_id and keep_status = 'WORK' and reg_n is null and "
                       "s.sh_dtl_code = any(cast(:P0 as text[])) and o.doc_id <> :P1 order by d.doc_id"),
        {TextArrayLiteral(codes), exceptDocId}, {ftString, ftInteger});
    for (; !q->Eof(); q->Next()) {
        TChangedClientDocument doc;
        doc.docId = q->FBNI(QStringLiteral("doc_id"));
        doc.status = Text_OwnerListDir(*q, "doc_status");
        doc.number = Text_OwnerListDir(*q, "doc_num");
        const QDateTime date = q->FieldByName(QStringLiteral("doc_date")).AsDateTime();
        // A missing date gives an empty text.
        doc.date = date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        docs << doc;
    }
    return docs;
}

TOwnerListDir::TOwnerListDir(const QSqlDatabase& connection, TEditor editor)
    : TDirectory(connection), FData(std::make_unique<TDBOwnerList>(connection)), FEditor(std::move(editor))
{
    // Must be set before any editing: TfrmOwnerListItem takes its bank, account and document
    // tables from the current list, not only from the data sets it is handed.
    SetCurrentDBOwnerList(FData.get());
    if (!FEditor)
        FEditor = [](TDBOwnerList& data, QWidget* host, bool& changed) {
            TfrmOwnerListItem form(host);
            form.SetDataSet(data.tblOwners(), data.tblAccount(), data.tblBankProp());
            // Modified is asked only after OK, so a cancelled form reports no change.
            const bool ok = form.EditItem();
            changed = ok && form.Modified();
            return ok;
        };
}

TOwnerListDir::~TOwnerListDir()
{
    // Cleared only while it is still this directory's list, since another directory may have set
    // its own in the meantime. FData is freed after this body, so the shared pointer would
    // otherwise dangle.
    if (CurrentDBOwnerList() == FData.get())
        SetCurrentDBOwnerList(nullptr);
}

bool TOwnerListDir::Modified() const
{
    return FData->Modified();
}

bool TOwnerListDir::IsEmpty() const
{
    return FData->tblOwners()->IsEmpty();
}

QString TOwnerListDir::DirectoryName() const
{
    return sOwnerListDirName;
}

QString TOwnerListDir::GetName() const
{
    return sOwnerListDirName;
}

TDataSet* TOwnerListDir::GetDataSet()
{
    return FData->tblOwners();
}

void TOwnerListDir::AddColumnToGrid(TFiltereddxDBGrid* grid)
{
    // Kept for AddItem, EditItem and the deletes, which read or clear its selection. A null grid
    // leaves them working on the current record alone.
    FGrid = grid;
    if (grid)
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    static const struct
    {
        const char* field;
        const char* caption;
        quint8 percent;
    } columns[] = {{"person_code", "Код клиента", 15},    {"short_name", "Краткое наименование/ имя", 40},
                   {"person_type", "Тип лица", 10},       {"ogrn", "ОГРН", 10},
                   {"inn", "ИНН", 10},                    {"doc_type", "Тип документа", 10},
                   {"doc_ser", "Серия", 20},              {"doc_num", "Номер документа", 20},
                   {"doc_date", "Дата выдачи", 13},       {"holder_code", "Код НД", 10},
                   {"state_str", "Действующий", 5}};
    for (const auto& column : columns)
        AddColumn(grid, QString::fromLatin1(column.field), QString::fromUtf8(column.caption), column.percent);
}

bool TOwnerListDir::AddItem()
{
    // A cancelled new client is removed through DeleteItem, which deletes the selected rows when
    // there are several. Clearing the selection first leaves it just the new record.
    if (FGrid && FGrid->selectionModel())
        FGrid->selectionModel()->clearSelection();
    TKVBBatchQuery& owners = *FData->tblOwners();
    owners.Append();
    owners.FieldByName(QStringLiteral("owner_list_id")).SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("owner_list_id")));
    // Starting values for a new client; FindField lets a field that the table lacks be passed
    // over.
    for (const auto& [field, value] : {std::pair<const char*, const char*>{"tax_category", "1"},
                                       {"state", "A"},
                                       {"zq_pay_type", "1"},
                                       {"zq_acc_type", "1"},
                                       {"reg_country", "RU"},
                                       {"person_type", "LEGL"},
                                       {"zq_tax_type", "1"}})
        if (TField* f = owners.FindField(QString::fromLatin1(field)))
            f->SetAsString(QString::fromLatin1(value));
    // The record is posted with its key before the editor opens, because EditItem works on the
    // current record and ties the detail tables to its owner_list_id.
    owners.Post();
    // Tells EditItem that a cancel must also delete the record. It has to be reset on the way out,
    // on an exception too, or cancelling a later edit would delete an existing client.
    FNewItem = true;
    try {
        EditItem(0);
    } catch (...) {
        FNewItem = false;
        throw;
    }
    FNewItem = false;
    return true;
}

// Edits the current record; the key argument is not used. The result is true only for a confirmed
// edit that changed something, which OnShowEvent takes as the sign to save.
bool TOwnerListDir::EditItem(const QVariant&)
{
    TKVBBatchQuery& owners = *FData->tblOwners();
    if (owners.IsEmpty())
        return false;
    const int id = owners.FieldByName(QStringLiteral("owner_list_id")).AsInteger();
    // The indexes must point at this client before the editor opens, as its lists get the same
    // IndexList.
    FData->IndexList()->SetIndex(QStringLiteral("owner_list_id"), id);
    // The client's documents, phones and codes take it as their person.
    FData->IndexList()->SetIndex(QStringLiteral("person_id"), id);
    bool changed = false;
    const bool ok = FEditor(*FData, DirectoryForm, changed);
    if (!ok) {
        if (FNewItem)
            DeleteItem(0);
        return false;
    }
    // The form may report no change of its own while the tables were changed through it, so both
    // are asked.
    changed = changed || FData->Modified();
    if (changed) {
        // Read after the editor closes, so a client whose code was changed is noted under the new
        // one. A client edited twice is noted once.
        const QString code = owners.FieldByName(QStringLiteral("person_code")).AsString();
        if (!FChangedPCList.contains(code))
            FChangedPCList << code;
    }
    if (owners.State() == dsEdit || owners.State() == dsInsert)
        owners.Post();
    if (changed && FGrid)
        FGrid->viewport()->update();
    return changed;
}

// Views are resumed on both ways out, so an exception does not leave the grid frozen. The caller
// gets the exception after that.
void TOwnerListDir::DeleteClients(const QList<std::pair<int, QString>>& clients)
{
    TKVBBatchQuery& owners = *FData->tblOwners();
    TWaitCursor wait;
    FData->DisableControls();
    try {
        for (const auto& [id, code] : clients) {
            // Each client is looked up by key, because a deletion moves the rows behind it and
            // DeleteOwner works on the current record.
            if (!owners.Locate(QStringLiteral("owner_list_id"), id))
                throw Exception(sOwnerNotFoundForDelete.arg(code));
            FData->DeleteOwner();
        }
    } catch (...) {
        FData->EnableControls();
        throw;
    }
    FData->EnableControls();
}

// Keys and codes of the selection are gathered before anything is deleted, as row numbers would
// not hold afterwards. The key argument is not used.
bool TOwnerListDir::DeleteItem(const QVariant&)
{
    TKVBBatchQuery& owners = *FData->tblOwners();
    QList<std::pair<int, QString>> clients;
    if (FGrid && FGrid->selectionModel()) {
        const int key = owners.FieldByName(QStringLiteral("owner_list_id")).Index();
        const int code = owners.FieldByName(QStringLiteral("person_code")).Index();
        for (const QModelIndex& index : FGrid->selectionModel()->selectedRows()) {
            // The grid's lines may be sorted or grouped: each is read from its dataset row.
            const int row = FGrid->DataSetRow(index);
            // A negative row marks a grid line without a record behind it, which is skipped.
            if (row >= 0)
                clients.append({owners.ValueAt(row, key).toInt(), owners.ValueAt(row, code).toString()});
        }
    }
    // With no grid, or with none or one selected client, the current record is deleted; from two
    // on, the gathered list is used.
    if (clients.size() <= 1) {
        FData->DeleteOwner();
        return true;
    }
    DeleteClients(clients);
    if (FGrid && FGrid->selectionModel())
        FGrid->selectionModel()->clearSelection();
    return true;
}

// The tables are saved first. If that raises, no document is touched and FChangedPCList keeps its
// codes for the next save.
bool TOwnerListDir::UpdateChange()
{
    FData->UpdateChange();
    if (DirectoryForm && !FChangedPCList.isEmpty())
        CarryIntoDocuments();
    return true;
}

void TOwnerListDir::CarryIntoDocuments()
{
    ClearActionLog();
    // The document open in its editor takes the changes first.
    const int openDoc = CurrentOrder62();
    // -1 stands for no open document. Otherwise the open one is updated without a question and
    // then left out of the search below, so it is neither listed nor copied into again.
    if (openDoc != -1)
        OwnerLists().CopyOwnerListDirectoryIntoDocument(openDoc, FChangedPCList);
    const QList<TChangedClientDocument> docs = DocumentsOfChangedClients(FChangedPCList, openDoc);
    bool listed = false;
    for (const TChangedClientDocument& doc : docs) {
        if (!ChangedClientDocumentLocked(doc.status))
            continue;
        // The header is written before the first locked document only: two such documents give
        // three lines, and none gives no header.
        if (!listed)
            AddToActionLog(sLockedDocumentsHeader);
        listed = true;
        AddToActionLog(ChangedClientDocumentLine(doc));
    }
    if (TLogViewerForm* log = ActionLogWindow(); log && !log->Lines().isEmpty())
        log->show();
    QString question = sEditableDocumentsHeader;
    QList<int> editable;
    for (const TChangedClientDocument& doc : docs)
        if (ChangedClientDocumentEditable(doc.status)) {
            question += QLatin1Char('\n') + ChangedClientDocumentLine(doc);
            editable << doc.docId;
        }
    // The question names every editable document, and one answer holds for all of them.
    if (!editable.isEmpty() && MsgYesNo(question + QLatin1Char('\n') + sUpdateDocumentsQuestion))
        for (const int docId : editable)
            OwnerLists().CopyOwnerListDirectoryIntoDocument(docId, FChangedPCList);
    // Carried once: a later save carries only what changes after it, so it
    // never copies these clients over newer edits of the documents.
    FChangedPCList.clear();
}

bool TOwnerListDir::CancelChange()
{
    FData->CancelChange();
    return true;
}

bool TOwnerListDir::OnShowEvent()
{
    // Has to come before the early returns, so that every showing starts without codes from the
    // one before.
    FChangedPCList.clear();
    if (!DirectoryForm)
        return true;
    const QVariantList options = Options.toList();
    // The second option selects the direct edit; with fewer than two options, or another value
    // there, the window is shown as usual.
    if (options.size() < 2 || options.at(1).toString() != QLatin1String("EDIT"))
        return true;
    TKVBBatchQuery& owners = *FData->tblOwners();
    if (owners.IsEmpty() || owners.Eof()) {
        MsgWarning(sOwnerMissingForEdit);
        return false;
    }
    // The save, and with it the carrying into documents, runs only if the edit changed something.
    if (EditItem(0))
        UpdateChange();
    return false;
}
