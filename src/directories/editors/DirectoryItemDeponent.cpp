/*
 * Edits one participant row, either as a client with clearing and contract panels or as a deponent
 * without them, the choice coming from IS_CLIENT. EditItem calls ApplyMode before the dialog
 * opens; ApplyMode sets FClientMode, rebinds the clearing controls and resizes the form, and the
 * check-box handler and ValidCheck rely on that flag. The questionnaire and accounts buttons go
 * through Guard, which stops them while ValidCheck has a complaint. Deleting a row also deletes
 * its sections and accounts in two lazily opened queries, which UpdateBatch writes in one
 * transaction with the window's rows and CancelBatch reverts with them.
 */
#include "directories/editors/DirectoryItemDeponent.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "directories/editors/SimpleItemEdits.h"
#include "directories/items/AnketaForms.h"
#include "directories/window/ShowDirectory.h"
#include "editing/checks/CheckCollection.h"
#include "documents/ports/ChooseOneOf.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/UpperCaseValidator.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <memory>

namespace {


// A memo of a bounded column: what is typed beyond the length is dropped.
TDBMemo* MakeMemo(QWidget* parent, const char* name, const QString& field, int maxLength, int lines)
{
    TDBMemo* memo = PageBuilder::Memo(parent, QString::fromLatin1(name), field);
    // Room for the wanted lines plus 12 pixels: at a line spacing of 16, three lines give 16 * 3 +
    // 12 = 60.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 12);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= maxLength)
            return;
        // Setting the text fires textChanged again, but the nested call finds the length within
        // the limit and returns. With a limit of 100, a paste that brings the memo to 130
        // characters keeps the first 100.
        memo->setPlainText(text.left(maxLength));
        // setPlainText leaves the cursor at the start, so it is moved to the end for typing to go
        // on there.
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    });
    return memo;
}

// The values of the row, to be put back when the user drops what was changed.
QVariantList RowValues(const TDataSet& row)
{
    QVariantList values;
    // The values stand in field order, which is how PutBack pairs them with the fields again.
    for (int i = 0; i < row.FieldCount(); ++i)
        values << row.Fields(i).Value();
    return values;
}

// Pairs values and fields by position, so it must get the dataset RowValues read, still on the
// same row.
void PutBack(TDataSet& row, const QVariantList& values)
{
    // Fields can be set only in an editing state; a row already in edit or insert is left in it.
    if (row.State() == dsBrowse)
        row.Edit();
    for (int i = 0; i < row.FieldCount() && i < values.size(); ++i) {
        TField& field = row.Fields(i);
        if (field.ReadOnly())
            continue;
        const QVariant& kept = values.at(i);
        // Null is compared separately because a null and an empty string can be equal as values.
        // Fields that did not change are not written at all.
        if (field.IsNull() != kept.isNull() || field.Value() != kept)
            field.SetValue(kept);
    }
}

} // namespace

