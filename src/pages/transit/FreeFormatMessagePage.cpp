/*
 * Binds the controls of a described page to one pg_free_format_message row and four side queries,
 * and recomputes which fields are required or disabled as their contents change. Code edits report
 * through a stateless rules object and plain edits through textChanged connections, and both
 * routes end in the same update steps. A step removes its own checks, adds them again from the
 * text shown, and leaves the marking to a nesting counter that the steps share. The transit id has
 * to be known before the body opens, because the body SQL and the side queries are all keyed by
 * it.
 */
#include "pages/transit/FreeFormatMessagePage.h"

#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/ControlText.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/FfmIssuerInfo.h"
#include "editing/frames/FfmRegistrarEmail.h"
#include "editing/frames/FfmRegistrarPhone.h"
#include "editing/frames/FfmRegistrarRegInfo.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "pages/transit/FreeFormatMessageRules.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

namespace {

// Used both as a body column and as the name under which FIndexList holds the transit id.
const QString kTranzitDocId_FreeFormat = QStringLiteral("tranzit_doc_id");
// The registrar dictionary and the body use the same column name, so one constant serves for
// reading the first and writing the second.
const QString kPersonType = QStringLiteral("reg_individual_or_entity");

// The side tables in the order they are opened and saved, with their keys.
const char* const kSideTables[4][2] = {{"pg_ffm_entity_reg_details", "ffmerd_id"},
                                       {"pg_ffm_phone", "ffm_phone_id"},
                                       {"pg_ffm_email", "ffm_email_id"},
                                       {"pg_ffm_issuer", "ffm_issuer_id"}};

// Holds no data of its own, so one instance can serve several open pages; whatever a reaction
// needs is taken from the page passed in.
class TFreeFormatMessageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked: these rules may only be attached to a description from which a
        // TFrameFreeFormatMessage is made.
        auto& page = static_cast<TFrameFreeFormatMessage&>(described);
        // While the body loads, a stored code must not act as a user's choice, or the dictionary's
        // name would replace the one saved in the row. OpenFrames computes the checks once the
        // side tables are open.
        if (described.OpeningBody())
            return;
        // A chosen code copies the registrar's name and type and then updates the checks; a mere
        // change of text only updates the checks.
        if (control == QLatin1String("edRegCode")) {
            if (event == TControlEvent::CodeChosen)
                page.RegistrarCodeEditCodeChange();
            else if (event == TControlEvent::Changed)
                page.UpdateRegistrarChecks();
        } else if (control == QLatin1String("edAccTypeCode") && event == TControlEvent::Changed) {
            page.UpdateAccountChecks();
        } else if (control == QLatin1String("edHolderIdType")) {
            if (event == TControlEvent::CodeChosen)
                page.AccountHolderIdentifierTypeCodeEditCodeChange();
            else if (event == TControlEvent::Changed)
                page.AccountHolderEditChange();
        }
    }
};

} // namespace

const IPageRules& FreeFormatMessageEvents()
{
    // Built on the first call and kept until the program ends, so pages may hold the reference.
    static const TFreeFormatMessageRules rules;
    return rules;
}

