/*
 * Shows a stored registrar report in three grids and lets the user export the owners or save the
 * archive. InitializeForm unpacks the document's archive into a temporary folder, opens its tables
 * through TReestrReport and has Arrange bind them to the grids; from then on PlaceBands keeps the
 * group captions over the owners' columns as these are resized or scrolled. The grids point at
 * tables owned by m_report, so they must be unbound before it is released, and the folder may go
 * only after that. SaveArchive copies from the same folder, which therefore lives as long as the
 * form.
 */
#include "pages/corporate-actions/reports/ReestrReportForm.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/reports/ReestrReport.h"
#include "pages/corporate-actions/reports/ReportGridExport.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using TCaptions = std::vector<std::pair<const char*, const char*>>;

// Shows the fields named, in that order and under their captions; hides the rest.
void ShowColumns(TFiltereddxDBGrid& grid, TDataSet& table, const TCaptions& captions)
{
    for (int i = 0; i < table.FieldCount(); ++i)
        table.Fields(i).SetVisible(false);
    // A field the table lacks is passed over here and in the loop below, so a report without some
    // of the columns still opens.
    for (const auto& [name, caption] : captions)
        if (TField* field = table.FindField(QString::fromLatin1(name))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(caption));
        }
    grid.SetDataSet(&table);
    const TDataSetModel& model = *grid.DataSetModel();
    QHeaderView* header = grid.horizontalHeader();
    int position = 0;
    // moveSection takes visual positions while the model gives a logical column, hence
    // visualIndex. For wanted a, b and table order b, x, a, moving a from 2 to 0 gives a, b, x,
    // and b is then already at 1. The position grows only for columns found, so a missing one
    // leaves no gap.
    for (const auto& [name, caption] : captions) {
        const int column = model.ColumnOfField(QString::fromLatin1(name));
        if (column >= 0)
            header->moveSection(header->visualIndex(column), position++);
    }
    grid.resizeColumnsToContents();
}

TFiltereddxDBGrid* NewGrid(QWidget* parent, const char* name)
{
    auto* grid = new TFiltereddxDBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    return grid;
}

// Adding the widgets to the layout makes the box their parent. The line may be null for a section
// without an issuer; the body takes all the spare height.
QGroupBox* Section(const QString& caption, QWidget* parent, QLabel* line, QWidget* body)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    if (line)
        layout->addWidget(line);
    layout->addWidget(body, 1);
    return box;
}

} // namespace

