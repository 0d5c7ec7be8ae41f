/*
 * Keeps the client list of one transit document and role: a grid over a batch query, a dialog that
 * edits one row, and the routine that numbers and writes the rows. OpenBodyOrder must run first,
 * since it loads the rows and sets the document, role and read-only flag that the buttons rely on.
 * Adding and editing both put the query's current row into an edit state and pass it to EditRow,
 * which posts or cancels it. Changes wait in the query until UpdateEdit renumbers the rows and
 * sends them to the database in one transaction.
 */
#include "editing/frames/PgClientInfo.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

const QString kClientId = QStringLiteral("client_id");
const QString kClientName = QStringLiteral("client_name");
const QString kClientCode = QStringLiteral("client_code");

struct TClientColumn
{
    const char* field;
    const char* caption;
};
const TClientColumn kColumns_PgClientInfo[] = {{"client_code", "Код клиента"},
                                  {"client_name", "Имя клиента"},
                                  {"agreement_num", "Номер договора"},
                                  {"account", "Номер счета"}};

// Only the four columns, under their captions.
void ShowClientColumns(TDataSet& clients)
{
    // Hiding everything first means a column added to the select stays out of the grid until it is
    // listed in kColumns_PgClientInfo.
    for (int i = 0; i < clients.FieldCount(); ++i)
        clients.Fields(i).SetVisible(false);
    for (const TClientColumn& column : kColumns_PgClientInfo)
        if (TField* field = clients.FindField(QString::fromLatin1(column.field))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(column.caption));
        }
}

} // namespace

// Client numbers run from 1 for "S" and from 201 for "R", so the two lists of a document keep
// apart while "S" has at most 200 rows. Any other role throws.
int PgClientFirstId(const QString& role)
{
    if (role == QLatin1String("S"))
        return 1;
    if (role == QLatin1String("R"))
        return 201;
    throw Exception(QStringLiteral("TfrmPgClientInfo.UpdateEdit. Неизвестная роль клиента '%1'").arg(role));
}

void SavePgClients(TKVBBatchQuery& clients, const QString& role)
{
    // Resolved before the Active test, so an unknown role throws even when the query is closed.
    const int first = PgClientFirstId(role);
    if (!clients.Active())
        return;
    // Settles a row still being edited before the loops below move the cursor.
    clients.CheckBrowseMode();
    // A write keeps the rows in their order (bookmarks do not survive it):
    // the n-th row ends with the role's n-th number.
    const auto renumber = [&clients, first](bool throughNegative) {
        // Two passes keep a final number from being written while another row may still hold it in
        // the table. With role "S" and ids 1, 3, 500, the first pass leaves 1 alone and turns 3
        // into -2 and 500 into -3; the second turns these into 2 and 3.
        int id = first;
        for (clients.First(); !clients.Eof(); clients.Next(), ++id) {
            TField& field = clients.FieldByName(kClientId);
            // The first pass picks rows whose number is not yet the wanted one; the second picks
            // just those the first made negative, so rows already in place are not edited.
            const bool moves = throughNegative ? field.AsInteger() != id : field.AsInteger() == -id;
            if (!moves)
                continue;
            clients.Edit();
            field.SetAsInteger(throughNegative ? -id : id);
            clients.Post();
        }
    };
    // Taken before the renumbering touches a row, so that the catch block can put the query back
    // as it stood and the user's unsaved changes are not lost with a failed write.
    TBatchState state({&clients});
    try {
        // Commit comes after both writes, so the negative numbers are never committed on their
        // own.
        TBatchTransaction transaction(clients.Connection());
        renumber(true);
        clients.UpdateBatch(arAll);
        renumber(false);
        clients.UpdateBatch(arAll);
        transaction.Commit();
    } catch (...) {
        state.Restore();
        throw;
    }
    // The loops leave the cursor past the last row.
    clients.First();
}