TFrameFreeFormatMessage::TFrameFreeFormatMessage(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FIndexList(std::make_unique<TIndexList>())
{
    // The names must match those in the page description, since later code uses these pointers
    // directly.
    edRegCode = Control<TDBCodeEdit>(QStringLiteral("edRegCode"));
    edRegName = Control<TkvbDBEdit>(QStringLiteral("edRegName"));
    rgRegPersonType = Control<TDBRadioGroup>(QStringLiteral("rgRegPersonType"));
    edAccTypeCode = Control<TDBCodeEdit>(QStringLiteral("edAccTypeCode"));
    edHolderIdType = Control<TDBCodeEdit>(QStringLiteral("edHolderIdType"));
    frmRegInfo = Control<TFrameFreeFormatMessageRegistrarRegInfoList>(QStringLiteral("frmRegInfo"));
    frmPhones = Control<TFrameFreeFormatMessageRegistrarPhoneList>(QStringLiteral("frmPhones"));
    frmEmails = Control<TFrameFreeFormatMessageRegistrarEmailList>(QStringLiteral("frmEmails"));
    frmIssuers = Control<TFrameFreeFormatMessageIssuerInfoList>(QStringLiteral("frmIssuers"));
    // Index i ties together kSideTables[i], FSide[i] and List(i); reordering one of them means
    // reordering the others.
    for (int i = 0; i < 4; ++i) {
        FSide[i] = std::make_unique<TKVBBatchQuery>();
        FSide[i]->SetName(QString::fromLatin1(kSideTables[i][0]));
        FSide[i]->SetKeyFields(QString::fromLatin1(kSideTables[i][1]));
    }

    // The edits whose text changes a step; the code edits tell the rules.
    const auto onText = [this](const char* name, void (TFrameFreeFormatMessage::*step)()) {
        auto* edit = Control<QLineEdit>(QString::fromLatin1(name));
        connect(edit, &QLineEdit::textChanged, this, [this, step] {
            // FHasChecks stays false until OpenFrames has opened the side queries, so text set
            // while the page is being built or loaded starts no step.
            if (FHasChecks && !OpeningBody())
                (this->*step)();
        });
    };
    for (const char* name : {"edRefDocNum", "edRefDocDate", "edRefDocTime", "edRefName"})
        onText(name, &TFrameFreeFormatMessage::ReferencedDocEditChange);
    onText("edRegName", &TFrameFreeFormatMessage::UpdateRegistrarChecks);
    for (const char* name : {"edAccountId", "edAccIssuer", "edAccScheme", "edAccNarrative"})
        onText(name, &TFrameFreeFormatMessage::UpdateAccountChecks);
    for (const char* name : {"edHolderId", "edHolderIdDate"})
        onText(name, &TFrameFreeFormatMessage::AccountHolderEditChange);

    // After the group's own handler has written the clicked value.
    if (auto* buttons = rgRegPersonType->findChild<QButtonGroup*>())
        connect(buttons, &QButtonGroup::idClicked, this, [this] { RegistrarPersonTypeClicked(rgRegPersonType->Value()); });
}

TFrameFreeFormatMessage::~TFrameFreeFormatMessage()
{
    Unhook();
    // These callbacks capture the page. They are cleared before the queries close, so a list that
    // reacts to the closing cannot start the registrar checks on a page being destroyed.
    for (int i = 0; i < 4; ++i)
        List(i)->OnChange = nullptr;
    // An exception leaving a destructor would end the program, so it stops here. The virtual call
    // resolves to this class's CloseData, which closes the side queries as well as the body.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// Follows the order of kSideTables: 0 to 2 are the registrar's lists, and any other index gives
// the issuers.
TFreeFormatMessageList* TFrameFreeFormatMessage::List(int index) const
{
    switch (index) {
    case 0: return frmRegInfo;
    case 1: return frmPhones;
    case 2: return frmEmails;
    default: return frmIssuers;
    }
}

// Trimming makes a control that holds only spaces count as empty in the checks.
QString TFrameFreeFormatMessage::Shown(const char* control) const
{
    return CheckedControlText(Control(QString::fromLatin1(control))).trimmed();
}

// Steps may nest. When SetChecks runs on its own, the count is 1, goes to 2 and back to 1 for each
// step inside it, and reaches 0 only at its end, so the controls are marked once.
void TFrameFreeFormatMessage::BeginMarkEdits()
{
    ++FMarkEditCount;
}

void TFrameFreeFormatMessage::EndMarkEdits()
{
    // Each BeginMarkEdits needs its own EndMarkEdits on the normal path; an early return between
    // them would keep the count above zero and stop all later marking.
    if (--FMarkEditCount == 0)
        MarkEdits();
}

// Never starts an edit itself: if the body is closed or only being browsed, the value is dropped
// silently.
void TFrameFreeFormatMessage::SyncField(const QString& field, const QString& value)
{
    TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || (body.State() != dsEdit && body.State() != dsInsert))
        return;
    if (body.FieldByName(field).AsString() != value)
        body.FieldByName(field).SetAsString(value);
}

QString TFrameFreeFormatMessage::SetSqlOrder()
{
    // The transit id is an integer the page read itself.
    return QStringLiteral("select * from pg_free_format_message where tranzit_doc_id = %1").arg(FTranzitDocId);
}

void TFrameFreeFormatMessage::OpenBodyOrder(int ADocID)
{
    // Must come before the base call, because SetSqlOrder puts this id into the body's query.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    // On a reopening the side queries still belong to the previous document, so the text steps are
    // switched off until OpenFrames has replaced them.
    FHasChecks = false;
    BeginMarkEdits();
    try {
        TfrmDescribedPage::OpenBodyOrder(ADocID);
    } catch (...) {
        // A throw inside a nested step skips that step's EndMarkEdits, so the count may be 2 or
        // more here. Lowering it by one would leave it above zero for good, hence the reset.
        FMarkEditCount = 0;
        throw;
    }
    EndMarkEdits();
}

void TFrameFreeFormatMessage::SetDefaultValue()
{
    TKVBBatchQuery& body = tblOrder();
    // Only a new row gets these values, and only in fields still null; a stored row with an empty
    // message type is left as it is.
    if (body.State() == dsInsert) {
        if (body.FieldByName(kTranzitDocId_FreeFormat).IsNull())
            body.FieldByName(kTranzitDocId_FreeFormat).SetAsInteger(FTranzitDocId);
        if (body.FieldByName(QStringLiteral("message_type")).IsNull())
            body.FieldByName(QStringLiteral("message_type")).SetAsString(QStringLiteral("000"));
    }
    TfrmDescribedPage::SetDefaultValue();
}

void TFrameFreeFormatMessage::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    // The version selects the dictionaries below. The document itself is asked only when there is
    // no parameter store or its value is empty.
    QString version = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Version")) : QString();
    if (version.isEmpty())
        version = GetDocXmlVersion(ADocID);
    SetBoundLookup(*edAccTypeCode, FreeFormatDictionarySql(QStringLiteral("ACCT"), version));
    SetBoundLookup(*edHolderIdType, FreeFormatDictionarySql(QStringLiteral("IDTP"), version));
    for (TDBCodeEdit* edit : {edAccTypeCode, edHolderIdType})
        edit->RefreshDictionary();

    rgRegPersonType->SetReadOnly(readOnly);
    // A blank type on an editable page becomes the legal entity. SyncField carries it into the row
    // only if that row is already in edit or insert state.
    if (!readOnly && rgRegPersonType->Value().isEmpty()) {
        rgRegPersonType->SetValue(kLegalEntityType);
        SyncField(kPersonType, kLegalEntityType);
    }

    // The queries are reused between documents, so each is closed before its connection, SQL and
    // lock type are set again.
    for (int i = 0; i < 4; ++i) {
        TKVBBatchQuery& rows = *FSide[i];
        const QString table = QString::fromLatin1(kSideTables[i][0]);
        const QString key = QString::fromLatin1(kSideTables[i][1]);
        rows.Close();
        rows.SetConnection(ThreadDU().prior());
        rows.SetSQLText(QStringLiteral("select * from %1 where tranzit_doc_id = :P0 order by %2").arg(table, key));
        rows.ParamByName(QStringLiteral("P0")).Value = FTranzitDocId;
        // Batch mode holds changes in memory until UpdateEdit sends them, which lets CancelEdit
        // drop them. UpdateEdit later tests the read-only lock type to skip such tables.
        rows.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
        rows.Open();
        // The rows are sorted by key, so the index starts at the smallest one: keys 7 and 9 give
        // 7, an empty table gives 0.
        FIndexList->SetIndex(key, rows.IsEmpty() ? 0 : rows.FieldByName(key).AsInteger());
        TFreeFormatMessageList* list = List(i);
        list->SetTranzitDocID(FTranzitDocId);
        list->SetIndexList(FIndexList.get());
        list->SetDataSet(&rows);
        list->SetReadOnly(readOnly);
        // The issuers, index 3, are left out because IsRegistrarFilled does not count their rows.
        if (i < 3)
            list->OnChange = [this](QObject*) { UpdateRegistrarChecks(); };
    }
    FIndexList->SetIndex(kTranzitDocId_FreeFormat, FTranzitDocId);
    // The type can still be empty on a read-only page, where no default was set above; the
    // registration list then works as for a legal entity without the row being touched.
    const QString type = rgRegPersonType->Value();
    frmRegInfo->SetRegistrarType(type.isEmpty() ? kLegalEntityType : type);

    // Set only now that all four side queries are open, since the registrar step reads three of
    // them.
    FHasChecks = true;
    SetChecks();
}

