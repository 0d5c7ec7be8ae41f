/*
 * Sets up the modal editors for the repeated rows of a questionnaire and three list frames that
 * open some of them. A list names its editor class, id field and counter before it passes the rows
 * to its base, then picks the visible columns; its FillOtherFields puts the document into a row.
 * An editor builds its controls in the constructor, ties them to fields by name and ends with
 * Prepare, while SetChecks adds the required fields. The security editor also keeps the last
 * settled code, so that a change of security can bring its ISIN into the row.
 */
#include "repository/pages/RpzItemForms.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/log/ZeltLogFile.h"
#include "editing/controls/BcdEdits.h"
#include "core/data/IndexList.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "repository/pages/QuestionnaireLookups.h"
#include "repository/pages/QuestionnaireRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Shared by every ClientEdit, so reporting persons, recipients and payers are picked from the same
// view. The code and name fields must be among the columns that the query selects.
PageBuilder::TCodeLookup ClientLookup()
{
    PageBuilder::TCodeLookup lookup;
    lookup.length = 12;
    lookup.codeField = QStringLiteral("code");
    lookup.nameField = QStringLiteral("short_name");
    lookup.dialogCaption = QStringLiteral("Клиенты Репозитария");
    lookup.sql = QStringLiteral("select code, short_name from v_repozit_client order by code");
    return lookup;
}

void FillItemList(TDBComboBox& combo, const QString& dictId)
{
    QStringList items;
    QStringList values;
    for (const auto& [code, shown] : RepozitDictEntries(dictId)) {
        // The two lists grow in step: the text at an index belongs to the code at the same index.
        // Skipping an entry in one of them would shift every later pair.
        items << shown;
        values << code;
    }
    // Clearing first lets the function run again on the same combo without doubling its entries.
    combo.clear();
    combo.addItems(items);
    combo.Values = values;
    // Replacing the entries drops the current selection, so the combo is asked to show its field
    // again against the new list.
    combo.DataChange();
}

// A field of the row as text; empty without the field or the row.
QString RowText(TDataSet* dataSet, const QString& field)
{
    // A missing data set, a closed one, an absent field and a blank value all give an empty
    // string, so callers cannot tell these cases apart. Trimming keeps padding out of the code
    // comparisons.
    if (!dataSet || !dataSet->Active())
        return {};
    const TField* f = dataSet->FindField(field);
    return f ? f->AsString().trimmed() : QString();
}

// A new row's document: the list's own when set, else the index list's.
void FillDocId(TfrmCustomList& list, TDataSet& rows, int docId, bool onlyWhenNull)
{
    TField& field = rows.FieldByName(QStringLiteral("doc_id"));
    // With onlyWhenNull a document already in the row wins, even when it differs from docId.
    // Without it a known document overwrites the field.
    if (onlyWhenNull && !field.IsNull())
        return;
    // Zero means that the list was given no document. With docId 0 and an index list holding
    // "doc_id=15" the row gets 15; when neither source has a document, the field is left as it
    // was.
    if (docId != 0)
        field.SetAsInteger(docId);
    else if (list.IndexList() && list.IndexList()->contains(QStringLiteral("doc_id="), Qt::CaseInsensitive))
        field.SetAsInteger(list.IndexList()->GetIndex(QStringLiteral("doc_id")));
}

} // namespace

// --- editors ---

TrpzItemForm::TrpzItemForm(const QString& caption, QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(caption);
    // Created without a parent: adding it to the body layout hands over the ownership, so the form
    // does not delete it.
    m_grid = new QGridLayout();
    Body()->addLayout(m_grid);
}

TrpzItemForm::~TrpzItemForm() = default;

// The captions are passed separately from the labels put on the grid, so rewording a label means
// changing the matching SetChecks as well. Callers run the inherited SetChecks first and then add
// their own fields.
void TrpzItemForm::Require(const QList<QPair<QString, QString>>& fieldCaptions)
{
    for (const auto& [field, caption] : fieldCaptions)
        AddRequiredCheck(field, caption);
}

// The name edit is tied to the code edit and takes its name with "Name" added, so "PayerEdit" gets
// "PayerEditName" beside it. Only the code edit is returned.
TDBCodeEdit* TrpzItemForm::ClientEdit(const QString& name, const QString& field, const QString& caption)
{
    TDBCodeEdit* edit = PageBuilder::CodeEdit(pnBody, name, field, ClientLookup());
    QLineEdit* shown = PageBuilder::NameEdit(pnBody, name + QStringLiteral("Name"), edit);
    PageBuilder::GridRow(Grid(), caption, edit, shown);
    return edit;
}