TClientInfoF::TClientInfoF(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("ClientInfoF"));
    setWindowTitle(QStringLiteral("Информация о клиенте"));

    ceClientCode = new TDBCodeEdit(pnBody);
    ceClientCode->setObjectName(QStringLiteral("ceClientCode"));
    // Only the field name is bound here; the dataset arrives later, when EditRow calls SetDataSet.
    ceClientCode->SetDataSource(nullptr, kClientCode);
    ceClientCode->SetMaxLength(12);
    // The name column serves neither as code nor as display field: the change handler below and
    // EditRow read it from the dictionary to fill client_name.
    ceClientCode->SetSQL({QStringLiteral("select person_code, short_name, name "), QStringLiteral("from q_clients")});
    ceClientCode->SetFieldCode(QStringLiteral("person_code"));
    ceClientCode->SetFieldName(QStringLiteral("short_name"));
    ceClientCode->CaptionDialog = QStringLiteral("Клиент");
    Memo1 = new QPlainTextEdit(pnBody);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    ceClientCode->SetNameMemo(Memo1);
    edAgrNum = new TkvbDBEdit(pnBody);
    edAgrNum->setObjectName(QStringLiteral("edAgrNum"));
    edAgrNum->SetDataSource(nullptr, QStringLiteral("agreement_num"));
    edAgrNum->setMaxLength(15);
    edAccount = new TkvbDBEdit(pnBody);
    edAccount->setObjectName(QStringLiteral("edAccount"));
    edAccount->SetDataSource(nullptr, QStringLiteral("account"));
    edAccount->setMaxLength(35);

    auto* body = new QWidget(pnBody);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Клиент", ceClientCode}, {nullptr, Memo1}, {"Номер договора", edAgrNum}, {"Номер счета депо", edAccount}};
    int row = 0;
    // The memo has no caption and so gets no label, but it still takes a grid row of its own under
    // the code.
    for (const auto& [caption, edit] : rows) {
        if (caption) {
            auto* label = new QLabel(QString::fromUtf8(caption), body);
            label->setBuddy(edit);
            grid->addWidget(label, row, 0);
        }
        grid->addWidget(edit, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    Body()->addWidget(body);

    // An unknown code leaves ClientName at its earlier value, which is why EditRow tests Found
    // again before using it.
    ceClientCode->OnCodeChange = [this](QObject*, TChangeCircumstances) {
        if (!ceClientCode->Found())
            return;
        if (const TDataSet* dictionary = ceClientCode->DictionarySQL())
            if (const TField* name = dictionary->FindField(QStringLiteral("name")))
                ClientName = name->AsString();
    };
}

TClientInfoF::~TClientInfoF()
{
    // The handler captures this and writes ClientName, a member that is destroyed before the base
    // class deletes the child widgets.
    ceClientCode->OnCodeChange = nullptr;
}

TfrmPgClientInfo::TfrmPgClientInfo(QWidget* parent) : TFrame(parent), FClientInfo(std::make_unique<TKVBBatchQuery>())
{
    setObjectName(QStringLiteral("frmPgClientInfo"));
    FClientInfo->SetName(QStringLiteral("qrClientInfo"));
    // Posted rows stay in the query until UpdateBatch, which lets the user add, edit and delete
    // before anything is written.
    FClientInfo->SetLockType(ltBatchOptimistic);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FiltereddxDBGrid1 = new TFiltereddxDBGrid(this);
    FiltereddxDBGrid1->setObjectName(QStringLiteral("FiltereddxDBGrid1"));
    FiltereddxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(FiltereddxDBGrid1, 1);
    auto* buttons = new QVBoxLayout;
    bt_Add = new QPushButton(QStringLiteral("Добавить"), this);
    bt_Add->setObjectName(QStringLiteral("bt_Add"));
    bt_Edit = new QPushButton(QStringLiteral("Редактировать"), this);
    bt_Edit->setObjectName(QStringLiteral("bt_Edit"));
    bt_Del = new QPushButton(QStringLiteral("Удалить"), this);
    bt_Del->setObjectName(QStringLiteral("bt_Del"));
    for (QPushButton* button : {bt_Add, bt_Edit, bt_Del})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(bt_Add, &QPushButton::clicked, this, [this] { bt_AddClick(); });
    connect(bt_Edit, &QPushButton::clicked, this, [this] { bt_EditClick(); });
    connect(bt_Del, &QPushButton::clicked, this, [this] { bt_DelClick(); });
    // A double click bypasses the disabled state of the edit button, so bt_EditClick has to test
    // the read-only flag itself.
    connect(FiltereddxDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { bt_EditClick(); });
}

TfrmPgClientInfo::~TfrmPgClientInfo()
{
    // The query is a member and is destroyed before the grid, a child widget, so the grid must let
    // go of it first.
    FiltereddxDBGrid1->SetDataSet(nullptr);
}

void TfrmPgClientInfo::OpenBodyOrder(int TrztDocID, bool ReadOnly, const QString& Role)
{
    FTranzitDocID = TrztDocID;
    FReadOnly = ReadOnly;
    FRole = Role;
    // The grid is detached while the query is closed and reopened, and attached again once the
    // column visibility is set.
    FiltereddxDBGrid1->SetDataSet(nullptr);
    FClientInfo->Close();
    FClientInfo->SetConnection(ThreadDU().prior());
    // Every column of the table, those the grid shows first and in its order.
    FClientInfo->SetSQLText(QStringLiteral("select client_code, client_name, agreement_num, account, tranzit_doc_id, "
                                           "client_type, client_id from pg_client_info where Tranzit_Doc_id = "
                                           ":tranzit_doc_id and client_type = :client_type order by client_id "));
    FClientInfo->ParamByName(QStringLiteral("tranzit_doc_id")).Value = TrztDocID;
    FClientInfo->ParamByName(QStringLiteral("client_type")).Value = Role;
    FClientInfo->Open();
    ShowClientColumns(*FClientInfo);
    FiltereddxDBGrid1->SetDataSet(FClientInfo.get());
    // Start of the provisional ids for rows added after this opening: 500, 501 and so on.
    // SavePgClients replaces them with the role's final numbers.
    FClientId = 500;
    for (QPushButton* button : {bt_Add, bt_Edit, bt_Del})
        button->setEnabled(!ReadOnly);
}

void TfrmPgClientInfo::UpdateEdit()
{
    SavePgClients(*FClientInfo, FRole);
}

// Counts changes not yet written as well as a row still open in an edit or insert state, which has
// not become a pending change yet.
bool TfrmPgClientInfo::IsModified() const
{
    return FClientInfo->Active()
        && (FClientInfo->HasPendingChanges() || FClientInfo->State() == dsEdit || FClientInfo->State() == dsInsert);
}

void TfrmPgClientInfo::bt_AddClick()
{
    if (FReadOnly || !FClientInfo->Active())
        return;
    FClientInfo->Append();
    // The select filters by document and role, so a new row needs both values to be found at the
    // next opening. They are set before the dialog opens, as it does not offer them.
    FClientInfo->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(FTranzitDocID);
    FClientInfo->FieldByName(QStringLiteral("client_type")).SetAsString(FRole);
    FClientInfo->FieldByName(kClientId).SetAsInteger(FClientId++);
    EditRow();
}

void TfrmPgClientInfo::bt_EditClick()
{
    if (FReadOnly || !FClientInfo->Active() || FClientInfo->IsEmpty())
        return;
    FClientInfo->Edit();
    EditRow();
}

void TfrmPgClientInfo::bt_DelClick()
{
    if (FReadOnly || !FClientInfo->Active() || FClientInfo->IsEmpty())
        return;
    // The deletion waits in the batch like other changes; the gap it leaves in the numbers closes
    // when the list is saved.
    if (MsgYesNo(QStringLiteral("Вы уверены, что хотите удалить строку ?"), this))
        FClientInfo->Delete();
}

// Expects the current row to be in an edit or insert state already. Cancelling the dialog drops an
// appended row or restores an edited one; the id used up by a dropped row is not given out again.
void TfrmPgClientInfo::EditRow()
{
    TClientInfoF editor(this);
    editor.SetDataSet(FClientInfo.get());
    if (!editor.EditItem(this)) {
        FClientInfo->Cancel();
        return;
    }
    if (FClientInfo->State() == dsEdit || FClientInfo->State() == dsInsert) {
        TField& name = FClientInfo->FieldByName(kClientName);
        // The stored name follows the code: it comes from the dictionary when the code is found
        // and is cleared otherwise, so a row cannot keep the name of a client whose code was
        // replaced by an unknown one.
        if (editor.ceClientCode->Found()) {
            // A code shown again without a change told the editor no name.
            if (editor.ClientName.isEmpty())
                if (const TDataSet* dictionary = editor.ceClientCode->DictionarySQL())
                    if (const TField* found = dictionary->FindField(QStringLiteral("name")))
                        editor.ClientName = found->AsString();
            name.SetAsString(editor.ClientName);
        }
        else
            name.Clear();
        FClientInfo->Post();
    }
}
