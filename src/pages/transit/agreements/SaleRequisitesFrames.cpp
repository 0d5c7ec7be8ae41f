/*
 * Loads, edits and writes the bank requisites of one party of a transit agreement, and wraps them
 * in a larger block with the account owner, depo account and delivery address. The inner frame
 * owns a query for one row, picked by document and role. OpenBodyOrder must open that row first;
 * OnShow then names the party, which decides the directory entries on offer. Edits stay in the
 * batch until UpdateEdit writes them or CancelEdit drops them. The outer block passes the opening
 * and the party on, but its other editors work on the agreement row, which the page binds and
 * owns.
 */
#include "pages/transit/agreements/SaleRequisitesFrames.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/locks/CounterList.h"
#include "coreui/InputQuery.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/transit/agreements/SaleAgreementRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The columns of a requisites row that are its key, not requisites.
bool KeyColumn(const QString& name)
{
    // Names are compared in lower case, so a key column is recognised in whatever case the
    // database reports it.
    const QString lower = name.toLower();
    return lower == QLatin1String("tranzit_doc_id") || lower == QLatin1String("seller_or_buyer") ||
           lower == QLatin1String("bank_prop_id");
}

// Whether every requisites column of the row holds the entry's same-named text.
bool SameRequisites(const TDataSet& row, const TDataSet& entry)
{
    for (int i = 0; i < row.FieldCount(); ++i) {
        const TField& field = row.Fields(i);
        if (KeyColumn(field.FieldName()))
            continue;
        // A column the entry lacks does not count as a difference, and columns only the entry has
        // are not looked at. Both sides are trimmed, so "044 " equals "044".
        const TField* other = entry.FindField(field.FieldName());
        if (other && other->AsString().trimmed() != field.AsString().trimmed())
            return false;
    }
    return true;
}