TrpzAssetForm::TrpzAssetForm(QWidget* parent) : TrpzItemForm(QStringLiteral("ЦБ договора"), parent)
{
    using namespace PageBuilder;
    setObjectName(QStringLiteral("rpzAssetForm"));
    // Static, so the array outlives the constructor, whatever the code edit keeps of the lookup.
    static const TLookupColumn columns[] = {{"security_c", "Код ЦБ", 0}, {"short_name", "Краткое наименование", 0}};
    TCodeLookup securities;
    securities.length = 16;
    securities.codeField = QStringLiteral("security_c");
    securities.nameField = QStringLiteral("short_name");
    securities.codeCaption = QStringLiteral("Код ЦБ");
    securities.nameCaption = QStringLiteral("Краткое наименование");
    securities.dialogCaption = QStringLiteral("Ценные бумаги");
    securities.columns = columns;
    // The query also selects isin_code, which is not among the dialog columns.
    // AssetCodeEditCodeChange reads it from the found dictionary row, so dropping it here would
    // leave that method with no ISIN to offer.
    securities.sql = QStringLiteral("select security_c, short_name, isin_code from v_securities order by security_c");
    AssetCodeEdit = CodeEdit(pnBody, QStringLiteral("AssetCodeEdit"), QStringLiteral("baseAssetRepositoryCode"),
                             securities);
    GridRow(Grid(), QStringLiteral("Код ЦБ"), AssetCodeEdit);
    AssetNameEdit = NameEdit(pnBody, QStringLiteral("AssetNameEdit"), AssetCodeEdit);
    GridRow(Grid(), QStringLiteral("Краткое наименование"), AssetNameEdit);
    IsinEdit = TextEdit(pnBody, QStringLiteral("IsinEdit"), QStringLiteral("baseAssetCode"), 35);
    GridRow(Grid(), QStringLiteral("ISIN"), IsinEdit);
    QuantityEdit = DecimalEdit(pnBody, QStringLiteral("QuantityEdit"), QStringLiteral("quantity"), 13, 5);
    GridRow(Grid(), QStringLiteral("Количество"), QuantityEdit);
    UnitEdit = TextEdit(pnBody, QStringLiteral("UnitEdit"), QStringLiteral("unit_code"), 35);
    GridRow(Grid(), QStringLiteral("Единицы измерения"), UnitEdit);
    AssetCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        AssetCodeEditCodeChange(circumstances);
    };
    Prepare();
}

void TrpzAssetForm::SetDataSet(TDataSet* DataSet)
{
    TrpzItemForm::SetDataSet(DataSet);
    // Remembers the code that the row starts with, as the value the first code change is compared
    // with. Without an open data set it becomes empty.
    FAssetCode = RowText(DataSet, QStringLiteral("baseAssetRepositoryCode"));
}

// The unit of measure has an edit but no required check, so it may stay empty.
void TrpzAssetForm::SetChecks(TDataSet* DataSet)
{
    TrpzItemForm::SetChecks(DataSet);
    Require({{QStringLiteral("baseAssetRepositoryCode"), QStringLiteral("Код ЦБ")},
             {QStringLiteral("baseAssetCode"), QStringLiteral("ISIN")},
             {QStringLiteral("quantity"), QStringLiteral("Количество")}});
}