TReestrReportForm::TReestrReportForm(int docId, QWidget* parent) : TfrmBaseDialog(parent), FDocId(docId)
{
    setObjectName(QStringLiteral("ReestrReportForm"));
    setWindowTitle(QStringLiteral(" Отчет регистратора с информацией о начисленных ценных бумагах"));
    resize(1000, 720);
    btCancel->hide();

    tbMain = new QToolBar(pnBody);
    acExportOwners = tbMain->addAction(QStringLiteral("Выгрузить сведения о владельцах ЦБ"));
    acSaveArchive = tbMain->addAction(QStringLiteral("Выгрузить архив с dbf - файлами"));
    connect(acExportOwners, &QAction::triggered, this, [this] { ExportOwners(); });
    connect(acSaveArchive, &QAction::triggered, this, [this] { SaveArchive(); });

    lbIssuer = new QLabel(pnBody);
    lbBaseIssuer = new QLabel(pnBody);
    grdSecurities = NewGrid(pnBody, "grdSecurities");
    grdOwners = NewGrid(pnBody, "grdOwners");
    grdBaseIssues = NewGrid(pnBody, "grdBaseIssues");
    auto* owners = new QWidget(pnBody);
    auto* ownersLayout = new QVBoxLayout(owners);
    // With no margins or spacing the band panel and the grid share their left edge, which
    // PlaceBands relies on when it turns column positions into label positions.
    ownersLayout->setContentsMargins(0, 0, 0, 0);
    ownersLayout->setSpacing(0);
    pnOwnerBands = new QWidget(owners);
    pnOwnerBands->setObjectName(QStringLiteral("pnOwnerBands"));
    for (const QString& caption : {QStringLiteral("Сведения о владельцах"), QStringLiteral("Базовые бумаги"),
                                   QStringLiteral("Начисленные бумаги")}) {
        auto* band = new QLabel(caption, pnOwnerBands);
        band->setAlignment(Qt::AlignCenter);
        band->setFrameShape(QFrame::StyledPanel);
        // PlaceBands puts shortened text into the label, so the full caption is kept apart to
        // measure and shorten afresh each time.
        band->setProperty("caption", caption);
        band->hide();
        OwnerBands << band;
    }
    // The labels are placed by hand, not by a layout, so the panel gets no height from them and
    // needs a fixed one.
    pnOwnerBands->setFixedHeight(OwnerBands.first()->sizeHint().height() + 2);
    grdOwners->setParent(owners);
    ownersLayout->addWidget(pnOwnerBands);
    ownersLayout->addWidget(grdOwners);
    // Covers the panel's own resizing, which eventFilter passes to PlaceBands; the connections
    // below cover the columns and scrolling.
    pnOwnerBands->installEventFilter(this);
    connect(grdOwners->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceBands(); });
    connect(grdOwners->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { PlaceBands(); });
    connect(grdOwners->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceBands(); });

    edRegNo = new QLineEdit(pnBody);
    edRegDate = new QLineEdit(pnBody);
    for (QLineEdit* edit : {edRegNo, edRegDate})
        edit->setReadOnly(true);

    auto* order = new QGroupBox(QStringLiteral("Реквизиты поручения на зачисление ЦБ"), pnBody);
    auto* orderLayout = new QFormLayout(order);
    orderLayout->addRow(QStringLiteral("Рег. номер"), edRegNo);
    orderLayout->addRow(QStringLiteral("Дата регистрации"), edRegDate);

    Body()->addWidget(tbMain);
    Body()->addWidget(Section(QStringLiteral("Сведения о начисленных выпусках ЦБ"), pnBody, lbIssuer, grdSecurities), 1);
    Body()->addWidget(Section(QStringLiteral("Сведения о владельцах ЦБ"), pnBody, nullptr, owners), 2);
    Body()->addWidget(Section(QStringLiteral("Сведения о базовых выпусках ЦБ"), pnBody, lbBaseIssuer, grdBaseIssues), 1);
    Body()->addWidget(order);
    // Comes last, when every widget and connection exists.
    Prepare();
}

TReestrReportForm::~TReestrReportForm()
{
    // The grid's last resizes have no bands to place.
    grdOwners->horizontalHeader()->disconnect(this);
    grdOwners->horizontalScrollBar()->disconnect(this);
    pnOwnerBands->removeEventFilter(this);
    // From here PlaceBands would find no fields for any band.
    m_bandFields.clear();
    // The grids are child widgets, destroyed by the base class after this class's members are
    // gone, so they must let go of the tables now.
    for (TFiltereddxDBGrid* grid : {grdSecurities, grdOwners, grdBaseIssues})
        grid->SetDataSet(nullptr);
    // The tables are released before their folder is removed, since Windows does not delete files
    // that are held open.
    m_report.reset();
    // An empty path means the current directory to QDir, so the check keeps removeRecursively from
    // running there.
    if (!FTmpDir.isEmpty())
        QDir(FTmpDir).removeRecursively();
}

