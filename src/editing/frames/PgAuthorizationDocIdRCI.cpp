/*
 * Edits one registered person of a report request together with the person's identifiers and
 * account, held in three batch queries. OpenBodyOrder must run first: it opens the person row,
 * whose id the identifiers are then read by, makes missing rows in an editable document and
 * attaches the queries to the controls. From then on a change of the name or of the identifiers
 * leads to UpdatePersonChecks, which makes each of them require the other. A code found in the
 * directory leads to TakePersonFromDirectory, which replaces name and identifiers. UpdateEdit
 * finally writes the three queries.
 */
#include "editing/frames/PgAuthorizationDocIdRCI.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/frames/PgAccountAddress.h"
#include "editing/frames/PgIds.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kTranzitDocId_PgAuthorizationDocIdRCI = QStringLiteral("tranzit_doc_id");
const QString kPersonDtlId = QStringLiteral("person_dtl_id");
const QString kRefId = QStringLiteral("ref_id");
const QString kBlockTypeCode = QStringLiteral("block_type_code");
const QString kPersonCode_PgAuthorizationDocIdRCI = QStringLiteral("person_code");
const QString kPersonName_PgAuthorizationDocIdRCI = QStringLiteral("person_name");
const int kNameLength_PgAuthorizationDocIdRCI = 254;
const QString kNameCaption_PgAuthorizationDocIdRCI = QStringLiteral("Зарегистрированное лицо - наименование.");
const QString kMinIdentifiersText =
    QStringLiteral("Для лица, по счету которого запрашивается информация, необходимо указать как минимум 1 идентификатор");

bool Editing_PgAuthorizationDocIdRCI(const TDataSet& dataSet)
{
    return dataSet.State() == dsEdit || dataSet.State() == dsInsert;
}

// A row in edit state whose values are no longer those it was read with.
bool EditedRowDiffers(const TKVBBatchQuery& query)
{
    // Outside edit state nothing typed can be waiting: a row being inserted counts as changed, a
    // row merely browsed does not.
    if (query.State() != dsEdit)
        return query.State() == dsInsert;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField& field = query.Fields(i);
        const QVariant original = query.OriginalValue(field.FieldName());
        // Null is compared apart from the text, so a field going from null to an empty string
        // counts as a change, while null against null does not. Other values are compared as text.
        const bool originalNull = !original.isValid() || original.isNull();
        if (field.IsNull() != originalNull || (!originalNull && field.Value().toString() != original.toString()))
            return true;
    }
    return false;
}

} // namespace

// Turns the name and the presence of identifiers into limits for both. The name "ABC" without
// identifiers gives a minimum of 1 and no required name; a name of blanks beside one identifier
// gives a minimum of 0 and a required name.
TPersonIdRule PersonIdRule(const QString& name, bool hasIdentifiers)
{
    const bool named = !name.trimmed().isEmpty();
    return {named ? 1 : 0, named ? kMinIdentifiersText : QString(), hasIdentifiers};
}