void TrpzAssetForm::AssetCodeEditCodeChange(TChangeCircumstances circumstances)
{
    // Other circumstances leave before FAssetCode is touched, so an unfinished input neither
    // changes the ISIN nor replaces the code used for the comparison.
    if (circumstances != ccAfterDialog && circumstances != ccOnExit)
        return;
    TDataSet* row = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!row || !row->Active())
        return;
    // The new code is taken from the row and not from the edit, so the row has to hold it by the
    // time this runs.
    const QString code = RowText(row, QStringLiteral("baseAssetRepositoryCode"));
    QString foundIsin;
    // When the code is not found, or the dictionary has no isin_code, foundIsin stays empty and
    // the rule below receives it that way.
    if (AssetCodeEdit->Found() && AssetCodeEdit->DictionarySQL())
        if (const TField* isin = AssetCodeEdit->DictionarySQL()->FindField(QStringLiteral("isin_code")))
            foundIsin = isin->AsString().trimmed();
    const QString rowIsin = RowText(row, QStringLiteral("baseAssetCode"));
    // The rule gets the new code, the previous one, the ISIN in the row and the ISIN of the
    // security. The row is written only for TakeFound or after a yes to the question; Keep and a
    // no leave its ISIN as it is.
    switch (IsinOnCodeChange(AssetCodeEdit->Found(), code, FAssetCode, rowIsin, foundIsin)) {
    case TIsinAction::Keep:
        break;
    case TIsinAction::TakeFound:
        row->FieldByName(QStringLiteral("baseAssetCode")).SetAsString(foundIsin);
        break;
    case TIsinAction::Ask:
        if (LogMsgYesNo(IsinQuestion(), this))
            row->FieldByName(QStringLiteral("baseAssetCode")).SetAsString(foundIsin);
        break;
    }
    // Stored whatever the outcome, including a no. If the code went from A to B and the user
    // refused, leaving the edit again compares B with B, so the refused change does not count as a
    // new one.
    FAssetCode = code;
}

// The edits are not kept in members because no handler of this form uses them; they work through
// the field names alone.
TrpzChangeRateForm::TrpzChangeRateForm(QWidget* parent)
    : TrpzItemForm(QStringLiteral("Изменение процентной ставки"), parent)
{
    using namespace PageBuilder;
    setObjectName(QStringLiteral("rpzChangeRateForm"));
    GridRow(Grid(), QStringLiteral("Тип изменения"),
            TextEdit(pnBody, QStringLiteral("ChangeRateTypeEdit"), QStringLiteral("change_rate_type"), 12));
    GridRow(Grid(), QStringLiteral("Числовое значение изменения"),
            DecimalEdit(pnBody, QStringLiteral("ChangeRateAmountEdit"), QStringLiteral("change_rate_amount"), 10, 8));
    GridRow(Grid(), QStringLiteral("Периодичность изменения"),
            TextEdit(pnBody, QStringLiteral("ChangeRatePeriodEdit"), QStringLiteral("change_rate_period"), 12));
    Prepare();
}

// Every field that this editor shows is required, so a rate change cannot be described in part.
void TrpzChangeRateForm::SetChecks(TDataSet* DataSet)
{
    TrpzItemForm::SetChecks(DataSet);
    Require({{QStringLiteral("change_rate_type"), QStringLiteral("Тип изменения")},
             {QStringLiteral("change_rate_amount"), QStringLiteral("Числовое значение изменения")},
             {QStringLiteral("change_rate_period"), QStringLiteral("Периодичность изменения")}});
}

TrpzReporterForm::TrpzReporterForm(QWidget* parent)
    : TrpzItemForm(QStringLiteral("Информирующее лицо по договору"), parent)
{
    using namespace PageBuilder;
    setObjectName(QStringLiteral("rpzReporterForm"));
    PersonCodeEdit = ClientEdit(QStringLiteral("PersonCodeEdit"), QStringLiteral("code"),
                                QStringLiteral("Информирующее лицо"));
    // Both combos start with empty lists. Their entries come from the dictionaries in SetDataSet,
    // so building the form does not read them.
    PartyComboBox = ComboBox(pnBody, QStringLiteral("PartyComboBox"), QStringLiteral("rep_party"), {});
    GridRow(Grid(), QStringLiteral("Сторона соглашения"), PartyComboBox);
    DfiTypeComboBox = ComboBox(pnBody, QStringLiteral("DfiTypeComboBox"), QStringLiteral("rep_dfi_type"), {});
    GridRow(Grid(), QStringLiteral("Тип сделки"), DfiTypeComboBox);
    Prepare();
}

void TrpzReporterForm::SetDataSet(TDataSet* DataSet)
{
    // The lists are filled before the base receives the row, so the entries are already there when
    // the combos have to show the row's codes. The order matters for a row that is being edited,
    // whose codes are already set.
    FillItemList(*PartyComboBox, QStringLiteral("rep_party_et"));
    FillItemList(*DfiTypeComboBox, QStringLiteral("rep_dfi_type_et"));
    TrpzItemForm::SetDataSet(DataSet);
}

