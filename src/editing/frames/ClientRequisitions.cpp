/*
 * Fills and checks the requisites of one party to an order. A code typed and left, or picked in
 * the dialog, ends in LookUpClientCode, which queries contragents and hands the row to the virtual
 * FillFromDictionaryRow. The name and the BIC are read and written through the bound dataset,
 * under whatever columns the edits have at that moment. FOldPersonCode links the steps: it is set
 * on binding and on entering the code edit, compared on leaving it and restored when the user
 * declines. The extended frame adds a person type and identity documents, whose kind has to follow
 * that type.
 */
#include "editing/frames/ClientRequisitions.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/RecordUtils.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/PageBuilder.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kDirectoryCaption = QStringLiteral("Конктрагенты в реестрах/депозитариях");
// The %s takes the code that LookUpClientCode searched for.
const QString kNotFound =
    QStringLiteral("В справочнике \"Конктрагенты в реестрах/депозитариях\" не найдена информация по коду [%s]");
const QString kReplaceQuestion = QStringLiteral(
    "При выборе реквизитов из справочника ранее введенные данные не сохранятся.\rПодставить данные из справочника?");
const QString kOnlyOne = QStringLiteral(
    "Должно быть заполнено только одно из полей \"Полное наименование юр.лица/ФИО физ.лица\" или \"BIC\"");
const QString kAtLeastOne = QStringLiteral(
    "Должно быть заполнено хотя бы одно из полей \"Полное наименование юр.лица/ФИО физ.лица\" или \"BIC\"");

// What the person type field stores; the items of the radio group carry these values.
const QString kLegal = QStringLiteral("J");
const QString kIndividual = QStringLiteral("I");
// The same two types as the directory's f_or_p column and the documents list spell them.
// GetClientType and FillFromDictionaryRow translate between the pairs, so a value of one must not
// be written where the other is expected.
const QString kLegalKind = QStringLiteral("LEGL");
const QString kIndividualKind = QStringLiteral("INDV");

// The column is asked of the edit at each use, because a page may rebind it after the constructor.
// A null control gives an empty name, which BodyField and SetBodyField take as no field.
QString FieldOf(const TFieldDataControl* control)
{
    return control ? control->DataField() : QString();
}

// Writing to a field needs the row in edit or insert state, so a lookup over a row that is only
// being browsed stops here; a null dataset counts as not being edited.
bool Editing_ClientRequisitions(const TDataSet* dataSet)
{
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

} // namespace

QString RequisitesOnlyOneMessage()
{
    return kOnlyOne;
}

QString RequisitesAtLeastOneMessage()
{
    return kAtLeastOne;
}

TframeClientRequisitions::TframeClientRequisitions(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frameClientRequisitions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    FGrid = grid;

    edClientCode = new TDBCodeEdit(this);
    edClientCode->setObjectName(QStringLiteral("edClientCode"));
    edClientCode->SetDataSource(nullptr, QStringLiteral("SENDER_COD"));
    edClientCode->SetMaxLength(14);
    edClientCode->SetSQL({QStringLiteral("select * from contragents")});
    edClientCode->CaptionDialog = kDirectoryCaption;
    // LookUpClientCode filters contragents by this same column, so the two have to be changed
    // together.
    edClientCode->SetFieldCode(QStringLiteral("PERSON_CODE"));
    edClientCode->SetFieldName(QStringLiteral("NAME"));
    edClientCode->SetCaptionCode(QStringLiteral("Код"));
    edClientCode->SetCaptionName(QStringLiteral("Полное наименование"));
    edClientCode->setMaximumWidth(160);
    lbClientCode = PageBuilder::GridRow(*grid, QStringLiteral("Код отправителя"), edClientCode);

    edFullName = PageBuilder::TextEdit(this, QStringLiteral("edFullName"), QStringLiteral("FULL_NAME"));
    PageBuilder::GridRow(*grid, QStringLiteral("Полное наименование \r\nюр.лица / ФИО физ.лица"), edFullName);
    edBic = PageBuilder::TextEdit(this, QStringLiteral("edBic"), QStringLiteral("person_bic"));
    PageBuilder::KeepUpperCase(edBic);
    PageBuilder::GridRow(*grid, QStringLiteral("BIC/BEI "), edBic);
    edAccount = PageBuilder::TextEdit(this, QStringLiteral("edAccount"), QStringLiteral("SR_ACC_C"));
    PageBuilder::KeepUpperCase(edAccount);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер счета"), edAccount);

    // A typed code is looked up on leaving the edit, a picked one at once through OnCodeChange.
    // Entered records the starting code that the exit handler compares with.
    connect(edClientCode, &TCodeEdit::Entered, this, &TframeClientRequisitions::edClientCodeEnter);
    connect(edClientCode, &TCodeEdit::CodeExit, this, &TframeClientRequisitions::edClientCodeExit);
    edClientCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        edClientCodeCodeChange(circumstances);
    };
}