TfrmPgAuthorizationDocIdRCI::TfrmPgAuthorizationDocIdRCI(QWidget* parent)
    : TFrameBaseTypeF(parent)
    , FIndexList(std::make_unique<TIndexList>())
    , FPersonDtl(std::make_unique<TKVBBatchQuery>())
    , FPersonId(std::make_unique<TKVBBatchQuery>())
    , FAccount(std::make_unique<TKVBBatchQuery>())
{
    setObjectName(QStringLiteral("frmPgAuthorizationDocIdRCI"));
    const std::pair<TKVBBatchQuery*, const char*> queries[] = {
        {FPersonDtl.get(), "qPersonDtl"}, {FPersonId.get(), "qPersonId"}, {FAccount.get(), "qAccount"}};
    for (const auto& [query, name] : queries) {
        query->SetName(QString::fromLatin1(name));
        query->SetLockType(ltBatchOptimistic);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rgbType = new QGroupBox(this);
    rgbType->setObjectName(QStringLiteral("rgbType"));
    layout->addWidget(rgbType);
    auto* grid = new QGridLayout(rgbType);

    edPersonCode = new TDBCodeEdit(rgbType);
    edPersonCode->setObjectName(QStringLiteral("edPersonCode"));
    // Only the field name is given here. The row behind it arrives when OpenBodyOrder attaches the
    // person query to the frame.
    edPersonCode->SetDataSource(nullptr, kPersonCode_PgAuthorizationDocIdRCI);
    edPersonCode->SetMaxLength(12);
    edPersonCode->SetFieldCode(QStringLiteral("person_code"));
    edPersonCode->SetFieldName(QStringLiteral("short_name"));
    edPersonCode->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    lbPerson = new QLabel(QStringLiteral("Зарегистрированное лицо"), rgbType);
    lbPerson->setObjectName(QStringLiteral("lbPerson"));
    lbPerson->setBuddy(edPersonCode);
    mName = new TDBMemo(rgbType);
    mName->setObjectName(QStringLiteral("mName"));
    mName->SetDataSource(nullptr, kPersonName_PgAuthorizationDocIdRCI);
    mName->setMaximumHeight(48);
    frmPgAccount = new TfrmPgAccount(rgbType);
    frmPersonId = new TfrmPgIds(rgbType);
    frmPersonId->setObjectName(QStringLiteral("frmPersonId"));

    grid->addWidget(lbPerson, 0, 0);
    grid->addWidget(edPersonCode, 0, 1);
    grid->addWidget(mName, 0, 2);
    grid->addWidget(frmPgAccount, 1, 0, 1, 3);
    grid->addWidget(frmPersonId, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    edPersonCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        edPersonCodeChange(circumstances);
    };
    connect(mName, &QPlainTextEdit::textChanged, this, [this] {
        // The name takes at most 254 characters: what goes beyond is dropped.
        if (mName->toPlainText().size() > kNameLength_PgAuthorizationDocIdRCI) {
            // Setting the text raises textChanged again, and that inner call, now within the
            // limit, updates the checks. This is why the outer call just returns. A pasted text of
            // 300 characters is cut to its first 254, and the cursor, which setPlainText moves to
            // the start, is put back at the end.
            mName->setPlainText(mName->toPlainText().left(kNameLength_PgAuthorizationDocIdRCI));
            mName->moveCursor(QTextCursor::End);
            return;
        }
        // Text can change before the person query is open; the checks wait for the row.
        if (FPersonDtl->Active())
            UpdatePersonChecks();
    });
    // Adding or deleting an identifier can change whether the name is required, so the three
    // events of the list lead to the same recalculation.
    const auto afterChange = [this](QObject*) { UpdatePersonChecks(); };
    frmPersonId->OnAfterInsert = afterChange;
    frmPersonId->OnAfterUpdate = afterChange;
    frmPersonId->OnAfterDelete = afterChange;
}

TfrmPgAuthorizationDocIdRCI::~TfrmPgAuthorizationDocIdRCI()
{
    // Cut off first, so that a code change reported while the controls are being detached cannot
    // start a takeover in a frame that is going away.
    edPersonCode->OnCodeChange = nullptr;
    // The controls let go of the queries before these go.
    frmPersonId->SetDataSet(nullptr);
    frmPgAccount->ds()->SetDataSet(nullptr);
    ds()->SetDataSet(nullptr);
}

void TfrmPgAuthorizationDocIdRCI::SetCaption(const QString& caption)
{
    rgbType->setTitle(caption);
}

bool TfrmPgAuthorizationDocIdRCI::HasIdentifiers() const
{
    // An unopened query counts as having no identifiers, which lets the checks ask at any time.
    return FPersonId->Active() && !FPersonId->IsEmpty();
}

void TfrmPgAuthorizationDocIdRCI::OpenBodyOrder(int TranzitDocID, bool ReadOnly, const QString& PersonBTCode,
                                                const QString& PersonIdBTCode, const QString& AccountBTCode)
{
    SetCaption(QStringLiteral(" Зарегистрированное лицо, по счету которого запрашивается отчет "));
    SetReadOnly(ReadOnly);
    FPersonBTCode = PersonBTCode;
    FPersonIdBTCode = PersonIdBTCode;
    FAccountBTCode = AccountBTCode;
    TCounterList& counters = *GetCounterList();

    ReopenParamQuery(*FPersonDtl,
                     QStringLiteral("select * from pg_person_dtl_info \r\nwhere tranzit_doc_id = :p0  \r\n"
                                    "and block_type_code = :p1 "),
                     {TranzitDocID, PersonBTCode});
    // A read-only document gets no new row, so the person query may stay empty. The lines below
    // and TakePersonFromDirectory therefore test for that before reading fields.
    if (!ReadOnly && FPersonDtl->IsEmpty()) {
        FPersonDtl->Append();
        FPersonDtl->FieldByName(kTranzitDocId_PgAuthorizationDocIdRCI).SetAsInteger(TranzitDocID);
        FPersonDtl->FieldByName(kPersonDtlId).SetAsInteger(counters.GetNextID(kPersonDtlId));
        FPersonDtl->FieldByName(kBlockTypeCode).SetAsString(PersonBTCode);
        // The row is told by its block code; the one-letter type of the older
        // documents still refuses NULL, so it is empty.
        const bool emptyAsNull = FPersonDtl->EmptyStringAsNull();
        FPersonDtl->SetEmptyStringAsNull(false);
        FPersonDtl->FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral(""));
        FPersonDtl->SetEmptyStringAsNull(emptyAsNull);
        FPersonDtl->Post();
    }
    // The row is left in edit state for the bound controls; EditedRowDiffers is what later finds
    // values typed but not yet posted.
    if (!ReadOnly && !FPersonDtl->IsEmpty())
        FPersonDtl->Edit();
    // Kept as the code to go back to when the user declines a takeover.
    FPersonCodeOld = FPersonDtl->IsEmpty() ? QString() : FPersonDtl->FieldByName(kPersonCode_PgAuthorizationDocIdRCI).AsString();
    // The id stays 0 when a read-only document has no person; the identifiers below are then
    // looked up under ref_id 0.
    const int personId = FPersonDtl->IsEmpty() ? 0 : FPersonDtl->FieldByName(kPersonDtlId).AsInteger();

    // The identifiers point at their person through ref_id, so the person's id is stored under
    // that name too. TakePersonFromDirectory reads the document id and ref_id back from this list
    // when it adds rows.
    FIndexList->SetIndex(kTranzitDocId_PgAuthorizationDocIdRCI, TranzitDocID);
    FIndexList->SetIndex(kPersonDtlId, personId);
    FIndexList->SetIndex(kRefId, personId);
    frmPersonId->SetIdBTCode(PersonIdBTCode);
    frmPersonId->SetIndexList(FIndexList.get());

    // Can be opened only after the person row is there, because its id is one of the bound values.
    ReopenParamQuery(*FPersonId,
                     QStringLiteral("select * from pg_id where tranzit_doc_id = :p0 and ref_id = :p1 and "
                                    "block_type_code = :p2 "),
                     {TranzitDocID, personId, PersonIdBTCode});
    frmPersonId->SetReadOnly(ReadOnly);
    frmPersonId->SetDataSet(FPersonId.get());

    ReopenParamQuery(*FAccount,
                     QStringLiteral("select * from pg_account where tranzit_doc_id = :p0 and block_type_code = :p1"),
                     {TranzitDocID, AccountBTCode});
    // The account is found by document and block code, without the person's id, and gets its own
    // key from the counters.
    if (!ReadOnly && FAccount->IsEmpty()) {
        FAccount->Append();
        FAccount->FieldByName(QStringLiteral("pg_account_id"))
            .SetAsInteger(counters.GetNextID(QStringLiteral("pg_account_id")));
        FAccount->FieldByName(kTranzitDocId_PgAuthorizationDocIdRCI).SetAsInteger(TranzitDocID);
        FAccount->FieldByName(kBlockTypeCode).SetAsString(AccountBTCode);
        FAccount->Post();
        FAccount->Edit();
    }
    frmPgAccount->SetReadOnly(ReadOnly);
    frmPgAccount->PersonCode = FPersonCodeOld;
    frmPgAccount->SetDataSet(FAccount.get());

    SetBoundLookup(*edPersonCode, TBoundSql{QStringLiteral("select * from contragents"), {}});
    edPersonCode->CaptionDialog = QStringLiteral("Контрагенты в реестрах/депозитариях");
    edPersonCode->SetReadOnly(ReadOnly);
    SetDataSet(FPersonDtl.get());
    // Comes after the data set is attached: the rule takes the name from the memo, which has no
    // row to show before that.
    UpdatePersonChecks();
}