void TrpzReporterForm::SetChecks(TDataSet* DataSet)
{
    TrpzItemForm::SetChecks(DataSet);
    Require({{QStringLiteral("rep_party"), QStringLiteral("Сторона соглашения")},
             {QStringLiteral("code"), QStringLiteral("Информирующее лицо")},
             {QStringLiteral("rep_dfi_type"), QStringLiteral("Тип сделки")}});
}

TrpzClearOffMarketAgreeForm::TrpzClearOffMarketAgreeForm(QWidget* parent)
    : TrpzItemForm(QStringLiteral("Идентификационный номер договора"), parent)
{
    setObjectName(QStringLiteral("rpzClearOffMarketAgreeForm"));
    // The key joins the deal and the number, so a number may repeat in different deals but not
    // within one. Deal 7 with "A" and deal 8 with "A" are different keys, while a second "A" in
    // deal 7 repeats one.
    FKeyFields = QStringLiteral("com_deal_id;agree_id");
    PageBuilder::GridRow(Grid(), QStringLiteral("Идентификационный номер договора"),
                         PageBuilder::TextEdit(pnBody, QStringLiteral("AgreeIdEdit"), QStringLiteral("agree_id"), 35));
    Prepare();
}

void TrpzClearOffMarketAgreeForm::SetChecks(TDataSet* DataSet)
{
    TrpzItemForm::SetChecks(DataSet);
    Require({{QStringLiteral("agree_id"), QStringLiteral("Идентификационный номер договора")}});
}

TrpzClearOffMarketInfoForm::TrpzClearOffMarketInfoForm(QWidget* parent)
    : TrpzItemForm(QStringLiteral("Сведения о внеклиринговом расчете"), parent)
{
    using namespace PageBuilder;
    setObjectName(QStringLiteral("rpzClearOffMarketInfoForm"));
    // The two sides are separate fields over the same client lookup. The returned edits are not
    // kept, as nothing in this form handles their changes.
    ClientEdit(QStringLiteral("RecipientEdit"), QStringLiteral("recipient"), QStringLiteral("Получатель маржевых сумм "));
    ClientEdit(QStringLiteral("PayerEdit"), QStringLiteral("payer"), QStringLiteral("Плательщик маржевых сумм "));
    // A plain text edit here: unlike in the security editor, the asset code has no lookup and no
    // other field follows it.
    GridRow(Grid(), QStringLiteral("Код актива"),
            TextEdit(pnBody, QStringLiteral("BaseAssetCodeEdit"), QStringLiteral("baseAssetCode"), 35));
    GridRow(Grid(), QStringLiteral("Общая маржевая сумма"),
            DecimalEdit(pnBody, QStringLiteral("TotalAmountEdit"), QStringLiteral("total_amount"), 17, 0));
    GridRow(Grid(), QStringLiteral("Накопленная  маржевая сумма"),
            DecimalEdit(pnBody, QStringLiteral("AccumAmountEdit"), QStringLiteral("accum_amount"), 17, 0));
    GridRow(Grid(), QStringLiteral("Дата оценки"),
            DateEdit(pnBody, QStringLiteral("EstimatedDateEdit"), QStringLiteral("estimated_date")));
    Prepare();
}

// All six fields of the form are required, and the clearing list shows the same six as its
// columns. A field added to the editor has to be added in both places if it is to be checked and
// seen.
void TrpzClearOffMarketInfoForm::SetChecks(TDataSet* DataSet)
{
    TrpzItemForm::SetChecks(DataSet);
    Require({{QStringLiteral("recipient"), QStringLiteral("Получатель маржевых сумм")},
             {QStringLiteral("payer"), QStringLiteral("Плательщик маржевых сумм")},
             {QStringLiteral("baseAssetCode"), QStringLiteral("Код актива")},
             {QStringLiteral("total_amount"), QStringLiteral("Общая маржевая сумма")},
             {QStringLiteral("accum_amount"), QStringLiteral("Накопленная  маржевая сумма")},
             {QStringLiteral("estimated_date"), QStringLiteral("Дата оценки")}});
}

// --- lists ---

TrpzFramePersonList::TrpzFramePersonList(QWidget* parent) : TrpzFrameCustomList(parent)
{
    setObjectName(QStringLiteral("FramePersonList"));
    // The two clearing lists set a caption text of their own; this one shows none.
    lbCaption->hide();
}

