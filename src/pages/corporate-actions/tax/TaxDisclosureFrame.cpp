#include "pages/corporate-actions/tax/TaxDisclosureFrame.h"

#include "core/data/DataSet.h"
#include "editing/controls/DataSource.h"
#include "pages/corporate-actions/tax/TaxDisclosureForm.h"

TTaxDisclosureFrame::TTaxDisclosureFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("TaxDisclosureFrame"));
    SetLabelCaption(QStringLiteral("Сведения по налогообложению"));
    AddColumn(QStringLiteral("ident"), QStringLiteral("Номер записи"), ftInteger, 8);
    AddColumn(QStringLiteral("individual"), QStringLiteral("Признак юридического/физического лица"), ftString, 14);
    AddColumn(QStringLiteral("tax_jurisdiction"), QStringLiteral("Юрисдикция"), ftString, 8);
    AddColumn(QStringLiteral("unit"), QStringLiteral("Количество ценных бумаг (в штуках)"), ftInteger, 14);
    AddColumn(QStringLiteral("rate"), QStringLiteral("Заявленная налоговая ставка"), ftInteger, 10);
    AddColumn(QStringLiteral("owner"), QStringLiteral("Фактический получатель дохода"), ftString, 22);
    AddColumn(QStringLiteral("article"), QStringLiteral("Номер статьи"), ftString, 8);
    AddColumn(QStringLiteral("topic"), QStringLiteral("Пункт статьи"), ftString, 8);
    AddColumn(QStringLiteral("subtopic"), QStringLiteral("Подпункт/абзац"), ftString, 8);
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
    if (TDataSet* rows = ds() ? ds()->DataSet() : nullptr)
        rows->FieldByName(QStringLiteral("individual")).SetAsString(QStringLiteral("214"));
}