void TfrmPgAuthorizationDocIdRCI::UpdateEdit()
{
    if (ReadOnly())
        return;
    // The person goes first because the identifiers refer to its id.
    ApplyUpdatesInOrder({FPersonDtl.get(), FPersonId.get(), FAccount.get()});
}

bool TfrmPgAuthorizationDocIdRCI::IsModified() const
{
    // The person and the account stay in edit state: a change typed there
    // counts before it is posted.
    for (const TKVBBatchQuery* query : {FPersonDtl.get(), FPersonId.get(), FAccount.get()})
        if (query->Active() && (query->HasPendingChanges() || EditedRowDiffers(*query)))
            return true;
    return false;
}

void TfrmPgAuthorizationDocIdRCI::UpdatePersonChecks()
{
    // The memo shows the row's name and what is being typed over it.
    const TPersonIdRule rule = PersonIdRule(mName->toPlainText(), HasIdentifiers());
    frmPersonId->SetMinEntries(rule.minIdentifiers);
    if (rule.minIdentifiers > 0)
        frmPersonId->SetMinEtriesConstraintViolatedMsg(rule.minIdentifiersText);
    // The old check is removed before it may be declared again, so repeated calls leave one check
    // at most and a name no longer needed loses it.
    DeleteChecksOfFields({kPersonName_PgAuthorizationDocIdRCI});
    if (rule.nameRequired)
        AddCheck(kPersonName_PgAuthorizationDocIdRCI, kNameCaption_PgAuthorizationDocIdRCI, ctRequired);
    MarkEdits();
}