TfrmDirectoryItemDeponent::TfrmDirectoryItemDeponent(QWidget* parent, QSqlDatabase db)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db))
{
    setObjectName(QStringLiteral("frmDirectoryItemDeponent"));
    setWindowTitle(QStringLiteral("Депонент"));
    // Without a valid connection from the caller the one of DU is taken; if DU is null too, FDb
    // stays invalid. EditParticipantItem passes none and so depends on this.
    if (!FDb.isValid() && DU)
        FDb = DU->prior();

    auto* top = new QWidget(pnBody);
    top->setObjectName(QStringLiteral("pnMain"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);
    edPersonCode = MakeItemEdit(top, "edPersonCode", QStringLiteral("person_code"), 12, true);
    edRtsCode = MakeItemEdit(top, "edRtsCode", QStringLiteral("rts_code"), 0, true);
    edPerson_id = MakeItemEdit(top, "edPerson_id", QStringLiteral("person_id"), 0);
    edPerson_id->hide();
    dbedTypePerson = MakeItemEdit(top, "dbedTypePerson", QStringLiteral("F_OR_P"), 1);
    dbedTypePerson->hide();
    edShortName = MakeItemEdit(top, "edShortName", QStringLiteral("short_name"), 120);
    mName = MakeMemo(top, "mName", QStringLiteral("name"), 255, 3);
    lbPersonCode = PageBuilder::Caption(top, QStringLiteral("Код депонента"), edPersonCode);
    lbPersonCode->setObjectName(QStringLiteral("lbPersonCode"));
    grid->addWidget(lbPersonCode, 0, 0);
    grid->addWidget(edPersonCode, 0, 1);
    grid->addWidget(PageBuilder::Caption(top, QStringLiteral("Код РТС"), edRtsCode), 1, 0);
    grid->addWidget(edRtsCode, 1, 1);
    grid->addWidget(PageBuilder::Caption(top, QStringLiteral("Краткое наименование"), edShortName), 2, 0);
    grid->addWidget(edShortName, 2, 1, 1, 2);
    grid->addWidget(PageBuilder::Caption(top, QStringLiteral("Полное наименование"), mName), 3, 0, Qt::AlignTop);
    grid->addWidget(mName, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    Body()->addWidget(top);

    // Bound to their columns only in the client mode: the deponents' view has none.
    pnClrClntMember = new QGroupBox(pnBody);
    pnClrClntMember->setObjectName(QStringLiteral("pnClrClntMember"));
    auto* clr = new QGridLayout(pnClrClntMember);
    cbClrClntMember = new TDBCheckBox(pnClrClntMember);
    cbClrClntMember->setObjectName(QStringLiteral("cbClrClntMember"));
    cbClrClntMember->setText(QStringLiteral("Клиент участника клиринга"));
    mClrClientMemberC = MakeMemo(pnClrClntMember, "mClrClientMemberC", QString(), 100, 2);
    clr->addWidget(cbClrClntMember, 0, 0, 1, 2);
    clr->addWidget(PageBuilder::Caption(pnClrClntMember, sClrClientCodeCaption, mClrClientMemberC), 1, 0, Qt::AlignTop);
    clr->addWidget(mClrClientMemberC, 1, 1);
    clr->setColumnStretch(1, 1);
    Body()->addWidget(pnClrClntMember);

    pnAgreement = new QGroupBox(QStringLiteral("Реквизиты договора  "), pnBody);
    pnAgreement->setObjectName(QStringLiteral("pnAgreement"));
    auto* agr = new QGridLayout(pnAgreement);
    mAgrName = MakeMemo(pnAgreement, "mAgrName", QStringLiteral("agr_name"), 120, 2);
    edAgrNum = MakeItemEdit(pnAgreement, "edAgrNum", QStringLiteral("AGR_NUM"), 18);
    edAgrDate = new TkvbDBDateEdit(pnAgreement);
    edAgrDate->setObjectName(QStringLiteral("edAgrDate"));
    edAgrDate->SetDataSource(nullptr, QStringLiteral("AGR_DATE"));
    agr->addWidget(PageBuilder::Caption(pnAgreement, QStringLiteral("Наименование"), mAgrName), 0, 0, Qt::AlignTop);
    agr->addWidget(mAgrName, 0, 1, 1, 3);
    agr->addWidget(PageBuilder::Caption(pnAgreement, QStringLiteral("Номер "), edAgrNum), 1, 0);
    agr->addWidget(edAgrNum, 1, 1);
    agr->addWidget(PageBuilder::Caption(pnAgreement, QStringLiteral("Дата"), edAgrDate), 1, 2, Qt::AlignRight);
    agr->addWidget(edAgrDate, 1, 3);
    agr->setColumnStretch(1, 1);
    Body()->addWidget(pnAgreement);

    auto* buttons = new QHBoxLayout;
    btAnket = new QPushButton(QStringLiteral("Анкета депонента ..."), pnBody);
    btAnket->setObjectName(QStringLiteral("btAnket"));
    btAccounts = new QPushButton(QStringLiteral("Счета депо ..."), pnBody);
    btAccounts->setObjectName(QStringLiteral("btAccounts"));
    Button2 = new QPushButton(QStringLiteral("Список разделов КРВХ ..."), pnBody);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->hide();
    buttons->addWidget(btAnket);
    buttons->addWidget(btAccounts);
    buttons->addWidget(Button2);
    buttons->addStretch();
    Body()->addLayout(buttons);
    Body()->addStretch();

    connect(btAnket, &QPushButton::clicked, this, [this] { btAnketClick(); });
    connect(btAccounts, &QPushButton::clicked, this, [this] { btAccountsClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // clicked comes from the user's action and not from setChecked, so ApplyMode has to call the
    // handler itself to show the state of a newly bound row.
    connect(cbClrClntMember, &QCheckBox::clicked, this, [this] { cbClrClntMemberClick(); });
    Prepare();
}

TfrmDirectoryItemDeponent::~TfrmDirectoryItemDeponent() = default;

void TfrmDirectoryItemDeponent::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    FKeyFields = QStringLiteral("person_code");
    // The designed height, with both client panels shown.
    FFullHeight = sizeHint().height();
}

QString TfrmDirectoryItemDeponent::FieldText(const char* name) const
{
    // A missing dataset, a closed or empty one and an unknown column all give an empty string, so
    // callers need no checks of their own but cannot tell these cases from an empty value.
    const TDataSet* row = DataSource()->DataSet();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmDirectoryItemDeponent::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // During a batch check the dataset is bound only to be examined, and the marking of the edits
    // is left out.
    if (!InBatchSyntaxCheck())
        Checks().MarkAllEditsUnrequared(this, ReadOnly());
}

void TfrmDirectoryItemDeponent::ApplyMode()
{
    const TDeponentMode mode = DeponentModeOf(FieldText("IS_CLIENT"));
    // Set before the handler at the end of this method runs, since that handler reads the flag.
    FClientMode = mode.client;
    setWindowTitle(mode.caption);
    lbPersonCode->setText(mode.codeLabel);
    btAnket->setText(mode.anketButton);
    TDataSet* row = DataSource()->DataSet();
    if (mode.client) {
        cbClrClntMember->SetDataSource(row, QStringLiteral("clr_client_member"));
        mClrClientMemberC->SetDataSource(row, QStringLiteral("Client_Law"));
    } else {
        cbClrClntMember->SetDataSource(nullptr, QString());
        mClrClientMemberC->SetDataSource(nullptr, QString());
    }
    pnClrClntMember->setVisible(mode.client);
    pnAgreement->setVisible(mode.client);
    // The panels' parents tell their new size up to the form, shown or not.
    for (QWidget* w : {static_cast<QWidget*>(pnBody), TfrmBaseDialog::pnTop}) {
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
    }
    if (layout())
        layout()->invalidate();
    // A minimum height left from a taller mode would stop the resize below from shrinking the
    // form.
    setMinimumHeight(0);
    // A client row gets at least the full height: with FFullHeight 600 and a hint of 560 the form
    // becomes 600 high. A deponent row takes the hint alone, which no longer counts the hidden
    // panels.
    resize(width(), mode.client ? qMax(FFullHeight, sizeHint().height()) : sizeHint().height());
    // Comes last because it needs both the mode and the check box bound to the current row.
    cbClrClntMemberClick();
}

bool TfrmDirectoryItemDeponent::EditItem(QObject* Sender)
{
    Prepare();
    ApplyMode();
    // Measured after ApplyMode, so what is restored when the dialog closes is the height of this
    // row's mode, whatever the user dragged it to meanwhile.
    const int height = this->height();
    const bool confirmed = TfrmDirectoryItemBase::EditItem(Sender);
    resize(width(), height);
    return confirmed;
}

void TfrmDirectoryItemDeponent::cbClrClntMemberClick()
{
    // In the deponent mode the box is unbound, so its state is ignored and the code is treated as
    // not wanted.
    const bool member = FClientMode && cbClrClntMember->isChecked();
    if (!member) {
        // A code without the mark would be written; it goes with the mark.
        TDataSet* row = DataSource()->DataSet();
        if (FClientMode && row && row->CanModify() && !row->IsEmpty()) {
            // The null test keeps a row with nothing to clear out of the edit state, so it does
            // not look changed merely because it was shown.
            if (TField* law = row->FindField(QStringLiteral("Client_Law")); law && !law->IsNull()) {
                if (row->State() == dsBrowse)
                    row->Edit();
                law->Clear();
            }
        }
        // Empties the memo itself as well, which the clearing of the field does not cover when the
        // row is absent or cannot be modified.
        mClrClientMemberC->clear();
    }
    mClrClientMemberC->setEnabled(member);
    SetRequiredColor(mClrClientMemberC, member);
    // The memo's text is painted on its viewport, which the form's style
    // sheet keeps from taking the memo's colours.
    QPalette text = mClrClientMemberC->viewport()->palette();
    text.setColor(QPalette::Base, mClrClientMemberC->palette().color(QPalette::Base));
    mClrClientMemberC->viewport()->setPalette(text);
}

QString TfrmDirectoryItemDeponent::GetKeyErrorText()
{
    return DeponentKeyErrorText(FieldText("person_code"));
}

QString TfrmDirectoryItemDeponent::ValidCheck()
{
    const QString code = FieldText("person_code");
    // An empty code skips the key lookup and passes as unique, so that DeponentValidText reports
    // it as empty and not as a duplicate.
    const bool unique = code.trimmed().isEmpty() || IsKeyUnique();
    // The label's text follows the mode, so the message names the code as the form does at that
    // moment. The clearing code is read from the memo, which counts text just typed.
    return DeponentValidText(code, lbPersonCode->text(), unique, FClientMode && cbClrClntMember->isChecked(),
                             mClrClientMemberC->toPlainText());
}

bool TfrmDirectoryItemDeponent::Guard()
{
    // The row is checked anew on each call, so a button works as soon as the fault is corrected,
    // with no need to reopen the form.
    const QString text = ValidCheck();
    if (text.isEmpty())
        return true;
    MsgWarning(text, this);
    return false;
}

void TfrmDirectoryItemDeponent::btAnketClick()
{
    if (!Guard())
        return;
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    QString kind = FieldText("F_OR_P").trimmed();
    if (kind.isEmpty()) {
        if (row->State() == dsBrowse)
            row->Edit();
        // Dismissing the choice gives an empty kind; then nothing is stored and no questionnaire
        // opens.
        kind = PersonKindOfChoice(ChooseOneOf(PersonKindVariants(), QStringLiteral("Выбор"), sChoosePersonKindTitle, 0,
                                              QStringList()));
        if (kind.isEmpty())
            return;
        row->FieldByName(QStringLiteral("F_OR_P")).SetAsString(kind);
    }
    const TAnketType anketKind = AnketKindOfPerson(kind);
    // The form has this editor as its parent, yet the unique_ptr deletes it when the handler ends;
    // a deleted child leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<TfrmDirectoryItemAnketa> anketa(CreateCurrentAnketaForm(anketKind, this));
    anketa->SetDataSet(row);
    anketa->SetPersonType(ptNormal, anketKind);
    // The snapshot is taken after F_OR_P is stored, so dropping the questionnaire undoes its
    // changes but keeps the kind the user has just chosen.
    const QVariantList kept = RowValues(*row);
    anketa->EditItem();
    // MustSave decides here, not the result of EditItem. The questionnaire works on this same row,
    // so its edits would otherwise stay in it.
    if (!anketa->MustSave())
        PutBack(*row, kept);
}

void TfrmDirectoryItemDeponent::btAccountsClick()
{
    if (!Guard())
        return;
    // Opens the accounts directory limited to this participant's code, which Guard has just found
    // filled and unique.
    ShowDirectory(dtAccounts, QStringLiteral("PERSON_CODE"), FieldText("person_code"));
}

void TfrmDirectoryItemDeponent::Button2Click()
{
    ShowDirectory(dtKRVHSections, QStringLiteral("PERSON_ID_KRVH"), FieldText("person_id"));
}

void TfrmDirectoryItemDeponent::OpenDependents()
{
    // The queries are created once and reopened only when closed, so deletions pending from an
    // earlier participant are not lost when a second one is deleted.
    if (!FAccounts) {
        FAccounts = std::make_unique<TKVBBatchQuery>(FDb);
        FAccounts->SetSQLText(QStringLiteral("select * from accounts"));
    }
    if (!FSections) {
        FSections = std::make_unique<TKVBBatchQuery>(FDb);
        FSections->SetSQLText(QStringLiteral("select * from sections"));
    }
    if (!FAccounts->Active())
        FAccounts->Open();
    if (!FSections->Active())
        FSections->Open();
}

void TfrmDirectoryItemDeponent::DeleteCurRecord()
{
    TDataSet* row = DataSource()->DataSet();
    // A row still being inserted has no stored accounts or sections to look for, so the dependents
    // are not opened for it.
    if (row && row->State() != dsInsert && !row->IsEmpty()) {
        OpenDependents();
        // The code is read and the dependents are removed before the base deletes the row;
        // afterwards the current row could be another participant or none.
        const QString code = FieldText("person_code");
        DeleteMatchingRows(*FSections, QStringLiteral("person_code"), {code});
        DeleteMatchingRows(*FAccounts, QStringLiteral("person_code"), {code});
    }
    TfrmDirectoryItemBase::DeleteCurRecord();
}

void TfrmDirectoryItemDeponent::UpdateBatch(TDataSet* DataSet)
{
    std::vector<TKVBBatchQuery*> queries;
    // Another kind of dataset gives null here and is left out of the saved state, though the base
    // still receives it below.
    if (auto* rows = dynamic_cast<TKVBBatchQuery*>(DataSet))
        queries.push_back(rows);
    for (TKVBBatchQuery* q : {FAccounts.get(), FSections.get()})
        if (q && q->Active())
            queries.push_back(q);
    // Stands before the try so that the handler can reach it; the transaction, local to the try
    // block, is already destroyed when Restore runs.
    TBatchState state(queries);
    try {
        TBatchTransaction transaction(FDb);
        TfrmDirectoryItemBase::UpdateBatch(DataSet);
        // A query that no deletion has opened is null or inactive and has nothing to write.
        for (TKVBBatchQuery* q : {FAccounts.get(), FSections.get()})
            if (q && q->Active())
                q->UpdateBatch(arAll);
        // Reached only when all the writes went through; an exception from any of them skips it.
        transaction.Commit();
    } catch (...) {
        state.Restore();
        // Thrown on so that the caller learns of the failure, with the pending changes back in
        // place for another attempt.
        throw;
    }
}

void TfrmDirectoryItemDeponent::CancelBatch(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::CancelBatch(DataSet);
    // Follows the base so that deletions of dependents are withdrawn along with those of the
    // participants; otherwise the next UpdateBatch would delete the accounts of a participant that
    // was kept.
    for (TKVBBatchQuery* q : {FAccounts.get(), FSections.get()})
        if (q && q->Active())
            q->CancelBatch();
}

bool EditParticipantItem(TDataSet& row, QWidget* parent)
{
    TfrmDirectoryItemDeponent editor(parent);
    editor.SetDataSet(&row);
    // Done after SetDataSet, which opens the edits for input; the code must stay as the caller
    // gave it.
    editor.edPersonCode->setEnabled(false);
    return editor.EditItem();
}
