/*
 * Provides the editor of one fund-unit owner and the list that opens it. The constructor builds
 * the edits largely from a table of columns, SetChecks registers the required ones from the same
 * table, and SyntaxCheck adds character checks to those of the base class. Two rules depend on the
 * person type of the current row and replace their checks on every call: they run when checks are
 * set, when a row is bound and when the user changes the type. The list's check passes its rows
 * through one editor, so nothing that depends on the person type may be left over from the row
 * before.
 */
#include "pages/orders-operations/FundUnitOwners.h"

#include "core/data/DataSet.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"
#include "pages/orders-operations/FundUnitRequestRules.h"

#include <QGridLayout>
#include <QGroupBox>

namespace {

// These names tie an edit, its checks and the list's display handlers to one column. The list's
// column table below spells the same names out again, so a renamed column must be changed there
// too.
const QString kPersonType_FundUnitOwners = QStringLiteral("opr_jur_or_ind");
const QString kTaxStatus_FundUnitOwners = QStringLiteral("tax_status");
const QString kBirthDate_FundUnitOwners = QStringLiteral("regist_dat");
const QString kDocType_FundUnitOwners = QStringLiteral("okvb_code");
const QString kDocName_FundUnitOwners = QStringLiteral("odoc_name");

// A text field of the owner: column, caption, length, required.
struct TOwnerText
{
    // The column name is read as Latin-1 and also forms the edit's object name, "ed_" plus the
    // column.
    const char* column;
    // The caption is read as UTF-8 and serves the label, the required check and the digit check
    // alike.
    const char* caption;
    int length;
    // A required column is required for either person type; the demands that depend on the type
    // are kept out of this table and live in ApplyPersonRule.
    bool required;
    // The group it stands in: 0 the person, 1 the identity document, 2 the bank.
    int group;
};

// The order of the rows is the order on the form within a group. The group indexes arrays of three
// in the constructor, so it must stay within 0 to 2. The row of "register_organ" also places the
// document date: without it the date's edit would not be created, though its required check would
// remain.
const TOwnerText kTexts_FundUnitOwners[] = {
    {"client_inn", "ИНН", 12, false, 0},
    {"post_addr", "Адрес места нахождения (проживания)", 120, false, 0},
    {"jury_addr", "Адрес юридический (регистрации)", 120, true, 0},
    {"oclient_acc", "Номер счета депо", 35, true, 0},
    {"odoc_ser", "Серия документа", 16, false, 1},
    {"odoc_num", "Номер документа", 25, true, 1},
    {"register_organ", "Наименование органа, осуществившего регистрацию", 128, true, 1},
    {"odoc_place", "Место выдачи", 128, false, 1},
    {"bank_name", "Банк получателя", 120, true, 2},
    {"bank_city", "Город банка получателя", 35, true, 2},
    {"bank_bic", "БИК", 9, true, 2},
    {"bank_corr", "Сч. № (Кор/счет)", 20, true, 2},
    {"inn", "ИНН", 12, true, 2},
    {"pay_name", "Получатель", 160, true, 2},
    {"pay_account", "Сч. № (получателя)", 20, true, 2},
    {"kpp", "КПП (получателя)", 9, false, 2},
    {"facial_acc", "Лицевой счет", 20, false, 2},
};

// The grid's columns in the editor's order, under the same captions.
const std::pair<const char*, const char*> kColumns_FundUnitOwners[] = {
    {"oclient_name", "Полное наименование юр. лица/ФИО физ. лица"},
    {"opr_jur_or_ind", "Признак юридического или физического лица"},
    {"tax_status", "Статус налогоплательщика"},
    {"regist_dat", "Дата рождения"},
    {"client_inn", "ИНН"},
    {"post_addr", "Адрес места нахождения (проживания)"},
    {"jury_addr", "Адрес юридический (регистрации)"},
    {"oclient_acc", "Номер счета депо"},
    {"okvb_code", "Тип документа КВБ"},
    {"odoc_name", "Наименование документа"},
    {"odoc_ser", "Серия документа"},
    {"odoc_num", "Номер документа"},
    {"odoc_date", "Дата документа"},
    {"register_organ", "Наименование органа, осуществившего регистрацию"},
    {"odoc_place", "Место выдачи"},
    {"bank_name", "Банк получателя"},
    {"bank_city", "Город банка получателя"},
    {"bank_bic", "БИК"},
    {"bank_corr", "Сч. № (Кор/счет)"},
    {"inn", "ИНН"},
    {"pay_name", "Получатель"},
    {"pay_account", "Сч. № (получателя)"},
    {"kpp", "КПП (получателя)"},
    {"facial_acc", "Лицевой счет"},
};

// These columns are limited to digits in SyntaxCheck; "inn", "kpp" and "facial_acc" are left out
// of that limit.
bool IsDigitColumn_FundUnitOwners(const char* column)
{
    const QString name = QString::fromLatin1(column);
    return name == QLatin1String("bank_bic") || name == QLatin1String("bank_corr")
        || name == QLatin1String("pay_account");
}

} // namespace