bool TfrmPgAuthorizationDocIdRCI::SyntaxCheck()
{
    // Brings the limits up to date before they are tested. Each check then runs into its own
    // variable instead of inside one && chain, so a failure in the identifiers does not hide
    // errors in the name or the account.
    UpdatePersonChecks();
    const bool listOk = frmPersonId->SyntaxCheck();
    // The name's own check reports it missing; the text below only when
    // that check is not declared, so that the fault is listed once.
    const bool baseOk = TFrameBaseTypeF::SyntaxCheck();
    const bool accountOk = frmPgAccount->SyntaxCheck();
    bool nameOk = true;
    // Looks at the row's value, not at the memo. The result turns false whichever of the two
    // messages reports the missing name.
    if (HasIdentifiers() && FPersonDtl->FieldByName(kPersonName_PgAuthorizationDocIdRCI).AsString().trimmed().isEmpty()) {
        nameOk = false;
        if (!Checks().CheckIsDefine(kPersonName_PgAuthorizationDocIdRCI, ctRequired))
            OrderSyntaxChecker().AddErrorInList(
                etError, QStringLiteral("Поле \"Зарегистрированное лицо - наименование\" должно быть заполнено"),
                kNoPage, mName);
    }
    return listOk && baseOk && accountOk && nameOk;
}

void TfrmPgAuthorizationDocIdRCI::FixChanges()
{
}

// Passes on only a code found by the quick search; other kinds of change leave the person's data
// alone.
void TfrmPgAuthorizationDocIdRCI::edPersonCodeChange(int circumstances)
{
    if (circumstances != ccDueToFastFind)
        return;
    // Set when a takeover was declined and used up here once, so that putting the old code back
    // does not raise the same question again.
    if (FCancelEdit) {
        FCancelEdit = false;
        return;
    }
    TakePersonFromDirectory();
}