void TReestrReportForm::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    // The TempDir parameter is preferred; without a parameter store or a value the system's
    // temporary folder serves.
    QString temp = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("TempDir")) : QString();
    if (temp.isEmpty())
        temp = QDir::tempPath();
    // A free name gives each open view a folder of its own, so one closing does not delete
    // another's tables.
    FTmpDir = FreeFolderName(temp, QStringLiteral("Unzip"));
    if (!QDir().mkpath(FTmpDir))
        throw Exception(QStringLiteral("Не удалось создать папку %1").arg(FTmpDir));
    // The archive lies beside the files unpacked from it and is kept after unpacking because
    // SaveArchive copies it.
    FArhFileName = QDir(FTmpDir).filePath(QStringLiteral("resrep.zip"));
    try {
        SaveDocFile(FDocId, QStringLiteral("DOC_BINARY"), FArhFileName, QString(), true, false);
        if (UnzipToFolder(FArhFileName, FTmpDir) != 0)
            throw Exception(QStringLiteral("Не удалось распаковать архив отчета %1").arg(FArhFileName));
        m_report = std::make_unique<TReestrReport>(FTmpDir);
        m_report->Open();
        Arrange();
    } catch (...) {
        // The view is not shown: nothing of the report stays behind.
        for (TFiltereddxDBGrid* grid : {grdSecurities, grdOwners, grdBaseIssues})
            grid->SetDataSet(nullptr);
        m_report.reset();
        QDir(FTmpDir).removeRecursively();
        // The destructor skips an empty name, so it does not try to remove the folder a second
        // time.
        FTmpDir.clear();
        throw;
    }
}

void TReestrReportForm::Arrange()
{
    TReestrReport& report = *m_report;
    lbIssuer->setText(report.IssuerLine());
    lbBaseIssuer->setText(report.BaseIssuerLine());
    edRegNo->setText(report.RegNo());
    edRegDate->setText(report.RegDate());
    ShowColumns(*grdSecurities, report.Securities(),
                {{"cod_stock", "Код ЦБ"},
                 {"stock_kind", "Вид ЦБ"},
                 {"stock_cate", "Категория ЦБ"},
                 {"security_c", "Код ЦБ КВБ"},
                 {"reg_num", "Регистрационный номер ЦБ"}});

    // The owners' own columns, the base holdings, then a quantity per accrued security.
    std::vector<QByteArray> names;
    // TCaptions holds bare pointers, so these two vectors own the texts and must outlive the
    // ShowColumns call for the owners. The names repeat the fld<n> fields that BuildOwnersTable
    // writes, counted from zero.
    for (int n = 0; n < report.SecurityCodes().size(); ++n)
        names.push_back(QStringLiteral("fld%1").arg(n).toLatin1());
    std::vector<QByteArray> captions;
    for (const QString& caption : report.SecurityCaptions())
        captions.push_back(caption.toUtf8());
    TCaptions owners = {{"client_id", "Код клиента"},     {"name", "Наименование клиента"},
                        {"depo_acc_c", "Счет депо"},      {"adr_reg", "Адрес регистрации"},
                        {"aoi", "Количество АО"},         {"api", "Количество АП"}};
    // Both vectors have the same length because TReestrReport::Open appends a code and a caption
    // for each security.
    for (size_t i = 0; i < names.size(); ++i)
        owners.emplace_back(names[i].constData(), captions[i].constData());
    ShowColumns(*grdOwners, report.Owners(), owners);
    // The lists match OwnerBands by index, in the order the constructor creates the labels. The
    // third starts empty and takes one field per accrued security.
    m_bandFields = {{QStringLiteral("client_id"), QStringLiteral("name"), QStringLiteral("depo_acc_c"),
                     QStringLiteral("adr_reg")},
                    {QStringLiteral("aoi"), QStringLiteral("api")},
                    {}};
    for (const QByteArray& name : names)
        m_bandFields[2] << QString::fromLatin1(name);
    // The column changes made by ShowColumns came before the band fields were known, so the bands
    // are placed once more here.
    PlaceBands();

    // Changes only the text shown; the field's value stays as stored. The handler captures
    // nothing, so it holds no reference to the form.
    if (TField* withdrawn = report.BaseIssues().FindField(QStringLiteral("withdrow_s")))
        withdrawn->OnGetText = [](const TField& field, bool) { return WithdrawnText(field.Value().toString()); };
    ShowColumns(*grdBaseIssues, report.BaseIssues(),
                {{"base_sec_c", "Код ЦБ КВБ"},
                 {"base_sec_n", "Краткое наименование"},
                 {"base_reg_n", "Регистрационный номер ЦБ"},
                 {"withdrow_s", "ЦБ списаны"}});
}