QString Latin_SaleRequisitesFrames(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// --- the bank requisites ---

TTrzt_BankPropsF::TTrzt_BankPropsF(QWidget* parent)
    : QWidget(parent)
    , FQuery(std::make_unique<TKVBBatchQuery>())
{
    setObjectName(QStringLiteral("TrztBankPropsF"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbCode = new QLabel(QStringLiteral("Код реквизитов"), this);
    layout->addWidget(lbCode, 0, 0);
    // The lookup statement is left empty because it depends on the party; OnShow supplies it.
    edBankProps = PageBuilder::DialogCodeEdit(this, QStringLiteral("edBankProps"), QStringLiteral("proper_cod"),
                                              QStringLiteral("Реквизиты"), QString(),
                                              {{.field = "proper_cod", .caption = "Код реквизитов"},
                                               {.field = "bank_acc_c", .caption = "Наименование"}},
                                              12);
    // Bound to the requisites row, not to the page's body.
    edBankProps->SetDataSource(FQuery.get(), QStringLiteral("proper_cod"));
    layout->addWidget(edBankProps, 0, 1);
    btnToDirectory = new QToolButton(this);
    btnToDirectory->setObjectName(QStringLiteral("btnToDirectory"));
    btnToDirectory->setText(QStringLiteral("В справочник"));
    btnToDirectory->setToolTip(QStringLiteral("Загрузить данные в справочник"));
    layout->addWidget(btnToDirectory, 0, 2);
    lbRekvState = new QLabel(this);
    lbRekvState->setObjectName(QStringLiteral("lbRekvState"));
    layout->addWidget(lbRekvState, 0, 3);
    layout->setColumnStretch(3, 1);
    mmBankProps = new QPlainTextEdit(this);
    mmBankProps->setObjectName(QStringLiteral("mmBankProps"));
    mmBankProps->setReadOnly(true);
    mmBankProps->setMinimumHeight(110);
    layout->addWidget(mmBankProps, 1, 0, 1, 4);
    connect(btnToDirectory, &QToolButton::clicked, this, [this] {
        if (!Clearing())
            SaveToDirectory();
    });
    // The circumstances are ignored: each code change the editor reports reloads the row from the
    // directory.
    edBankProps->OnCodeChange = [this](QObject*, TChangeCircumstances) { TakeFromDirectory(); };
}

// Defined here because the header only declares TKVBBatchQuery forward, and unique_ptr needs the
// complete type to delete it.
TTrzt_BankPropsF::~TTrzt_BankPropsF() = default;

void TTrzt_BankPropsF::OpenBodyOrder(int TranzitDocId, TBankPropType CurType, bool ReadOnly, const QString& Prefix,
                                     TRoleType RoleType)
{
    FTranzitDocId = TranzitDocId;
    FCurType = CurType;
    FReadOnly = ReadOnly;
    FPrefix = Prefix;
    FRoleType = RoleType;
    // Makes the next OnShow repeat its directory lookups even for the same party, since the row
    // opened below may belong to another document or currency.
    FShown = false;
    TKVBBatchQuery& query = *FQuery;
    query.Close();
    query.SetConnection(ThreadDU().prior());
    // The ruble and the currency requisites lie in tables of their own.
    query.SetSQLText(CurType == bptCurrency
                         ? QStringLiteral("select * from trzt_agr_c_prop where tranzit_doc_id = :P0 and seller_or_buyer = :P1")
                         : QStringLiteral("select * from trzt_agr_r_prop where tranzit_doc_id = :P0 and seller_or_buyer = :P1"));
    query.ParamByName(QStringLiteral("P0")).Value = TranzitDocId;
    query.ParamByName(QStringLiteral("P1")).Value = RoleTypeToCode(RoleType);
    // UpdateEdit, IsModified and CancelEdit test this lock type, so they leave a read-only row
    // alone.
    query.SetLockType(ReadOnly ? ltReadOnly : ltBatchOptimistic);
    query.Open();
    if (!ReadOnly) {
        // TakeFromDirectory and ClearBankProps write only in insert or edit state, so an editable
        // row enters one of them at once. A new row gets its document and role here because
        // nothing later sets them: the copy from the directory skips key columns.
        if (query.IsEmpty()) {
            query.Append();
            query.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(TranzitDocId);
            query.FieldByName(QStringLiteral("seller_or_buyer")).SetAsString(RoleTypeToCode(RoleType));
        } else {
            query.Edit();
        }
    }
    edBankProps->SetDataSource(FQuery.get(), QStringLiteral("proper_cod"));
    edBankProps->SetReadOnly(ReadOnly);
    edBankProps->CaptionDialog = QStringLiteral("Реквизиты %1").arg(RoleTypeCaption(RoleType));
    btnToDirectory->setVisible(!Clearing());
    ShowBankProps();
}

// The code is always the last parameter, so a caller appends it to LookupList(). For the clearing
// organisation the values are currency type and code (:p0, :p1); for another party they are
// currency type, counterparty id and code (:p0, :p1, :p2).
QString TTrzt_BankPropsF::LookupSql(bool byCode) const
{
    QString sql = Clearing() ? QStringLiteral("select bp.* from clearing_organizations bp where bp.prop_curr = :p0")
                             : QStringLiteral("select bp.* from bank_props bp where bp.prop_curr = :p0 and "
                                              "bp.person_id = :p1 and bp.person_type = 'DO'");
    if (byCode)
        sql += Clearing() ? QStringLiteral(" and bp.proper_cod = :p1") : QStringLiteral(" and bp.proper_cod = :p2");
    return sql + QStringLiteral(" order by proper_cod");
}

// The order must match the placeholders in LookupSql. When OnShow has found no counterparty, the
// id passed is -1.
std::vector<QVariant> TTrzt_BankPropsF::LookupValues() const
{
    std::vector<QVariant> values{BankPropTypeToCode(FCurType)};
    if (!Clearing())
        values.push_back(FTrztContragentID);
    return values;
}

QVariantList TTrzt_BankPropsF::LookupList() const
{
    const std::vector<QVariant> values = LookupValues();
    return QVariantList(values.begin(), values.end());
}

// A repeated call with the same code and INN returns at once, so entering the page again does not
// redo the lookups. FShown covers the first call after opening, when the stored strings could
// already match.
void TTrzt_BankPropsF::OnShow(const QString& PersonCode, const QString& INN)
{
    if (FShown && PersonCode == FPersonCode && INN == FINN)
        return;
    FShown = true;
    FPersonCode = PersonCode;
    FINN = INN;
    // Reset before the search, so a party without a counterparty row does not inherit the previous
    // party's id. SaveToDirectory stops on ids of zero or less.
    FTrztContragentID = -1;
    if (!Clearing()) {
        // A party with a person code is sought by it among the 'D' rows, and one without by its
        // INN among the 'C' rows. When both are given, the INN plays no part in the search.
        const QVariant id =
            PersonCode.isEmpty()
                ? GetParamValue(QStringLiteral("select trzt_contragent_id from trzt_contragents where inn = :P0 and "
                                               "contragent_type = 'C'"),
                                {INN})
                : GetParamValue(QStringLiteral("select trzt_contragent_id from trzt_contragents where person_code = "
                                               ":P0 and contragent_type = 'D'"),
                                {PersonCode});
        if (id.isValid())
            FTrztContragentID = id.toInt();
    }
    edBankProps->SetBoundLookup(LookupSql(false), LookupValues());
    // A difference is assumed until an entry with the row's code is found and compared.
    FReqvInTableEqualDict = false;
    const QString code = edBankProps->Text().trimmed();
    QVariantList values = LookupList();
    if (!code.isEmpty()) {
        TPooledQuery pooled;
        values << code;
        TKVBQuery& entry = pooled.Open(LookupSql(true), values);
        if (!entry.IsEmpty())
            FReqvInTableEqualDict = SameRequisites(*FQuery, entry);
    }
    ShowDirectoryState();
    // An entry is chosen automatically only for an editable row without a code, and not for the
    // clearing organisation.
    if (!Clearing() && code.isEmpty() && !FReadOnly) {
        TPooledQuery pooled;
        TKVBQuery& entries = pooled.Open(LookupSql(false), LookupList());
        int count = 0;
        QString only;
        // Stops at two entries, since the question is only whether there is exactly one. With "A"
        // and "B" the count ends at 2 and nothing is taken; with "A" alone it ends at 1 and the
        // variable holds "A".
        for (entries.First(); !entries.Eof() && count < 2; entries.Next(), ++count)
            only = entries.FieldByName(QStringLiteral("proper_cod")).AsString().trimmed();
        if (count == 1) {
            // TakeFromDirectory reads the code from the row, while ShowDirectoryState reads it
            // from the editor, so the row is set and the editor refreshed before the copy.
            FQuery->FieldByName(QStringLiteral("proper_cod")).SetAsString(only);
            edBankProps->DataChange();
            TakeFromDirectory();
        }
    }
}

void TTrzt_BankPropsF::TakeFromDirectory()
{
    // A row shown again after it was written takes nothing.
    if (FReadOnly || !FQuery->Active() || (FQuery->State() != dsEdit && FQuery->State() != dsInsert))
        return;
    const QString code = FQuery->FieldByName(QStringLiteral("proper_cod")).AsString().trimmed();
    // With an empty code, or one the directory lacks, nothing is copied and the row's other fields
    // keep their values. The text and the state are redrawn either way.
    if (!code.isEmpty()) {
        TPooledQuery pooled;
        QVariantList values = LookupList();
        values << code;
        TKVBQuery& entry = pooled.Open(LookupSql(true), values);
        if (!entry.IsEmpty()) {
            for (int i = 0; i < FQuery->FieldCount(); ++i) {
                TField& field = FQuery->Fields(i);
                // Skipping the keys keeps the row attached to its document and role. Columns the
                // entry lacks also keep what they held.
                if (KeyColumn(field.FieldName()))
                    continue;
                if (const TField* source = entry.FindField(field.FieldName()))
                    field.SetValue(source->Value());
            }
            FReqvInTableEqualDict = true;
        }
    }
    ShowBankProps();
    ShowDirectoryState();
}

void TTrzt_BankPropsF::ClearBankProps()
{
    if (FReadOnly || !FQuery->Active() || (FQuery->State() != dsEdit && FQuery->State() != dsInsert))
        return;
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        TField& field = FQuery->Fields(i);
        // Unlike the directory copy, this spares only the two columns that tie the row to its
        // document and role; bank_prop_id is emptied with the rest.
        const QString name = field.FieldName().toLower();
        if (name != QLatin1String("tranzit_doc_id") && name != QLatin1String("seller_or_buyer"))
            field.SetValue(QVariant());
    }
    ShowBankProps();
}

void TTrzt_BankPropsF::ShowBankProps()
{
    const TKVBBatchQuery& row = *FQuery;
    const QString code = row.Active() ? row.FieldByName(QStringLiteral("proper_cod")).AsString().trimmed() : QString();
    // The text builder asks for columns by name through this function and gets an empty string for
    // one the open table lacks, so it serves both the ruble and the currency table.
    mmBankProps->setPlainText(BankPropsText(FCurType, FPrefix, RoleTypeCaption(FRoleType), code,
                                            [&row](const QString& name) {
                                                const TField* field = row.FindField(name);
                                                return field ? field->AsString().trimmed() : QString();
                                            }));
}

void TTrzt_BankPropsF::ShowDirectoryState()
{
    // Emptiness is judged by the editor's text, not the row, so the editor must be up to date
    // before this call.
    const TAgreementStatus state =
        DirectoryStateText(edBankProps->Text().trimmed().isEmpty(), FReqvInTableEqualDict, FPersonCode, FINN);
    lbRekvState->setText(state.text);
    lbRekvState->setStyleSheet(state.warning ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

// Writes over the entry with the same code or adds a new one. A refusal, a cancelled prompt or an
// empty code ends the call before anything is written.
void TTrzt_BankPropsF::SaveToDirectory()
{
    if (Clearing() || !FQuery->Active())
        return;
    if (FReqvInTableEqualDict) {
        MsgWarning(QStringLiteral("Такие реквизиты уже есть в справочнике!"));
        return;
    }
    // Without a counterparty there is no person_id to file the entry under, so the call ends
    // without a message.
    if (FTrztContragentID <= 0)
        return;
    const QString code = FQuery->FieldByName(QStringLiteral("proper_cod")).AsString().trimmed();
    if (code.isEmpty())
        return;
    const QString typeCode = BankPropTypeToCode(FCurType);
    // Sought by the row's current code, because both the prompt's wording and the choice to
    // overwrite depend on whether that entry exists.
    const QVariant existing =
        GetParamValue(QStringLiteral("select bank_prop_id from bank_props where person_id = :P0 and person_type = 'DO' "
                                     "and prop_curr = :P1 and proper_cod = :P2"),
                      {FTrztContragentID, typeCode, code});
    if (!MsgYesNo(QStringLiteral("Сохранить реквизиты в справочнике?")))
        return;
    QString answer = code;
    if (!InputQueryEx(QStringLiteral("Реквизиты"), SaveRequisitesPrompt(existing.isValid(), code), answer))
        return;
    answer = answer.trimmed();
    if (answer.isEmpty()) {
        MsgWarning(QStringLiteral("Код реквизитов не может быть пустым."));
        return;
    }
    TKVBBatchQuery entry;
    entry.SetConnection(ThreadDU().prior());
    // Overwriting requires the offered code to be left unchanged. With "A1" stored under id 7, the
    // answer "A1" updates row 7, while "A2" adds a row with a new id.
    const bool overwrite = answer == code && existing.isValid();
    // An entry written over keeps its id, so the depo accounts bound to it stay bound.
    entry.SetSQLText(overwrite ? QStringLiteral("select * from bank_props where bank_prop_id = :P0")
                               : QStringLiteral("select * from bank_props where 1 = 0"));
    if (overwrite)
        entry.ParamByName(QStringLiteral("P0")).Value = existing.toInt();
    entry.SetLockType(ltBatchOptimistic);
    entry.Open();
    if (overwrite) {
        entry.Edit();
    } else {
        // The condition 1 = 0 selects no rows but still yields the columns of bank_props, which is
        // enough to append one.
        entry.Append();
        entry.FieldByName(QStringLiteral("bank_prop_id")).SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("bank_prop_id")));
    }
    // The requisites are copied first and the owner, code and currency set afterwards, so these
    // replace any same-named value from the row. The copied proper_cod, for one, gives way to the
    // user's answer.
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        const TField& field = FQuery->Fields(i);
        if (KeyColumn(field.FieldName()))
            continue;
        if (TField* target = entry.FindField(field.FieldName()))
            target->SetValue(field.Value());
    }
    entry.FieldByName(QStringLiteral("person_id")).SetAsInteger(FTrztContragentID);
    entry.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("DO"));
    entry.FieldByName(QStringLiteral("proper_cod")).SetAsString(answer);
    // A party known only by its INN has the INN stored as its person code.
    entry.FieldByName(QStringLiteral("person_code")).SetAsString(FPersonCode.isEmpty() ? FINN : FPersonCode);
    entry.FieldByName(QStringLiteral("prop_curr")).SetAsString(typeCode);
    // Post completes the row within the batch; UpdateBatch then sends it to the database.
    entry.Post();
    entry.UpdateBatch(arAll);
    // The document's row takes the new code as well, so that it names the entry just written.
    if (answer != code) {
        FQuery->FieldByName(QStringLiteral("proper_cod")).SetAsString(answer);
        edBankProps->DataChange();
    }
    edBankProps->SetBoundLookup(LookupSql(false), LookupValues());
    // The entry was filled from this row, so the two agree. With the flag set, pressing the button
    // again stops at the warning.
    FReqvInTableEqualDict = true;
    ShowDirectoryState();
}