void TFrameFreeFormatMessage::SetChecks()
{
    BeginMarkEdits();
    TfrmDescribedPage::SetChecks();
    // A stored row's filled fields ask for their partners from the start.
    AccountHolderEditChange();
    UpdateRegistrarChecks();
    UpdateAccountChecks();
    EndMarkEdits();
}

void TFrameFreeFormatMessage::ReferencedDocEditChange()
{
    BeginMarkEdits();
    // This runs on every change of text, so the old check goes first; otherwise it would be added
    // again each time and would remain after the fields are emptied.
    DeleteChecksOfFields({QStringLiteral("ref_doc_num")});
    if (ReferencedDocFilled(Shown("edRefDocNum"), Shown("edRefDocDate"), Shown("edRefDocTime"), Shown("edRefName")))
        AddRequiredCheck(QStringLiteral("ref_doc_num"), QStringLiteral("Номер документа"));
    EndMarkEdits();
}

bool TFrameFreeFormatMessage::IsRegistrarFilled() const
{
    // One row in any of the three registrar tables is enough, even with name and code blank. A
    // query not yet opened counts as having no rows.
    bool rows = false;
    for (int i = 0; i < 3; ++i)
        rows = rows || (FSide[i]->Active() && !FSide[i]->IsEmpty());
    return RegistrarFilled(Shown("edRegName"), Shown("edRegCode"), rows);
}