TOrder3536OwnerForm::TOrder3536OwnerForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order3536OwnerForm"));
    setWindowTitle(QStringLiteral("Владелец/приобретатель паев"));
    // Both arrays are indexed by the group of a table row. Group 0 has no box of its own, so its
    // grid sits directly on the body, and it joins the body's layout only after the rows are
    // filled.
    QGridLayout* grids[3] = {new QGridLayout(), new QGridLayout(), new QGridLayout()};
    QWidget* holders[3] = {pnBody, new QGroupBox(QStringLiteral("Удостоверяющие документы"), pnBody),
                           new QGroupBox(QStringLiteral("Банковские реквизиты"), pnBody)};
    holders[1]->setLayout(grids[1]);
    holders[2]->setLayout(grids[2]);

    auto* name = PageBuilder::TextEdit(pnBody, QStringLiteral("edOwnerName"), QStringLiteral("oclient_name"), 254);
    name->setMinimumWidth(400);
    AddLabelledRow(*grids[0], QStringLiteral("Полное наименование юр. лица/ФИО физ. лица"), name);
    // Captions and stored values pair up by position, so the two lists must keep the same length
    // and order: the first entry shows "Юр. лицо" and stores "J".
    cbPersonType = PageBuilder::ComboBox(pnBody, QStringLiteral("cbPersonType"), kPersonType_FundUnitOwners,
                                         {QStringLiteral("Юр. лицо"), QStringLiteral("Физ. лицо")},
                                         {QStringLiteral("J"), kNaturalPerson});
    AddLabelledRow(*grids[0], QStringLiteral("Признак юридического или физического лица"), cbPersonType);
    // The empty first entry lets the status stay unset; whether that is acceptable is decided by
    // ApplyPersonRule.
    cbTaxStatus = PageBuilder::ComboBox(pnBody, QStringLiteral("cbTaxStatus"), kTaxStatus_FundUnitOwners,
                                        {QString(), QStringLiteral("налоговый резидент"),
                                         QStringLiteral("налоговый нерезидент")},
                                        {QString(), QStringLiteral("1"), QStringLiteral("2")});
    AddLabelledRow(*grids[0], QStringLiteral("Статус налогоплательщика"), cbTaxStatus);
    AddLabelledRow(*grids[0], QStringLiteral("Дата рождения"),
                   PageBuilder::DateEdit(pnBody, QStringLiteral("edBirthDate"), kBirthDate_FundUnitOwners));
    edDocType = PageBuilder::BareCodeEdit(holders[1], QStringLiteral("edDocType"), kDocType_FundUnitOwners, 4);
    edDocTypeName = PageBuilder::NameEdit(holders[1], QStringLiteral("edDocTypeName"), edDocType, 200);
    AddLabelledRow(*grids[1], QStringLiteral("Тип документа КВБ"), edDocType, edDocTypeName);
    edDocName = PageBuilder::TextEdit(holders[1], QStringLiteral("edDocName"), kDocName_FundUnitOwners, 210);
    AddLabelledRow(*grids[1], QStringLiteral("Наименование документа"), edDocName);
    for (const TOwnerText& text : kTexts_FundUnitOwners) {
        // The date needs a date edit and so cannot come from the text table. It is slipped in
        // before the registering body, which gives the same order as the list's columns.
        if (text.group == 1 && QLatin1String(text.column) == QLatin1String("register_organ"))
            AddLabelledRow(*grids[1], QStringLiteral("Дата документа"),
                           PageBuilder::DateEdit(holders[1], QStringLiteral("edDocDate"), QStringLiteral("odoc_date")));
        auto* edit = PageBuilder::TextEdit(holders[text.group], QStringLiteral("ed_%1").arg(QLatin1String(text.column)),
                                           QString::fromLatin1(text.column), text.length);
        AddLabelledRow(*grids[text.group], QString::fromUtf8(text.caption), edit);
        // The edit is remembered with its caption so that SyntaxCheck can test it and name it in
        // the error.
        if (IsDigitColumn_FundUnitOwners(text.column))
            FDigitEdits.append({edit, QString::fromUtf8(text.caption)});
    }
    Body()->addLayout(grids[0]);
    Body()->addWidget(holders[1]);
    Body()->addWidget(holders[2]);
    connect(cbPersonType, &QComboBox::currentIndexChanged, this, [this] { PersonTypeChanged(); });
    Prepare();
}

