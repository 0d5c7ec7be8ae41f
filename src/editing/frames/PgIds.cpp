/*
 * Sets up a generic list frame for rows keyed by pg_id_id and stamps each new row with the block
 * code the frame holds, so that code has to be set before a row is added.
 */
#include "editing/frames/PgIds.h"

#include "core/data/DataSet.h"
#include "directories/items/ContragentItems.h"
#include "editing/controls/DataSource.h"

TfrmPgIds::TfrmPgIds(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmPgIds"));
    SetLabelCaption(QStringLiteral("Идентификаторы стороны"));
    static const struct
    {
        const char* field;
        const char* caption;
    } columns[] = {{"code", "Идентификатор"},
                   {"code_type", "Тип идентификатора"},
                   {"organization", "Организация, ведущая справочник"},
                   {"scheme_name", "Наименование схемы кодировки"}};
    for (const auto& c : columns)
        AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), ftString, 25);
}

TfrmPgIds::~TfrmPgIds() = default;

void TfrmPgIds::SetDataSet(TDataSet* DataSet)
{
    // The editor class and the key name go in before the base binding, so both are known while it
    // runs.
    SetEditDialogClass(DirectoryItemClassOf<TfrmDirectoryItemContragentId>());
    SetIDFieldName(QStringLiteral("pg_id_id"));
    TfrmCustomList::SetDataSet(DataSet);
}

void TfrmPgIds::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    // With no data source or no dataset bound, the block code is not written.
    if (TDataSet* rows = ds() ? ds()->DataSet() : nullptr)
        rows->FieldByName(QStringLiteral("block_type_code")).SetAsString(FIdBTCode);
}

bool TfrmPgIds::AddQuery()
{
    if (FIdBTCode.isEmpty())
        return false;
    return TfrmCustomList::AddQuery();
}