void TrpzFramePersonList::SetDataSet(TDataSet* DataSet)
{
    // The editor class, the id field and the counter are set before the base call, so they are in
    // place when the base receives the rows. The columns follow it, as they name fields of the
    // data set just handed over.
    SetEditDialogClass(DirectoryItemClassOf<TrpzReporterForm>());
    SetIDFieldName(QStringLiteral("person_id"));
    SetCounterId(QStringLiteral("RPZ_PERSON_ID"));
    TrpzFrameCustomList::SetDataSet(DataSet);
    // Fields left out of this list, such as person_id and person_type, are not shown, though the
    // code still relies on them.
    ShowOnlyColumns({{QStringLiteral("rep_party"), QStringLiteral("Сторона соглашения")},
                     {QStringLiteral("code"), QStringLiteral("Код")},
                     {QStringLiteral("short_name"), QStringLiteral("Краткое наименование")},
                     {QStringLiteral("rep_dfi_type"), QStringLiteral("Тип сделки")}});
}

// Needs the data set to be in place already, since it is used without a check.
void TrpzFramePersonList::FillOtherFields()
{
    TDataSet& rows = *ds()->DataSet();
    // The document is written even when the row already has one, unlike in the two clearing lists.
    FillDocId(*this, rows, DocID, false);
    // The editor has no control for person_type, so this is where a row gets its fixed value.
    rows.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("REPORTER"));
}

TrpzFrameClearOffMarketAgreeList::TrpzFrameClearOffMarketAgreeList(QWidget* parent) : TrpzFrameCustomList(parent)
{
    setObjectName(QStringLiteral("FrameClearOffMarketAgreeList"));
    SetLabelCaption(QStringLiteral("Идентификационные номера договоров"));
}

void TrpzFrameClearOffMarketAgreeList::SetDataSet(TDataSet* DataSet)
{
    SetEditDialogClass(DirectoryItemClassOf<TrpzClearOffMarketAgreeForm>());
    // The row's id is com_agree_id, with its own counter. It is separate from agree_id, the number
    // that the user types and that the editor's key includes.
    SetIDFieldName(QStringLiteral("com_agree_id"));
    SetCounterId(QStringLiteral("RPZ_COM_AGREE_ID"));
    TrpzFrameCustomList::SetDataSet(DataSet);
    ShowOnlyColumns({{QStringLiteral("agree_id"), QStringLiteral("Идентификационный номер договора")}});
}

void TrpzFrameClearOffMarketAgreeList::FillOtherFields()
{
    // Only an empty doc_id is filled, so a row that already belongs to a document keeps it.
    FillDocId(*this, *ds()->DataSet(), DocID, true);
}

TrpzFrameClearOffMarketInfoList::TrpzFrameClearOffMarketInfoList(QWidget* parent) : TrpzFrameCustomList(parent)
{
    setObjectName(QStringLiteral("FrameClearOffMarketInfoList"));
    SetLabelCaption(QStringLiteral("Сведения о внеклиринговых расчетах"));
}

void TrpzFrameClearOffMarketInfoList::SetDataSet(TDataSet* DataSet)
{
    // The same order as in the other lists: the settings first, then the rows, then the columns.
    // This list has its own counter, so its ids are numbered apart from those of the agreement
    // numbers.
    SetEditDialogClass(DirectoryItemClassOf<TrpzClearOffMarketInfoForm>());
    SetIDFieldName(QStringLiteral("ciom_id"));
    SetCounterId(QStringLiteral("RPZ_COM_INFO_ID"));
    TrpzFrameCustomList::SetDataSet(DataSet);
    ShowOnlyColumns({{QStringLiteral("recipient"), QStringLiteral("Получатель маржевых сумм")},
                     {QStringLiteral("payer"), QStringLiteral("Плательщик маржевых сумм")},
                     {QStringLiteral("baseAssetCode"), QStringLiteral("Код актива")},
                     {QStringLiteral("total_amount"), QStringLiteral("Общая маржевая сумма")},
                     {QStringLiteral("accum_amount"), QStringLiteral("Накопленная  маржевая сумма")},
                     {QStringLiteral("estimated_date"), QStringLiteral("Дата оценк")}});
}

void TrpzFrameClearOffMarketInfoList::FillOtherFields()
{
    // As with the agreement numbers, a document already in the row is kept. DocID is used when it
    // is not zero, and otherwise the index list is asked.
    FillDocId(*this, *ds()->DataSet(), DocID, true);
}