// Does nothing for a closed or read-only row, so a page can call it on its frames without checking
// them first.
void TTrzt_BankPropsF::UpdateEdit()
{
    if (FQuery->Active() && FQuery->LockType() != ltReadOnly)
        FQuery->UpdateBatch(arAll);
}

bool TTrzt_BankPropsF::IsModified() const
{
    // Changes waiting in the batch and an edit still in progress are asked for separately; either
    // counts as unwritten.
    return FQuery->Active() && FQuery->LockType() != ltReadOnly && (FQuery->HasPendingChanges() || FQuery->Modified());
}

// Drops the batched changes but leaves the query open; CloseData is the separate step that closes
// it.
void TTrzt_BankPropsF::CancelEdit()
{
    if (FQuery->Active() && FQuery->LockType() != ltReadOnly)
        FQuery->CancelBatch();
}

void TTrzt_BankPropsF::CloseData()
{
    FQuery->Close();
}

// --- one party's requisites block ---

TTrzt_RekvF::TTrzt_RekvF(QWidget* parent, TRoleType role)
    : QWidget(parent)
    , FRoleType(role)
    , FDataPrefix(RoleTypeTag(role))
{
    // The stem begins the names of this party's columns in the agreement row. An empty one is
    // replaced by "clearing" in the object name only.
    const QString stem = FDataPrefix;
    setObjectName(QStringLiteral("Rekv_") + (stem.isEmpty() ? QStringLiteral("clearing") : stem));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    gbRekv = new QGroupBox(this);
    outer->addWidget(gbRekv);
    auto* layout = new QGridLayout(gbRekv);
    // Keeps each label and its caption pattern at the same index of two lists. The labels stay
    // blank until OpenBodyOrder, which is given the section number.
    const auto numbered = [this](QLabel* label, const char* pattern) {
        FNumbered << label;
        FPatterns << QString::fromUtf8(pattern);
        return label;
    };
    lbRekvMoney = numbered(new QLabel(gbRekv), "%1.1 Реквизиты %2 для расчетов по денежным средствам");
    layout->addWidget(lbRekvMoney, 0, 0, 1, 4);
    TrztBankPropsF = new TTrzt_BankPropsF(gbRekv);
    layout->addWidget(TrztBankPropsF, 1, 0, 1, 4);
    lbRekvSecurities = numbered(new QLabel(gbRekv), "%1.2 Реквизиты %2 для расчетов по ценным бумагам");
    layout->addWidget(lbRekvSecurities, 2, 0, 1, 4);
    layout->addWidget(numbered(new QLabel(gbRekv), "%1.2.1 Владелец счета"), 3, 0);
    ceDeponent = PageBuilder::DialogCodeEdit(gbRekv, QStringLiteral("ceDeponent"), stem + QStringLiteral("_acc_ow_code"),
                                             QStringLiteral("Владелец счета"),
                                             QStringLiteral("select person_code, short_name, name from persons"),
                                             {{.field = "person_code", .caption = "Код"},
                                              {.field = "short_name", .caption = "Наименование"}},
                                             12);
    layout->addWidget(ceDeponent, 4, 0);
    // Read-only because DeponentChanged fills it from the chosen owner's code.
    auto* ownerName = PageBuilder::TextEdit(gbRekv, QStringLiteral("edOwnerName"), stem + QStringLiteral("_deponent_name"));
    ownerName->SetReadOnly(true);
    layout->addWidget(ownerName, 4, 1);
    layout->addWidget(numbered(new QLabel(gbRekv), "%1.2.3 Номер счета"), 3, 2);
    layout->addWidget(PageBuilder::TextEdit(gbRekv, QStringLiteral("edDepoAcc"), stem + QStringLiteral("_depo_acc_code"), 12),
                      4, 2);
    layout->addWidget(numbered(new QLabel(gbRekv), "%1.2.4 Раздел счета"), 3, 3);
    layout->addWidget(PageBuilder::TextEdit(gbRekv, QStringLiteral("edSection"), stem + QStringLiteral("_section_code"), 17),
                      4, 3);
    lbAddressAndLoc = numbered(new QLabel(gbRekv), "Реквизиты %2 для доставки документов");
    layout->addWidget(lbAddressAndLoc, 5, 0, 1, 4);
    layout->addWidget(numbered(new QLabel(gbRekv), "%1.3 Адрес, тел., факс"), 6, 0);
    // Address and location are not typed here either; FillDeliveryRequisites takes them from the
    // counterparty.
    edAddress = PageBuilder::TextEdit(gbRekv, QStringLiteral("edAddress"), stem + QStringLiteral("_address"), 255);
    edAddress->SetReadOnly(true);
    layout->addWidget(edAddress, 7, 0, 1, 2);
    layout->addWidget(numbered(new QLabel(gbRekv), "%1.4 Место нахождения"), 6, 2);
    edLocation = PageBuilder::TextEdit(gbRekv, QStringLiteral("edLocation"), stem + QStringLiteral("_location"), 120);
    edLocation->SetReadOnly(true);
    layout->addWidget(edLocation, 7, 2, 1, 2);
    layout->setColumnStretch(1, 1);
    ceDeponent->OnCodeChange = [this](QObject*, TChangeCircumstances) { DeponentChanged(); };
}

