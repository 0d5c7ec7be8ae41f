/*
 * Two item editors on one base form, for a transformation and for a region, with the free
 * functions that move a transformation's file between disk and row. Binding a row sets the mode: a
 * row being inserted first gets its key and is_system "N", and is_system then decides which
 * controls accept changes. Loading puts a chosen file into file_name and file_body, saving writes
 * it back out, and the file list is rebuilt from the row after a binding or a load.
 */
#include "directories/items/DirectoryItemTransform.h"

#include "core/data/BlobUtil.h"
#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "directories/editors/SimpleItemEdits.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/UpperCaseValidator.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QValidator>

// Shared by the open and the save dialog, so both offer the same choices; captions and masks
// alternate between the bars.
const QString sTransformFileFilter = QStringLiteral("XSL - файлы|*.xsl|Все файлы|*.*");
const QString sRegionKeyFields = QStringLiteral("region_code;country_code");

namespace {

const QString kCaption = QStringLiteral("Преобразование");
const QString kViewOnly = QStringLiteral(" [Только просмотр]");
const QString kTransformCounter = QStringLiteral("transform_id");


// Moves a browsing row to edit state and leaves one already in edit or insert as it is. The state
// is read again after Edit(), so False means the row still cannot be written.
bool PutInEdit(TDataSet& row)
{
    if (row.State() == dsBrowse)
        row.Edit();
    return row.State() == dsEdit || row.State() == dsInsert;
}

} // namespace

// The test is against exactly "N": an empty value or a lower-case "n" also makes the
// transformation view-only.
bool TransformIsViewOnly(const QString& isSystem) { return isSystem != QLatin1String("N"); }

QString TransformCaption(bool viewOnly) { return viewOnly ? kCaption + kViewOnly : kCaption; }

int NewTransformId(const QSqlDatabase& db)
{
    TCounterList* counters = GetCounterList();
    int id = counters->GetNextID(kTransformCounter);
    QSqlQuery q(db);
    // coalesce turns the null maximum of an empty table into 0; a query that yields no row gives 0
    // as well.
    q.exec(QStringLiteral("select coalesce(max(transform_id), 0) from transforms"));
    const int highest = q.next() ? q.value(0).toInt() : 0;
    // A counter behind the table (rows put there by the version steps) moves
    // past them in one reservation.
    if (id <= highest) {
        // With id 5 and highest 8, count is 4: a block of four starting at 6 ends at 9, the first
        // key past the table. If another workstation took numbers in between, the block starts
        // later and its last number is still above highest.
        const int count = highest - id + 1;
        id = counters->GetNextIDs(kTransformCounter, count) + count - 1;
    }
    return id;
}

void LoadTransformFile(TDataSet& row, const QString& fileName)
{
    // The fields below are written to a row in edit or insert state; a row being inserted keeps
    // its state.
    PutInEdit(row);
    // The folder is dropped, so /tmp/a.xsl is stored as a.xsl, the name btSaveClick later
    // proposes.
    row.FieldByName(QStringLiteral("file_name")).SetAsString(QFileInfo(fileName).fileName());
    ZipFileToBlob(row, fileName, QStringLiteral("file_body"));
}

bool SaveTransformFile(TDataSet& row, const QString& fileName)
{
    const TField& body = row.FieldByName(QStringLiteral("file_body"));
    // A null body and one of zero length both count as nothing stored, and the target file is not
    // touched then.
    if (body.IsNull() || body.AsBytes().isEmpty())
        return false;
    SaveBlobToFile(row, fileName, QStringLiteral("file_body"));
    return true;
}

