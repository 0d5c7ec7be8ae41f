/*
 * Shows what fields a dataset has. The constructor copies each field's description as a row into a
 * client dataset of the window's own and puts a grid over it. The rows are a snapshot: later
 * changes to the examined dataset do not reach them. The grid must let go of the rows before they
 * are deleted, which the destructor sees to.
 */
#include "editing/controls/DataSetStruct.h"

#include "core/data/KVBClientDataSet.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/FilteredGrid.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Bytes a value of a field takes when the size is not a text's length.
int DataSizeOf(const TField& field)
{
    // Only the text types use the field's declared size; the others have a fixed one, so an
    // ftInteger field gives 4 whatever its Size says. A type not named here gives 0.
    switch (field.DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
        return field.Size();
    case ftSmallint: case ftWord: case ftBoolean:
        return 2;
    case ftInteger: case ftAutoInc: case ftDate: case ftTime:
        return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint:
        return 8;
    case ftBCD:
        return 34;
    case ftGuid:
        return 38;
    default:
        return 0;
    }
}

} // namespace

QString GetFieldTypeCaption(const TField& field)
{
    return FieldTypeCaption(field.DataType());
}

// The header only declares this type, so users of the window need not include the client dataset.
struct TfrmDataSetStruct::TRows
{
    TKVBClientDataSet cds;
};

// The dataset is used only during construction and no reference to it is kept. If it was closed,
// it stays open afterwards.
TfrmDataSetStruct::TfrmDataSetStruct(TDataSet& dataSet, QWidget* parent)
    : QDialog(parent)
    , m_rows(new TRows)
    , m_grid(new TFiltereddxDBGrid)
{
    setWindowTitle(QStringLiteral("Структура полей"));
    TKVBClientDataSet& cds = m_rows->cds;
    cds.SetName(QStringLiteral("CDS"));
    const auto def = [](const char* name, TFieldType type, int size) {
        TFieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        return d;
    };
    // Only the text columns need a length; the integer and boolean ones pass 0.
    cds.FieldDefs() = {def("Name", ftString, 60), def("DataType", ftString, 60), def("DataSize", ftInteger, 0),
                       def("Required", ftBoolean, 0)};
    // The columns exist as fields only from here on, so the rows and the display labels have to
    // come after it.
    cds.CreateDataSet();
    if (!dataSet.Active())
        dataSet.Open();
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        // Append and Post enclose one row per field, in the dataset's own field order.
        cds.Append();
        cds.FieldByName(QStringLiteral("Name")).SetAsString(field.FieldName());
        cds.FieldByName(QStringLiteral("DataType")).SetAsString(GetFieldTypeCaption(field));
        cds.FieldByName(QStringLiteral("DataSize")).SetAsInteger(DataSizeOf(field));
        // The dataset layer keeps no required mark: no field is listed as required.
        cds.FieldByName(QStringLiteral("Required")).SetAsBoolean(false);
        cds.Post();
    }
    // The last row appended is the current one; this makes the window start at the first field.
    cds.First();
    // Only the captions are Russian; the field names stay as they were defined, since the code
    // finds the columns by them.
    cds.FieldByName(QStringLiteral("Name")).SetDisplayLabel(QStringLiteral("Название"));
    cds.FieldByName(QStringLiteral("DataType")).SetDisplayLabel(QStringLiteral("Тип данных"));
    cds.FieldByName(QStringLiteral("DataSize")).SetDisplayLabel(QStringLiteral("Размер"));
    TField& required = cds.FieldByName(QStringLiteral("Required"));
    required.SetDisplayLabel(QStringLiteral("Обязательное"));
    // Changes only the text shown: the stored value stays a boolean, false reads "Нет" and NULL
    // shows as empty.
    required.OnGetText = [](const TField& field, bool) {
        return field.IsNull() ? QString() : field.AsBoolean() ? QStringLiteral("Да") : QStringLiteral("Нет");
    };

    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->SetDataSet(&cds);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid takes the window's colour as its background, in keeping with cells that cannot be
    // edited.
    QPalette grey = m_grid->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_grid->setPalette(grey);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->resizeColumnsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // Both buttons merely close the window; there is no input to keep or drop.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(480, 360);
}

TfrmDataSetStruct::~TfrmDataSetStruct()
{
    // The grid is a child widget, deleted by the base class only after this body has run. Without
    // this step it would still point at rows that are already gone.
    m_grid->SetDataSet(nullptr);
    delete m_rows;
}

TDataSet& TfrmDataSetStruct::Rows() const
{
    // The reference is good only as long as the window exists.
    return m_rows->cds;
}

void ShowDataSetStruct(TDataSet& dataSet)
{
    TfrmDataSetStruct window(dataSet);
    ExecDialog(window);
}