bool TReestrReportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnOwnerBands && event->type() == QEvent::Resize)
        PlaceBands();
    // The event is passed on, so the panel still handles its own resizing.
    return TfrmBaseDialog::eventFilter(watched, event);
}

void TReestrReportForm::PlaceBands()
{
    // Before a table is bound there may be no model; no column is then looked up and every band is
    // hidden.
    const TDataSetModel* model = grdOwners->DataSetModel();
    QHeaderView* header = grdOwners->horizontalHeader();
    for (int band = 0; band < OwnerBands.size(); ++band) {
        QLabel* label = OwnerBands.at(band);
        int left = -1, right = -1, lastColumn = -1;
        if (model && band < int(m_bandFields.size()))
            for (const QString& field : m_bandFields[size_t(band)]) {
                const int column = model->ColumnOfField(field);
                // Hidden and zero-width columns take no part in the span, so a band covers only
                // columns that have a width on screen.
                if (column < 0 || header->isSectionHidden(column) || header->sectionSize(column) == 0)
                    continue;
                // The header counts from the grid's viewport, which begins inside the frame;
                // adding the frame width gives the position in the panel. The hidden vertical
                // header takes no room.
                const int x = header->sectionViewportPosition(column) + grdOwners->frameWidth();
                left = left < 0 ? x : std::min(left, x);
                if (x + header->sectionSize(column) > right) {
                    right = x + header->sectionSize(column);
                    lastColumn = column;
                }
            }
        if (left < 0) {
            label->hide();
            continue;
        }
        const QString caption = label->property("caption").toString();
        // A band is never narrower than its caption: its last column takes the rest.
        const int needed = label->fontMetrics().horizontalAdvance(caption) + 2 * label->frameWidth() + 8;
        // For a caption needing 180 pixels over columns spanning 120, a last column of 70 becomes
        // 130. That resize calls PlaceBands again through sectionResized, and as the span is now
        // 180 nothing is lacking and the nested call goes on to the next band. The outer call
        // returns because its positions are out of date.
        if (const int lacking = needed - (right - left); lacking > 0) {
            header->resizeSection(lastColumn, header->sectionSize(lastColumn) + lacking);
            return; // placed again as the section resizes
        }
        // Only the part over the grid's visible columns shows; a part too
        // narrow for the caption shows it shortened.
        const QRect shown = QRect(left, 0, right - left, pnOwnerBands->height()).intersected(pnOwnerBands->rect());
        // A band wholly outside the panel has an empty intersection of width 0 and is hidden here
        // as well.
        if (shown.width() <= 2 * label->frameWidth()) {
            label->hide();
            continue;
        }
        label->setGeometry(shown);
        // Leaves room for both frame edges and 4 spare pixels: a part 100 wide with a frame of 1
        // gives the text 94.
        label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight,
                                                       shown.width() - 2 * label->frameWidth() - 4));
        label->show();
    }
}

void TReestrReportForm::ExportOwners()
{
    // The issuer line begins with its own spaces and dash, so the two texts join into one heading
    // without a separator; with no issuer the title stands alone.
    ExportReportGridToExcel(*grdOwners, windowTitle() + lbIssuer->text());
}

void TReestrReportForm::SaveArchive()
{
    int filterIndex = 1;
    const QString file = FileDialogs().SaveFile(QString(), QStringLiteral("Архив (*.zip)|*.zip|Все файлы (*.*)|*.*"),
                                                QStringLiteral("zip"), QString(), filterIndex);
    // An empty name means the choice was cancelled, so nothing is written.
    if (file.isEmpty())
        return;
    // QFile::copy does not overwrite, so an existing file must go first. The removal's result
    // needs no check: if the file is still there, the copy fails and raises.
    QFile::remove(file);
    if (!QFile::copy(FArhFileName, file))
        throw Exception(QStringLiteral("Не удалось записать файл %1").arg(file));
}

void TReestrReportForm::ShowReestrReport(int docId)
{
    // The form lives on the stack, so its destructor removes the temporary folder once the dialog
    // returns, also when an exception passes through.
    TReestrReportForm form(docId);
    ExecDialog(form);
}