void TFrameFreeFormatMessage::UpdateRegistrarChecks()
{
    BeginMarkEdits();
    DeleteChecksOfFields({QStringLiteral("reg_name")});
    if (IsRegistrarFilled())
        AddRequiredCheck(QStringLiteral("reg_name"), QStringLiteral("Наименование регистратора"));
    EndMarkEdits();
}

void TFrameFreeFormatMessage::UpdateAccountChecks()
{
    BeginMarkEdits();
    // Must name every field that can receive a check below; one left out would keep its check
    // after the condition has passed.
    DeleteChecksOfFields({QStringLiteral("account_id"), QStringLiteral("account_type_code"),
                          QStringLiteral("account_narrative"), QStringLiteral("account_scheme_name"),
                          QStringLiteral("account_issuer")});
    const TAccountChecks checks = AccountChecks(Shown("edAccountId"), Shown("edAccIssuer"), Shown("edAccScheme"),
                                                Shown("edAccTypeCode"), Shown("edAccNarrative"));
    if (checks.numberRequired)
        AddRequiredCheck(QStringLiteral("account_id"), QStringLiteral("Номер счета"));
    if (checks.typeRequired)
        AddRequiredCheck(QStringLiteral("account_type_code"), QStringLiteral("Код типа счета"));
    if (checks.narrativeRequired)
        AddRequiredCheck(QStringLiteral("account_narrative"), QStringLiteral("Описание типа счета"));
    if (checks.schemeDisabled)
        AddDisabledCheck(QStringLiteral("account_scheme_name"), QStringLiteral("Схема кодировки"));
    if (checks.issuerDisabled)
        AddDisabledCheck(QStringLiteral("account_issuer"), QStringLiteral("Организация, присвоившая код"));
    EndMarkEdits();
}

void TFrameFreeFormatMessage::AccountHolderEditChange()
{
    BeginMarkEdits();
    DeleteChecksOfFields({QStringLiteral("account_holder_id"), QStringLiteral("account_holder_id_type"),
                          QStringLiteral("account_holder_id_date")});
    // The three fields go together: they all become required or none does.
    if (AccountHolderFilled(Shown("edHolderId"), Shown("edHolderIdType"), Shown("edHolderIdDate"))) {
        AddRequiredCheck(QStringLiteral("account_holder_id"), QStringLiteral("Идентификатор зарегистрированного лица"));
        AddRequiredCheck(QStringLiteral("account_holder_id_type"), QStringLiteral("Тип идентификатора"));
        AddRequiredCheck(QStringLiteral("account_holder_id_date"), QStringLiteral("Дата присвоения идентификатора"));
    }
    EndMarkEdits();
}

void TFrameFreeFormatMessage::RegistrarCodeEditCodeChange()
{
    // A code missing from the dictionary leaves the name and type as they were, so they can be
    // entered by hand.
    if (OrderReadOnly() || !edRegCode->Found())
        return;
    const TDataSet* registrar = edRegCode->DictionarySQL();
    if (!registrar)
        return;
    const TField* name = registrar->FindField(QStringLiteral("reg_name"));
    const TField* type = registrar->FindField(kPersonType);
    // An empty dictionary name is still copied, while an empty type is ignored and the current one
    // stays.
    if (name)
        SyncField(QStringLiteral("reg_name"), name->AsString());
    if (type && !type->AsString().isEmpty()) {
        SyncField(kPersonType, type->AsString());
        // The group shows the value it was given: its documents follow it.
        frmRegInfo->SetRegistrarType(type->AsString());
    }
    UpdateRegistrarChecks();
}