TframeClientRequisitions::~TframeClientRequisitions() = default;

// The code edit stands for the whole frame: its dataset is taken as the one behind the name and
// the BIC too, so the edits must be bound to the same one.
TDataSet* TframeClientRequisitions::Body() const
{
    return edClientCode->DataSource();
}

// No dataset, an unbound edit and a column the dataset lacks are passed over silently. The row is
// not put into edit state here; LookUpClientCode makes sure of that before it fills anything.
void TframeClientRequisitions::SetBodyField(const QString& field, const QString& text)
{
    TDataSet* body = Body();
    if (!body || field.isEmpty())
        return;
    if (TField* f = body->FindField(field))
        f->SetAsString(text);
}

QString TframeClientRequisitions::BodyField(const QString& field) const
{
    const TDataSet* body = Body();
    // The condition covers both the body and the name, so FindField is not reached with a null
    // body. An empty result does not tell an empty value from a missing column.
    const TField* f = body && !field.isEmpty() ? body->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

void TframeClientRequisitions::SetDataSet(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetDataSet(DataSet);
    // Read after the base call, when the edit is bound to the new row; earlier the text would
    // belong to the previous binding.
    FOldPersonCode = edClientCode->Text();
}

void TframeClientRequisitions::FixChanges()
{
}

// A column missing from the row writes an empty text, so the former party's name or BIC does not
// stay beside the new code.
void TframeClientRequisitions::FillFromDictionaryRow(TDataSet& row)
{
    const TField* name = row.FindField(QStringLiteral("name"));
    const TField* bic = row.FindField(QStringLiteral("bic"));
    SetBodyField(FieldOf(edFullName), name ? name->AsString() : QString());
    SetBodyField(FieldOf(edBic), bic ? bic->AsString() : QString());
}

// Either field is enough. The account is not looked at, because filling from the directory does
// not touch it.
bool TframeClientRequisitions::HasRequisites()
{
    return !BodyField(FieldOf(edFullName)).isEmpty() || !BodyField(FieldOf(edBic)).isEmpty();
}

// Ends in one of three ways. An unknown code changes no requisites; a known one replaces code and
// requisites together; a refusal puts the former code back. An empty code or a row not being
// edited returns before any query.
void TframeClientRequisitions::LookUpClientCode()
{
    TDataSet* body = Body();
    const QString code = edClientCode->Text();
    if (!Editing_ClientRequisitions(body) || code.isEmpty())
        return;
    // The code is a typed value: it goes to the server as a parameter.
    TKVBADOQuery q(ThreadDU().prior());
    q.SetSQLText(QStringLiteral("select * from contragents where person_code = :person_code"));
    q.ParamByName(QStringLiteral("person_code")).Value = code;
    q.Open();
    if (q.IsEmpty()) {
        MsgInfoFmt(kNotFound, {code}, edClientCode);
        return;
    }
    // The question is asked only when something would be lost. HasRequisites is virtual, so in the
    // extended frame listed documents alone also raise it.
    if (!HasRequisites() || MsgYesNo(kReplaceQuestion, edClientCode, MB_YESNO | MB_ICONQUESTION)) {
        SetBodyField(FieldOf(edClientCode), code);
        FillFromDictionaryRow(q);
        // With the new code recorded as the old one, leaving the edit after a choice in the dialog
        // finds no difference and repeats neither the query nor the question.
        FOldPersonCode = code;
    } else {
        // The edits write as they change, so field and edit both go back. With old code A1, typed
        // B2 and the answer No, both hold A1 again and the exit handler sees no change.
        SetBodyField(FieldOf(edClientCode), FOldPersonCode);
        edClientCode->SetText(FOldPersonCode);
    }
}

void TframeClientRequisitions::edClientCodeEnter()
{
    FOldPersonCode = edClientCode->Text();
}

// Clearing the code starts no lookup and leaves the name and the BIC as they are.
void TframeClientRequisitions::edClientCodeExit()
{
    const QString code = edClientCode->Text();
    if (code != FOldPersonCode && !code.isEmpty())
        LookUpClientCode();
}

// Other circumstances are left to the exit handler, so a half-typed code is not sent to the
// server.
void TframeClientRequisitions::edClientCodeCodeChange(int circumstances)
{
    if (circumstances == ccAfterDialog)
        LookUpClientCode();
}

bool TframeClientRequisitions::SyntaxCheck()
{
    bool result = TFrameBaseTypeF::SyntaxCheck();
    // Trimmed, so blanks count as not filled: a name of two blanks beside a BIC passes, while the
    // same name with an empty BIC fails once the additional check is on.
    const bool hasName = !BodyField(FieldOf(edFullName)).trimmed().isEmpty();
    const bool hasBic = !BodyField(FieldOf(edBic)).trimmed().isEmpty();
    // Either error names both edits, since a change in either one can settle it.
    const QList<QWidget*> both{edFullName, edBic};
    if (hasName && hasBic) {
        OrderSyntaxChecker().AddErrorInList(etError, kOnlyOne, -1, both);
        result = false;
    } else if (FAddChecks && !hasName && !hasBic) {
        OrderSyntaxChecker().AddErrorInList(etError, kAtLeastOne, -1, both);
        result = false;
    }
    return result;
}

TframeClientRequisitionsEx::TframeClientRequisitionsEx(QWidget* parent) : TframeClientRequisitions(parent)
{
    setObjectName(QStringLiteral("frameClientRequisitionsEx"));
    rgReceiverType = new TDBRadioGroup(this);
    rgReceiverType->setObjectName(QStringLiteral("rgReceiverType"));
    rgReceiverType->setTitle(QStringLiteral("Тип лица"));
    // A widget holds one layout and Qt refuses a second while the first exists, so the old one is
    // deleted before the horizontal one is installed.
    delete rgReceiverType->layout();
    new QHBoxLayout(rgReceiverType);
    rgReceiverType->SetDataSource(nullptr, QStringLiteral("pr_jur_or_ind"));
    // The order matters: rgReceiverTypeClick takes position 0 as the legal entity and the other as
    // the individual.
    rgReceiverType->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                             {kLegal, kIndividual});
    // The cast holds because the base constructor installs a QVBoxLayout; index 0 puts the person
    // type above the rows of the grid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, rgReceiverType);

    edACC_TYPE = new TDBCodeEdit(this);
    edACC_TYPE->setObjectName(QStringLiteral("edACC_TYPE"));
    edACC_TYPE->SetDataSource(nullptr, QStringLiteral("ACC_TYPE"));
    edACC_TYPE->SetMaxLength(2);
    edACC_TYPE->SetSQL({QStringLiteral("select distinct kvb_code, display_value"),
                        QStringLiteral("from v_partad_dicts_version"), QStringLiteral("where schema_type = 'PARTAD'"),
                        QStringLiteral("and partad_dict_id='ACCT'"), QStringLiteral("order by kvb_code")});
    edACC_TYPE->SetFieldCode(QStringLiteral("kvb_code"));
    edACC_TYPE->SetFieldName(QStringLiteral("display_value"));
    edACC_TYPE->NameNotFoundStr = QStringLiteral("Тип не найден");
    auto* accTypeName = new QLineEdit(this);
    accTypeName->setReadOnly(true);
    accTypeName->setFocusPolicy(Qt::NoFocus);
    edACC_TYPE->SetNameEdit(accTypeName);
    edACC_TYPE->setMaximumWidth(80);
    PageBuilder::GridRow(*FGrid, QStringLiteral("Тип счета"), edACC_TYPE, accTypeName);

    frmPersonRegDocs = new TfrmPersonRegDocs(this);
    layout()->addWidget(frmPersonRegDocs);

    // Connected after SetItems, when the buttons exist. The position among the children becomes
    // the id, 0 for the first item and 1 for the second.
    for (QRadioButton* button : rgReceiverType->findChildren<QRadioButton*>()) {
        const int id = int(rgReceiverType->findChildren<QRadioButton*>().indexOf(button));
        connect(button, &QAbstractButton::clicked, this, [this, id] { rgReceiverTypeClick(id); });
    }
}

