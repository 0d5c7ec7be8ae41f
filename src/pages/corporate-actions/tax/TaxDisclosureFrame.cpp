/*
 * Sets up an editable list of tax disclosure rows. The constructor fixes the caption and columns,
 * SetDataSet ties the list to its data, row editor and key field, and FillOtherFields gives a row
 * its default beneficiary kind. Both overrides run the base version first and then add to it.
 */
#include "pages/corporate-actions/tax/TaxDisclosureFrame.h"

#include "core/data/DataSet.h"
#include "editing/controls/DataSource.h"
#include "pages/corporate-actions/tax/TaxDisclosureForm.h"

TTaxDisclosureFrame::TTaxDisclosureFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("TaxDisclosureFrame"));
    SetLabelCaption(QStringLiteral("Сведения по налогообложению"));
    // The editor's captions, broken where a narrow column needs it.
    AddColumn(QStringLiteral("ident"), QStringLiteral("Номер\nзаписи"), ftInteger, 7);
    AddColumn(QStringLiteral("individual"), QStringLiteral("Признак юридического/\nфизического лица"), ftString, 18);
    AddColumn(QStringLiteral("tax_jurisdiction"), QStringLiteral("Юрисдикция"), ftString, 9);
    AddColumn(QStringLiteral("unit"), QStringLiteral("Количество ценных\nбумаг (в штуках)"), ftInteger, 14);
    AddColumn(QStringLiteral("rate"), QStringLiteral("Заявленная\nналоговая ставка"), ftInteger, 12);
    AddColumn(QStringLiteral("owner"), QStringLiteral("Фактический\nполучатель дохода"), ftString, 16);
    AddColumn(QStringLiteral("article"), QStringLiteral("Номер\nстатьи"), ftString, 8);
    AddColumn(QStringLiteral("topic"), QStringLiteral("Пункт\nстатьи"), ftString, 8);
    AddColumn(QStringLiteral("subtopic"), QStringLiteral("Подпункт/\nабзац"), ftString, 8);
}

TTaxDisclosureFrame::~TTaxDisclosureFrame() = default;

void TTaxDisclosureFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TTaxDisclosureForm>());
    SetIDFieldName(QStringLiteral("tax_order_detail_id"));
}

void TTaxDisclosureFrame::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    // With no data source, or one without a data set, there is no row to fill and the step is
    // skipped. The value written is the code, not its name; BeneficiaryKindText maps the same code
    // to display text for the registered disclosures.
    if (TDataSet* rows = ds() ? ds()->DataSet() : nullptr)
        rows->FieldByName(QStringLiteral("individual")).SetAsString(QStringLiteral("214"));
}