// Replaces the person's name and identifiers by those of the directory entry found for the typed
// code. Without an editable, opened person row or a found entry it does nothing. The work falls
// into three steps: decide, put the old code back if declined, otherwise copy.
void TfrmPgAuthorizationDocIdRCI::TakePersonFromDirectory()
{
    if (ReadOnly() || !FPersonDtl->Active() || FPersonDtl->IsEmpty() || !edPersonCode->Found())
        return;
    TKVBBatchQuery& person = *FPersonDtl;
    // A name or a single identifier is enough to count as data that would be lost.
    const bool replaces = !person.FieldByName(kPersonName_PgAuthorizationDocIdRCI).AsString().trimmed().isEmpty() || HasIdentifiers();
    bool take = !replaces;
    // With data present and the row not in edit state no question is asked, and the takeover
    // counts as declined.
    if (replaces && Editing_PgAuthorizationDocIdRCI(person))
        take = MsgYesNo(QStringLiteral("Извлечь данные из справочника?"), this);
    if (!take) {
        FCancelEdit = true;
        // Both the field and the shown text are reset, so that the edit does not keep the declined
        // code.
        if (TryEdit(person)) {
            person.FieldByName(kPersonCode_PgAuthorizationDocIdRCI).SetAsString(FPersonCodeOld);
            edPersonCode->SetText(FPersonCodeOld);
        }
        return;
    }

    // An empty person is taken over without a question even when the row is not being edited yet;
    // if it cannot be put into edit state, nothing has been changed so far.
    if (!Editing_PgAuthorizationDocIdRCI(person) && !TryEdit(person))
        return;
    const QString code = edPersonCode->Text();
    person.FieldByName(kPersonCode_PgAuthorizationDocIdRCI).SetAsString(code);
    // From here on the new code is the one a later refusal returns to.
    FPersonCodeOld = code;
    frmPgAccount->PersonCode = code;
    // The name is copied from the directory row the edit has found; a directory without a "name"
    // column leaves the present name as it is.
    if (const TDataSet* dictionary = edPersonCode->DictionarySQL())
        if (const TField* name = dictionary->FindField(QStringLiteral("name")))
            person.FieldByName(kPersonName_PgAuthorizationDocIdRCI).SetValue(name->Value());

    // Emptied before the copying, so that taking the same person twice does not double the
    // identifiers.
    DeleteAllRecords(*FPersonId);
    const auto identifiers =
        OpenParamQuery(QStringLiteral("select i.* from contragents c, ContragentId i where c.person_code = :p0 and "
                                      "c.contragent_id = i.contragent_id "),
                       {code});
    TCounterList& counters = *GetCounterList();
    for (identifiers->First(); !identifiers->Eof(); identifiers->Next()) {
        FPersonId->Append();
        // Each copy is a row of its own with a new key, tied to this document and person; the
        // directory's keys are not carried over.
        FPersonId->FieldByName(QStringLiteral("pg_id_id")).SetAsInteger(counters.GetNextID(QStringLiteral("pg_id_id")));
        FPersonId->FieldByName(kTranzitDocId_PgAuthorizationDocIdRCI).SetAsInteger(FIndexList->GetIndex(kTranzitDocId_PgAuthorizationDocIdRCI));
        FPersonId->FieldByName(kRefId).SetAsInteger(FIndexList->GetIndex(kRefId));
        FPersonId->FieldByName(kBlockTypeCode).SetAsString(FPersonIdBTCode);
        for (const char* field : {"code", "code_type", "organization", "scheme_name"}) {
            const QString name = QString::fromLatin1(field);
            FPersonId->FieldByName(name).SetValue(identifiers->FieldByName(name).Value());
        }
        FPersonId->Post();
    }
    FPersonId->First();
    // The name and the list have both been replaced, so the rule between them is worked out anew.
    UpdatePersonChecks();
}