TframeClientRequisitionsEx::~TframeClientRequisitionsEx() = default;

TDataSet* TframeClientRequisitionsEx::Docs() const
{
    return frmPersonRegDocs->ds() ? frmPersonRegDocs->ds()->DataSet() : nullptr;
}

QString TframeClientRequisitionsEx::GetClientType() const
{
    const QString type = rgReceiverType->Value();
    if (type == kLegal)
        return kLegalKind;
    if (type == kIndividual)
        return kIndividualKind;
    return QString();
}

void TframeClientRequisitionsEx::SetDataSetEx(TDataSet* DataSet, TDataSet* DocsDataSet)
{
    SetDataSet(DataSet);
    const QString typeField = FieldOf(rgReceiverType);
    // TryEdit stands last in the condition, so a row that already has a type, or has no such
    // column, is not put into edit state for nothing.
    if (DataSet && DataSet->FindField(typeField) && DataSet->FieldByName(typeField).AsString().isEmpty() &&
        TryEdit(*DataSet))
        DataSet->FieldByName(typeField).SetAsString(kLegal);
    frmPersonRegDocs->SetPersonType(QStringLiteral("O"));
    frmPersonRegDocs->SetMode(pemForOrder);
    if (DocsDataSet)
        frmPersonRegDocs->SetDataSet(DocsDataSet);
    // Comes last because it needs the type settled above and the documents dataset already bound.
    if (DataSet && DataSet->Active())
        rgReceiverTypeChange();
}