void TFrameFreeFormatMessage::RegistrarPersonTypeClicked(const QString& value)
{
    // The previous type comes from the list, because the group's own handler has already written
    // the clicked value to the row.
    const QString previous = frmRegInfo->RegistrarType();
    if (value.isEmpty() || value == previous)
        return;
    if (!frmRegInfo->CanChangeRegistrarType(value)) {
        // The change is abandoned without a word: the group shows the type as it was.
        rgRegPersonType->SetValue(previous);
        // The row already holds the refused value, so putting back the group alone would leave the
        // two different.
        SyncField(kPersonType, previous);
        return;
    }
    frmRegInfo->SetRegistrarType(value);
    UpdateRegistrarChecks();
}

void TFrameFreeFormatMessage::AccountHolderIdentifierTypeCodeEditCodeChange()
{
    if (OrderReadOnly())
        return;
    const QString narrative = QStringLiteral("account_holder_id_narrative");
    TKVBBatchQuery& body = tblOrder();
    // A known type brings its dictionary name into the narrative. An unknown one clears the
    // narrative, but only if there is text to clear and the body can be put into edit, so an empty
    // field starts no edit.
    if (edHolderIdType->Found()) {
        if (const TDataSet* types = edHolderIdType->DictionarySQL())
            if (const TField* name = types->FindField(QStringLiteral("name")))
                SyncField(narrative, name->AsString());
    } else if (body.Active() && !body.FieldByName(narrative).AsString().isEmpty() && BeginEditBody()) {
        body.FieldByName(narrative).SetAsString(QString());
    }
    AccountHolderEditChange();
}

TErrorType TFrameFreeFormatMessage::SyntaxCheck(int ADocID)
{
    // The base result is not needed here: its errors are in the shared checker, whose overall
    // result is returned at the end.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The registration and phone tables must have rows only once something about the registrar is
    // filled in; e-mails and issuers may stay empty.
    if (IsRegistrarFilled()) {
        if (FSide[0]->IsEmpty())
            AddError(EmptyTableMessage(QStringLiteral("Информация о регистрации")), frmRegInfo);
        if (FSide[1]->IsEmpty())
            AddError(EmptyTableMessage(QStringLiteral("Контактный телефон")), frmPhones);
        if (rgRegPersonType->Value() != kLegalEntityType)
            checker.AddErrorInList(etWarning, IndividualRegistrarMessage(), PageIndex, rgRegPersonType);
    }
    // The code edits and the lists report under no page; their errors are this page's.
    checker.RememberErrorIndex();
    for (TDBCodeEdit* edit : {edAccTypeCode, edHolderIdType}) {
        const QLabel* caption = nullptr;
        // The caption is the label whose buddy is this edit; without one, the check receives null.
        for (const QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == edit)
                caption = label;
        CheckCodeEditFound(edit, caption);
    }
    for (int i = 0; i < 4; ++i)
        List(i)->SyntaxCheck();
    // Has to follow the last list check and precede ForgetErrorIndex, as it works on the errors
    // added since the remembered position.
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TFrameFreeFormatMessage::UpdateEdit()
{
    // The body first: the side rows refer to it.
    TfrmDescribedPage::UpdateEdit();
    for (int i = 0; i < 4; ++i) {
        if (FSide[i]->Active() && FSide[i]->LockType() != ltReadOnly)
            FSide[i]->UpdateBatch();
        // Reached only after the table's batch went through: if table 2 throws, lists 2 and 3 keep
        // their modified flags.
        List(i)->SetModified(false);
    }
}

void TFrameFreeFormatMessage::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    for (int i = 0; i < 4; ++i) {
        if (FSide[i]->Active()) {
            // The row being edited is abandoned first, then the changes already held in the batch.
            FSide[i]->Cancel();
            FSide[i]->CancelBatch();
        }
        List(i)->SetModified(false);
    }
}

bool TFrameFreeFormatMessage::IsModified()
{
    if (TfrmDescribedPage::IsModified())
        return true;
    // Either sign is enough: the list's own flag or changes waiting in its query.
    for (int i = 0; i < 4; ++i)
        if (List(i)->Modified() || (FSide[i]->Active() && FSide[i]->HasPendingChanges()))
            return true;
    return false;
}

void TFrameFreeFormatMessage::CloseData()
{
    TfrmDescribedPage::CloseData();
    // Only active queries are closed, so a repeated call, such as the one from the destructor,
    // finds nothing more to do here.
    for (const auto& rows : FSide)
        if (rows && rows->Active())
            rows->Close();
}
