/*
 * Edits one intermediary and ties it to a deponent of the depository. Leaving the deponent edit
 * with a new code looks at the found deponent, lets the rules decide whether to fill, ask or do
 * nothing, and then copies the deponent's data into the row. The decisions and message texts come
 * from the rules functions, while this form supplies the row values and shows the results. The
 * last deponent code seen is remembered, so that leaving the edit unchanged does not repeat the
 * question.
 */
#include "directories/editors/DirectoryIntermediary.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "directories/editors/DirectoryIntermediaryRules.h"
#include "directories/editors/SimpleItemEdits.h"
#include "directories/items/AnketaForms.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QString kCode = QStringLiteral("intm_code");
const QString kName = QStringLiteral("intm_name");
const QString kDepoCode = QStringLiteral("intm_depo_code");

const TDictionaryEditSpec kDeponents{"intm_depo_code", 12,           "select * from q_deponents", "Депоненты",
                                     "Код",            "Наименование", 25,                          75};

} // namespace

TfrmDirectoryIntermediary::TfrmDirectoryIntermediary(QWidget* parent, QSqlDatabase db)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db))
{
    setObjectName(QStringLiteral("frmDirectoryIntermediary"));
    setWindowTitle(QStringLiteral("Посредники"));
    auto* grid = new QGridLayout;
    edCode = MakeItemEdit(pnBody, "edCode", "intm_code", 12);
    edName = MakeItemEdit(pnBody, "edName", "intm_name", 120);
    edName->setMinimumWidth(360);
    edInn = MakeItemEdit(pnBody, "edInn", "intm_inn", 12);
    edOgrn = MakeItemEdit(pnBody, "edOgrn", "intm_ogrn", 35);
    ceDepoCode = MakeDictionaryEdit(kDeponents, pnBody, edDepoName);
    ceDepoCode->setObjectName(QStringLiteral("ceDepoCode"));
    ceDepoCode->SetFieldCode(QStringLiteral("person_code"));
    ceDepoCode->SetFieldName(QStringLiteral("short_name"));
    if (FDb.isValid())
        ceDepoCode->SetConnection(FDb);
    btAnket = new QPushButton(QStringLiteral("Анкета клиента"), pnBody);
    btAnket->setObjectName(QStringLiteral("btAnket"));
    btAnket->setEnabled(false);

    lbCode = AddLabelledRow(*grid, QStringLiteral("Код посредника"), edCode);
    lbCode->setObjectName(QStringLiteral("lbCode"));
    lbName = AddLabelledRow(*grid, QStringLiteral("Наименование"), edName);
    lbName->setObjectName(QStringLiteral("lbName"));
    AddLabelledRow(*grid, QStringLiteral("ИНН"), edInn);
    AddLabelledRow(*grid, QStringLiteral("ОГРН"), edOgrn);
    AddLabelledRow(*grid, QStringLiteral("Код депонента КВБ"), ceDepoCode, edDepoName);
    grid->addWidget(btAnket, grid->rowCount(), 1);
    Body()->addLayout(grid);

    // The handler gets the circumstances along with the sender, because it acts on leaving the
    // edit and not on other kinds of change.
    ceDepoCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        ceDepoCodeChange(sender, circumstances);
    };
    connect(btAnket, &QPushButton::clicked, this, [this] { btAnketClick(); });
    Prepare();
}

TfrmDirectoryIntermediary::~TfrmDirectoryIntermediary() = default;

// Falls back to the data unit's connection on first need and keeps it; without either, the
// returned connection is invalid and the deponent lookup answers false.
QSqlDatabase TfrmDirectoryIntermediary::Db()
{
    if (!FDb.isValid() && DU)
        FDb = DU->prior();
    return FDb;
}

// Gives the trimmed text, or an empty one when there is no dataset, it is closed, or it lacks the
// field, so callers need no checks of their own.
QString TfrmDirectoryIntermediary::RowText(const QString& field) const
{
    const TDataSet* row = DataSource()->DataSet();
    const TField* value = row && row->Active() ? row->FindField(field) : nullptr;
    return value ? value->AsString().trimmed() : QString();
}

// The captions are taken from the labels, so the messages name the fields as the form shows them.
void TfrmDirectoryIntermediary::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kCode, LabelCaption(lbCode));
    AddRequiredCheck(kName, LabelCaption(lbName));
}

void TfrmDirectoryIntermediary::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The refresh runs a database query for the row, which is left out while rows are being
    // checked in a batch.
    if (!InBatchSyntaxCheck())
        RefreshDeponentState();
}

void TfrmDirectoryIntermediary::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    // The window binds its editor once and shows it for one row after
    // another: the marks and the button follow the row shown (the required
    // marks reach only the edits of a shown body).
    MarkEdits();
    RefreshDeponentState();
}

// The remembered code is reset to the row's own, so that merely passing through the deponent edit
// of a newly shown row is not taken for a new choice.
void TfrmDirectoryIntermediary::RefreshDeponentState()
{
    FLastDepoCode = RowText(kDepoCode);
    btAnket->setEnabled(IsDeponentCode(Db(), FLastDepoCode));
}