void TframeClientRequisitionsEx::FillFromDictionaryRow(TDataSet& row)
{
    TframeClientRequisitions::FillFromDictionaryRow(row);
    const TField* kind = row.FindField(QStringLiteral("f_or_p"));
    const QString personKind = kind ? kind->AsString().trimmed() : QString();
    // Any other f_or_p, an empty one included, leaves the person type as it was.
    if (personKind == kLegalKind)
        SetBodyField(FieldOf(rgReceiverType), kLegal);
    else if (personKind == kIndividualKind)
        SetBodyField(FieldOf(rgReceiverType), kIndividual);
    if (Docs()) {
        const TField* id = row.FindField(QStringLiteral("contragent_id"));
        TKVBADOQuery q(ThreadDU().prior());
        q.SetSQLText(
            QStringLiteral("select * from person_reg_docs where person_id = :person_id and person_type = 'DR'"));
        // Without a contragent_id column the parameter is null, and a comparison with null matches
        // no row in SQL, so another person's documents are not picked up.
        q.ParamByName(QStringLiteral("person_id")).Value = id ? id->Value() : QVariant();
        q.Open();
        frmPersonRegDocs->CopyDataFromDataSet(q);
    }
    // A field written from code raises no click, so the documents' kind is brought into line with
    // the new type here.
    rgReceiverTypeChange();
}

bool TframeClientRequisitionsEx::HasRequisites()
{
    const TDataSet* docs = Docs();
    return TframeClientRequisitions::HasRequisites() || (docs && docs->Active() && !IsDataSetEmpty(*docs));
}

bool TframeClientRequisitionsEx::SyntaxCheck()
{
    frmPersonRegDocs->SetMinEntries(0);
    // Both results are taken before they are combined. Calling the two checks inside one && would
    // skip the base check after a failure in the documents and leave its errors out of the list.
    const bool docs = frmPersonRegDocs->SyntaxCheck();
    const bool own = TframeClientRequisitions::SyntaxCheck();
    return docs && own;
}

void TframeClientRequisitionsEx::rgReceiverTypeChange()
{
    const TDataSet* body = Body();
    const QString kind = GetClientType();
    // With no type chosen the documents keep the kind they had.
    if (body && body->Active() && !kind.isEmpty() && Docs())
        frmPersonRegDocs->SetRegDocType(kind);
}

void TframeClientRequisitionsEx::rgReceiverTypeClick(int id)
{
    if (FSwitching)
        return;
    const QString kind = id == 0 ? kLegalKind : kIndividualKind;
    // The list is asked only when the kind would really change, so a click on the item already in
    // force passes without a question.
    if (Docs() && kind != frmPersonRegDocs->RegDocType() && !frmPersonRegDocs->CanChangeLeglOrIndv(kind)) {
        // The other item again, without asking a second time; the group then
        // writes the type it shows, which is the old one.
        FSwitching = true;
        const QList<QRadioButton*> buttons = rgReceiverType->findChildren<QRadioButton*>();
        if (QRadioButton* other = buttons.value(id == 0 ? 1 : 0))
            other->setChecked(true);
        FSwitching = false;
        return;
    }
    // The group writes the field after this handler: the kind follows the button.
    const TDataSet* body = Body();
    if (body && body->Active() && Docs())
        frmPersonRegDocs->SetRegDocType(kind);
}