TfrmDirectoryItemTransform::TfrmDirectoryItemTransform(QWidget* parent, QSqlDatabase db)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db))
{
    setObjectName(QStringLiteral("frmDirectoryItemTransform"));
    setWindowTitle(kCaption);
    auto* grid = new QGridLayout;
    edDocType = new TDBCodeEdit(pnBody);
    edDocType->setObjectName(QStringLiteral("edDocType"));
    // Only the field name is given here; there is no data source yet.
    edDocType->SetDataSource(nullptr, QStringLiteral("doc_type"));
    edDocType->CaptionDialog = QStringLiteral("Тип документа");
    // The list offers only the document types marked filtered=1.
    edDocType->SetSQLText(QStringLiteral("select * \r\nfrom doc_types \r\nwhere filtered=1"));
    edDocType->Columns.Clear();
    AddCodeEditColumn(*edDocType, QStringLiteral("doc_type"), QStringLiteral("Тип"), -25);
    AddCodeEditColumn(*edDocType, QStringLiteral("description"), QStringLiteral("Наименование"), -75);
    edDescription = MakeItemEdit(pnBody, "edDescription", QStringLiteral("description"), 120);
    lvFile = new QListWidget(pnBody);
    lvFile->setObjectName(QStringLiteral("lvFile"));
    // Room for three lines of text is enough, as RefreshFileList adds one entry at most.
    lvFile->setMaximumHeight(lvFile->fontMetrics().height() * 3);
    btLoad = new QPushButton(QStringLiteral("Загрузить"), pnBody);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    btSave = new QPushButton(QStringLiteral("Выгрузить"), pnBody);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setToolTip(QStringLiteral("Открыть сохраненный в файле отчет"));
    auto* output = new QGroupBox(QStringLiteral(" Выходной файл "), pnBody);
    auto* outputLayout = new QGridLayout(output);
    edExt = MakeItemEdit(output, "edExt", QStringLiteral("ext"), 0);
    cbDos = new QCheckBox(QStringLiteral("Преобразовать в кодировку DOS"), output);
    cbDos->setObjectName(QStringLiteral("cbDos"));
    outputLayout->addWidget(new QLabel(QStringLiteral("Расширение \r\nпо умолчанию"), output), 0, 0);
    outputLayout->addWidget(edExt, 0, 1);
    outputLayout->addWidget(cbDos, 1, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Преобразование применимо \r\nдля документов типа"), pnBody), 0, 0);
    grid->addWidget(edDocType, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Наименование преобразования"), pnBody), 1, 0);
    grid->addWidget(edDescription, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Файл преобразования"), pnBody), 2, 0);
    grid->addWidget(lvFile, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btLoad);
    buttons->addWidget(btSave);
    grid->addLayout(buttons, 2, 2);
    grid->addWidget(output, 3, 0, 1, 3);
    Body()->addLayout(grid);

    connect(btLoad, &QPushButton::clicked, this, [this] { btLoadClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    // cbDos is a plain check box without a field, so its state is written to the row by hand as
    // "Y" or "N". Comparing first keeps a row that already holds the value from being put in edit
    // state for nothing, and a row without the field dos is passed over.
    connect(cbDos, &QCheckBox::toggled, this, [this](bool on) {
        TDataSet* row = DataSource()->DataSet();
        if (!row || FViewOnly)
            return;
        const QString value = on ? QStringLiteral("Y") : QStringLiteral("N");
        TField* dos = row->FindField(QStringLiteral("dos"));
        if (dos && dos->AsString() != value && PutInEdit(*row))
            dos->SetAsString(value);
    });
    FKeyFields = QStringLiteral("transform_id");
    Prepare();
}

TfrmDirectoryItemTransform::~TfrmDirectoryItemTransform() = default;

void TfrmDirectoryItemTransform::SetDataSet(TDataSet* DataSet)
{
    // Done before the base binds the row, so the binding already finds the key, and the is_system
    // test below reads "N" and leaves the new row editable. Each call with a row in insert state
    // takes a new key from the counter.
    if (DataSet && DataSet->State() == dsInsert) {
        DataSet->FieldByName(QStringLiteral("transform_id")).SetAsInteger(NewTransformId(FDb));
        DataSet->FieldByName(QStringLiteral("is_system")).SetAsString(QStringLiteral("N"));
    }
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Without a data set the editor is not view-only and its controls are enabled; the click
    // handlers therefore test for a row themselves.
    FViewOnly = DataSet && TransformIsViewOnly(DataSet->FieldByName(QStringLiteral("is_system")).AsString());
    setWindowTitle(TransformCaption(FViewOnly));
    // btSave is left alone on purpose of the mode: the file of a view-only transformation can
    // still be written to disk.
    btLoad->setEnabled(!FViewOnly);
    edDocType->SetReadOnly(FViewOnly);
    edDescription->SetReadOnly(FViewOnly);
    edExt->SetReadOnly(FViewOnly);
    cbDos->setEnabled(!FViewOnly);
    ShowDos();
    RefreshFileList();
}

void TfrmDirectoryItemTransform::ShowDos()
{
    TDataSet* row = DataSource()->DataSet();
    const TField* dos = row ? row->FindField(QStringLiteral("dos")) : nullptr;
    // setChecked would emit toggled, whose handler writes to the row; blocking the signal keeps
    // merely showing a row from changing it. A null field, a missing one or any value but "Y"
    // shows as unchecked.
    const QSignalBlocker quiet(cbDos);
    cbDos->setChecked(dos && dos->AsString() == QLatin1String("Y"));
}

void TfrmDirectoryItemTransform::RefreshFileList()
{
    // Cleared before the row is tested, so losing the row also empties the list.
    lvFile->clear();
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    const TField& body = row->FieldByName(QStringLiteral("file_body"));
    // The name appears only with stored contents; a file_name without a body adds no entry.
    if (!body.IsNull() && !body.AsBytes().isEmpty())
        lvFile->addItem(row->FieldByName(QStringLiteral("file_name")).AsString());
}

void TfrmDirectoryItemTransform::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (DataSet)
        AddRequiredCheck(QStringLiteral("doc_type"), QStringLiteral("Тип документа"));
}

void TfrmDirectoryItemTransform::btLoadClick()
{
    TDataSet* row = DataSource()->DataSet();
    // The view-only test is repeated although the button is disabled, because this method is
    // public and can be called directly.
    if (!row || FViewOnly)
        return;
    const QStringList files = FileDialogs().OpenFiles(sTransformFileFilter, QString(), false);
    if (files.isEmpty())
        return;
    // Only the first chosen name is used. An empty choice has returned above, before the row was
    // put in edit state.
    LoadTransformFile(*row, files.first());
    RefreshFileList();
}

void TfrmDirectoryItemTransform::btSaveClick()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    // Tested before the dialog opens, so the user is not asked for a target when there is nothing
    // to write. SaveTransformFile tests again for its other callers.
    const TField& body = row->FieldByName(QStringLiteral("file_body"));
    if (body.IsNull() || body.AsBytes().isEmpty())
        return;
    int filterIndex = 1;
    const QString target = FileDialogs().SaveFile(row->FieldByName(QStringLiteral("file_name")).AsString(),
                                                  sTransformFileFilter, QStringLiteral("xsl"), QString(), filterIndex);
    if (!target.isEmpty())
        SaveTransformFile(*row, target);
}

TfrmDirectoryItemRegion::TfrmDirectoryItemRegion(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemRegion"));
    setWindowTitle(QStringLiteral("Регион"));
    auto* grid = new QGridLayout;
    edRegionCode = MakeItemEdit(pnBody, "edRegionCode", QStringLiteral("region_code"), 0, true);
    edCountryCode = MakeItemEdit(pnBody, "edCountryCode", QStringLiteral("country_code"), 0, true);
    edName = MakeItemEdit(pnBody, "edName", QStringLiteral("name"), 120);
    grid->addWidget(new QLabel(QStringLiteral("Код региона"), pnBody), 0, 0);
    grid->addWidget(edRegionCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Код страны"), pnBody), 1, 0);
    grid->addWidget(edCountryCode, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Наименование"), pnBody), 2, 0);
    grid->addWidget(edName, 2, 1);
    Body()->addLayout(grid);
    // The key is made of two fields parted by a semicolon. Both have an edit on this form, unlike
    // transform_id, which the user does not type.
    FKeyFields = sRegionKeyFields;
    Prepare();
}

TfrmDirectoryItemRegion::~TfrmDirectoryItemRegion() = default;