TTrzt_RekvF::~TTrzt_RekvF() = default;

// The block holds no agreement row of its own and uses the data set its owner editor is bound to.
// Callers test the result for null.
TDataSet* TTrzt_RekvF::Row() const
{
    return ceDeponent->DataSource();
}

void TTrzt_RekvF::OpenBodyOrder(const QString& Prefix, bool ReadOnly, int TrztDocID, TBankPropType CurType)
{
    const QString caption = RoleTypeCaption(FRoleType);
    gbRekv->setTitle(QStringLiteral(" %1. Реквизиты %2").arg(Prefix, caption));
    // Plain replacement suits patterns that have both markers or just one. With prefix "5",
    // "%1.2.1" becomes "5.2.1", and the bank requisites below are opened under "5.1".
    for (int i = 0; i < FNumbered.size(); ++i) {
        QString text = FPatterns[i];
        text.replace(QStringLiteral("%1"), Prefix);
        text.replace(QStringLiteral("%2"), caption);
        FNumbered[i]->setText(text);
    }
    TrztBankPropsF->OpenBodyOrder(TrztDocID, CurType, ReadOnly, Prefix + QStringLiteral(".1"), FRoleType);
}

void TTrzt_RekvF::OnPageEnter(const QString& PersCode, const QString& INN)
{
    // Stored first because FillDeliveryRequisites reads both fields, now and again whenever the
    // account owner changes.
    FPersCode = PersCode;
    FINN = INN;
    FillDeliveryRequisites();
    TrztBankPropsF->OnShow(PersCode, INN);
}