bool TfrmDirectoryIntermediary::SyntaxCheck()
{
    bool passed = TfrmDirectoryItemBase::SyntaxCheck();
    const QString code = RowText(kCode);
    const QString depoCode = RowText(kDepoCode);
    // An empty code skips the database query; the findings ignore the flag in that case.
    const bool codeIsDeponent = !code.isEmpty() && IsDeponentCode(Db(), code);
    for (const TIntermediaryFinding& finding : IntermediaryFindings(code, RowText(kName), depoCode, codeIsDeponent)) {
        QList<QWidget*> controls;
        if (finding.onDepoCode)
            controls << ceDepoCode;
        if (finding.onCode)
            controls << edCode;
        OrderSyntaxChecker().AddErrorInList(finding.type, finding.text, kNoPage, controls);
        // A warning fails the check just as an error does: code "A1" that is no deponent's gives
        // false even with the deponent code left empty.
        passed = false;
    }
    return passed;
}

bool TfrmDirectoryIntermediary::IsKeyUnique()
{
    TDataSet* row = DataSource()->DataSet();
    return !row || IntermediaryCodeIsUnique(*row);
}

QString TfrmDirectoryIntermediary::GetKeyErrorText()
{
    return IntermediaryKeyErrorText(RowText(kCode));
}

QString TfrmDirectoryIntermediary::ValidCheck()
{
    return IntermediaryValidText(TfrmDirectoryItemBase::ValidCheck(), RowText(kCode), LabelCaption(lbCode));
}

void TfrmDirectoryIntermediary::ceDepoCodeChange(QObject*, TChangeCircumstances Circumstances)
{
    TDataSet* row = DataSource()->DataSet();
    // Nothing is filled on changes other than leaving the edit, nor when the form is hidden, has
    // no row or is read-only.
    if (Circumstances != ccOnExit || State() != ovsPresent || !isVisible() || !row || ReadOnly())
        return;
    const QString depoCode = ceDepoCode->Text();
    if (depoCode == FLastDepoCode)
        return;
    // Stored before the question is asked, so a user who declines is not asked again on leaving
    // the edit with the same code.
    FLastDepoCode = depoCode;
    TDataSet* deponent = ceDepoCode->DictionarySQL();
    const bool found = !depoCode.isEmpty() && ceDepoCode->Found() && deponent && !deponent->IsEmpty();
    btAnket->setEnabled(found);
    // With deponent "B2" found, an empty intermediary code is filled at once, "B2" changes
    // nothing, and "A1" leads to the question. A deponent that was not found returns here, which
    // is why the pointer can be dereferenced below.
    switch (ChooseDeponent(found, RowText(kCode), depoCode)) {
    case TDeponentChoice::Unknown:
    case TDeponentChoice::Keep:
        return;
    case TDeponentChoice::Ask:
        if (!MsgYesNo(ReplaceIntermediaryCodeQuestion(RowText(kCode), depoCode), edCode))
            return;
        break;
    case TDeponentChoice::Fill:
        break;
    }
    FillFromDeponent(*row, *deponent);
}

void TfrmDirectoryIntermediary::FillFromDeponent(TDataSet& row, TDataSet& deponent)
{
    // A row already being edited or inserted stays in that state; one in browse state must be
    // switched before its fields are set.
    if (row.State() == dsBrowse)
        row.Edit();
    const auto text = [&deponent](const char* field) {
        const TField* value = deponent.FindField(QString::fromLatin1(field));
        // A field missing from the deponent gives an empty text, which replaces what the
        // intermediary had.
        return value ? value->AsString() : QString();
    };
    // Set before the INN is written, so that the edit already has the limit for this kind of
    // person when the value arrives: 10 characters for "J", otherwise 12.
    edInn->setMaxLength(IntermediaryInnMaxLength(text("f_or_p")));
    row.FieldByName(kCode).SetAsString(text("person_code"));
    row.FieldByName(kName).SetAsString(text("short_name"));
    row.FieldByName(QStringLiteral("intm_inn")).SetAsString(text("inn"));
    row.FieldByName(QStringLiteral("intm_ogrn")).SetAsString(text("ogrn_code"));
}

void TfrmDirectoryIntermediary::btAnketClick()
{
    const QString depoCode = RowText(kDepoCode);
    // The code is checked again because the button's state may date from an earlier value of the
    // row.
    if (depoCode.isEmpty() || !IsDeponentCode(Db(), depoCode))
        return;
    auto deponent = std::make_unique<TKVBADOQuery>(Db());
    deponent->SetSQLText(QStringLiteral("select * from q_deponents where person_code = :p0"));
    deponent->ParamByName(QStringLiteral("p0")).Value = depoCode;
    // Shown for looking at: the deponent's questionnaire is kept in the
    // deponents' directory, and what were typed here would be dropped.
    deponent->SetReadOnly(true);
    deponent->Open();
    // No row or several rows show nothing, since the questionnaire is for one definite deponent.
    if (deponent->RecordCount() == 1) {
        const TAnketType kind =
            deponent->FieldByName(QStringLiteral("f_or_p")).AsString().trimmed() == QLatin1String("J") ? atJuri : atPhys;
        // The form is bound to the query above, and the pointer destroys it at the end of this
        // block, before the query is closed.
        std::unique_ptr<TfrmDirectoryItemAnketa> questionnaire(CreateCurrentAnketaForm(kind, this));
        questionnaire->SetDataSet(deponent.get());
        questionnaire->SetPersonType(ptNormal, kind);
        questionnaire->exec();
    }
    deponent->Close();
}