TOrder3536OwnerForm::~TOrder3536OwnerForm() = default;

QString TOrder3536OwnerForm::PersonType() const
{
    // The type is read from the bound row and not from the combo box. Without a source, an open
    // dataset or the column the result is an empty string, which the rules below must accept.
    const TDataSet* row = DataSource() ? DataSource()->DataSet() : nullptr;
    const TField* field = row && row->Active() ? row->FindField(kPersonType_FundUnitOwners) : nullptr;
    return field ? field->AsString().trimmed() : QString();
}

void TOrder3536OwnerForm::SetDataSet(TDataSet* DataSet)
{
    // The base call comes first because both rules read the person type from the row it binds.
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Each row is weighed by its own person type, also in the list's check.
    ApplyPersonRule();
    ApplyDocumentTypeRule();
    // Marking concerns the edits on screen, so it is left out while the list's check runs rows
    // through this editor.
    if (!InBatchSyntaxCheck())
        MarkEdits();
}

void TOrder3536OwnerForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // These three columns have edits built outside the text table, so the loop below does not
    // reach them and they are named by hand.
    AddRequiredCheck(QStringLiteral("oclient_name"), QStringLiteral("Полное наименование юр. лица/ФИО физ. лица"));
    AddRequiredCheck(kPersonType_FundUnitOwners, QStringLiteral("Признак юридического или физического лица"));
    AddRequiredCheck(QStringLiteral("odoc_date"), QStringLiteral("Дата документа"));
    for (const TOwnerText& text : kTexts_FundUnitOwners)
        if (text.required)
            AddRequiredCheck(QString::fromLatin1(text.column), QString::fromUtf8(text.caption));
    ApplyPersonRule();
    ApplyDocumentTypeRule();
}

void TOrder3536OwnerForm::ApplyPersonRule()
{
    // The old checks go first, since this runs again for each bound row and each change of type.
    // Otherwise they would pile up, and the demands of one owner would stay in force for the next.
    Checks().DelChecks(kBirthDate_FundUnitOwners, nullptr);
    Checks().DelChecks(kTaxStatus_FundUnitOwners, nullptr);
    // For a type that needs neither value the method ends with both checks removed, so the two
    // columns may stay empty.
    if (!OwnerNeedsBirthAndTaxStatus(PersonType()))
        return;
    AddRequiredCheck(kBirthDate_FundUnitOwners, QStringLiteral("Дата рождения"));
    AddRequiredCheck(kTaxStatus_FundUnitOwners, QStringLiteral("Статус налогоплательщика"));
}