void TTrzt_RekvF::FillDeliveryRequisites()
{
    TDataSet* row = Row();
    // A row in browse state is not being edited, so its stored values are left as they are.
    if (!row || !row->Active() || row->State() == dsBrowse)
        return;
    QString location, address, personCode;
    GetTrztContragent(FPersCode, FINN, location, address, personCode);
    TDataSetAgreementRow agreement(*row);
    SetIfDiffers(agreement, FDataPrefix + QStringLiteral("_location"), location);
    SetIfDiffers(agreement, FDataPrefix + QStringLiteral("_address"), address);
    // The counterparty's code is only a default: an account owner already set is kept.
    if (agreement.Value(FDataPrefix + QStringLiteral("_acc_ow_code")).isEmpty() && !personCode.isEmpty())
        agreement.SetValue(FDataPrefix + QStringLiteral("_acc_ow_code"), personCode);
}

void TTrzt_RekvF::DeponentChanged()
{
    TDataSet* row = Row();
    if (!row || !row->Active() || row->State() == dsBrowse)
        return;
    const QString code = ceDeponent->Text().trimmed();
    // An empty or unknown code gives an empty name, so the previous owner's name does not remain.
    const QVariant name = code.isEmpty() ? QVariant()
                                         : GetParamValue(QStringLiteral("select name from persons where person_code = :P0"),
                                                         {code});
    TDataSetAgreementRow(*row).SetValue(FDataPrefix + QStringLiteral("_deponent_name"),
                                        name.isValid() ? name.toString().trimmed() : QString());
    // An owner code that is empty in the row by now is filled with the counterparty's default.
    FillDeliveryRequisites();
}