void TOrder3536OwnerForm::ApplyDocumentTypeRule()
{
    // Removing before adding keeps repeated calls from stacking several required checks on the
    // document type.
    Checks().DelChecks(kDocName_FundUnitOwners, nullptr);
    Checks().DelChecks(kDocType_FundUnitOwners, nullptr);
    AddRequiredCheck(kDocType_FundUnitOwners, QStringLiteral("Тип документа КВБ"));
    const QString personType = PersonType();
    const QString version = GetOpenDocParam().GetPBNS(QStringLiteral("Version"));
    // The dictionary's lookup is set up once per person type: the list's check
    // weighs every row through this one editor.
    if (personType != FSetUpPersonType) {
        // For rows of types "J", "J" and then another type, the second row skips this call and the
        // third repeats it with its own dictionary and dialog caption.
        GetCodeEditUtilRCI().InitializePartadCodeEdit(Checks(), *edDocType, QStringLiteral("Тип документа"),
                                                      OwnerDocumentPersonType(personType),
                                                      OwnerDocumentDialogCaption(personType), edDocTypeName, edDocName,
                                                      version);
        FSetUpPersonType = personType;
    }
    // This repeats the constructor's length of 4 and stands after the setup, outside the
    // condition, so it holds whatever length the setup leaves.
    edDocType->SetMaxLength(4);
}

void TOrder3536OwnerForm::PersonTypeChanged()
{
    // The combo box also signals when its index is set by code, for example while a row is loaded.
    // Such changes are ignored here, because SetDataSet applies the rules for a newly bound row
    // itself.
    if (State() != ovsPresent || InBatchSyntaxCheck())
        return;
    ApplyPersonRule();
    ApplyDocumentTypeRule();
    MarkEdits();
}

bool TOrder3536OwnerForm::SyntaxCheck()
{
    bool passed = TfrmDirectoryItemBase::SyntaxCheck();
    // The check stands before "&& passed" on purpose: in the reverse order an earlier failure
    // would skip it, and the user would not see all the errors at once.
    passed = CheckAllowedChars(edDocType, DocumentTypeChars(), QStringLiteral("Тип документа КВБ"), QString())
        && passed;
    // The same order of operands is used here, so one wrong number does not hide the others.
    for (const auto& [edit, caption] : FDigitEdits)
        passed = CheckAllowedChars(edit, DigitChars(), caption, QString()) && passed;
    return passed;
}

TOrder3536OwnersFrame::TOrder3536OwnersFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("OwnersFrame"));
    SetLabelCaption(QStringLiteral("Владелец/приобретатель паев"));
    // The list creates its editor from this class, whose edits bind to the same columns that are
    // added below.
    SetEditDialogClass(DirectoryItemClassOf<TOrder3536OwnerForm>());
    SetIDFieldName(QStringLiteral("request_owner_id"));
    // The suffix "_dat" catches the birth date "regist_dat" but not "odoc_date", which ends in
    // "_date" and is therefore named separately. A new date column with another ending would be
    // shown as a string.
    for (const auto& [column, caption] : kColumns_FundUnitOwners)
        AddColumn(QString::fromLatin1(column), QString::fromUtf8(caption),
                  QLatin1String(column).endsWith(QLatin1String("_dat")) || QLatin1String(column) == QLatin1String("odoc_date")
                      ? ftDate
                      : ftString,
                  20);
    // Most captions are longer than a fifth of the page: they are shown whole.
    SetColumnsFitCaptions(true);
}

TOrder3536OwnersFrame::~TOrder3536OwnersFrame() = default;

void TOrder3536OwnersFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    // A null dataset is passed on to the base class and then has no fields to prepare.
    if (!DataSet)
        return;
    // The code is turned into words for display alone; other readers of the text still get the
    // stored value. The handler captures nothing, so it does not depend on this frame still
    // existing.
    if (TField* type = DataSet->FindField(kPersonType_FundUnitOwners))
        type->OnGetText = [](const TField& field, bool displayText) {
            return displayText ? PersonTypeText(field.AsString().trimmed()) : field.AsString();
        };
    // The tax status follows the same rule: words in the grid, the stored "1" or "2" otherwise.
    if (TField* status = DataSet->FindField(kTaxStatus_FundUnitOwners))
        status->OnGetText = [](const TField& field, bool displayText) {
            return displayText ? TaxStatusText(field.AsString().trimmed()) : field.AsString();
        };
}

void TOrder3536OwnersFrame::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    // The person type is preset to "J", the first entry of the editor's combo box, so the row does
    // not start with an empty type.
    if (TDataSet* rows = ds() ? ds()->DataSet() : nullptr)
        rows->FieldByName(kPersonType_FundUnitOwners).SetAsString(QStringLiteral("J"));
}
