/*
 * Shows the delivery confirmations of a period in a filtered grid and opens one of them in a
 * read-only window. The list window takes its rows from TConfirmList and keeps the grid's
 * selection and the query's current row in step in both directions. The message window copies the
 * fields of that current row and reads the message's packages and files with queries of its own.
 * Refreshing by button, opening a message and saving the position on closing run through Guarded,
 * which reports an exception instead of letting it into Qt's event handling.
 */
#include "exchange/windows/ConfirmViewForm.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "coreui/DialogRunner.h"
#include "coreui/ZeltStartup.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "exchange/windows/ConfirmList.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString ListText(const TDataSet& list, const char* name)
{
    // A field missing from the list, a closed list and an empty one all give an empty text, so the
    // message window can be built without checking first.
    const TField* field = list.FindField(QString::fromLatin1(name));
    return field && list.Active() && !list.IsEmpty() ? field->AsString() : QString();
}

QString RowText(TKVBQuery& query, const char* name)
{
    return query.FieldByName(QString::fromLatin1(name)).AsString();
}

// A query of the confirmations with its one parameter.
void OpenWithKey(TKVBQuery& query, const QString& sql, int key)
{
    // The statement goes in first because :p0 is then looked up among its parameters.
    query.SetSQLText(sql);
    TParam& param = query.ParamByName(QStringLiteral("p0"));
    param.DataType = ftInteger;
    param.Value = key;
    query.Open();
}

QWidget* PackageFrame(const TConfirmPackage& package, QWidget* parent)
{
    // Everything below is a child of the frame, directly or through its layout, so deleting the
    // frame frees it all.
    auto* frame = new QWidget(parent);
    auto* results = new QFormLayout;
    for (const auto& [caption, value] : {std::pair{"Проверка типа документа:", package.docTypeCheck},
                                         std::pair{"Расшифровка:", package.decryption},
                                         std::pair{"Распаковка:", package.unpacking}}) {
        auto* edit = new QLineEdit(value, frame);
        edit->setReadOnly(true);
        results->addRow(QString::fromUtf8(caption), edit);
    }
    // The row count is fixed here from the number of files, because setItem fills only cells that
    // exist.
    auto* files = new QTableWidget(int(package.files.size()), 2, frame);
    files->setObjectName(QStringLiteral("grdFiles"));
    files->setHorizontalHeaderLabels({QStringLiteral("Наименование файла"), QStringLiteral("Результат обработки")});
    files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    files->verticalHeader()->hide();
    files->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < int(package.files.size()); ++row) {
        // The table takes ownership of the items.
        files->setItem(row, 0, new QTableWidgetItem(package.files[size_t(row)].first));
        files->setItem(row, 1, new QTableWidgetItem(package.files[size_t(row)].second));
    }
    // Done after the rows are filled, as the width is taken from their contents; the second column
    // stretches over what remains.
    files->resizeColumnToContents(0);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(results);
    layout->addWidget(files, 1);
    return frame;
}

} // namespace

std::vector<TConfirmPackage> ReadConfirmPackages(int messageId)
{
    std::vector<TConfirmPackage> packages;
    // One statement lists the package ids, then each package takes two more, one for its own row
    // and one for its files: three packages make seven statements. The ids query stays open during
    // the loop, which is why the others are separate objects.
    TKVBQuery ids(ThreadDU().prior());
    OpenWithKey(ids, QStringLiteral("select pkg_id from confirm_packages where msg_id = :p0 order by pkg_id"),
                messageId);
    for (ids.First(); !ids.Eof(); ids.Next()) {
        const int packageId = ids.FieldByName(QStringLiteral("pkg_id")).AsInteger();
        TKVBQuery row(ThreadDU().prior());
        OpenWithKey(row,
                    QStringLiteral("select msg_id, ped_id, pkg_name, val_doc_type, val_decrypt, val_unpack\r\n"
                                   "from confirm_packages\r\nwhere pkg_id = :p0"),
                    packageId);
        // The name is kept as stored, while the three check results and the result of each file
        // pass through ConfirmResultText.
        TConfirmPackage package;
        package.name = RowText(row, "pkg_name");
        package.docTypeCheck = ConfirmResultText(RowText(row, "val_doc_type"));
        package.decryption = ConfirmResultText(RowText(row, "val_decrypt"));
        package.unpacking = ConfirmResultText(RowText(row, "val_unpack"));
        TKVBQuery files(ThreadDU().prior());
        OpenWithKey(files,
                    QStringLiteral("select cfile_id, cfile_fid, cfile_name, proc_result\r\nfrom confirm_files\r\n"
                                   "where pkg_id = :p0 order by cfile_id"),
                    packageId);
        // A package without files keeps an empty list and is still returned, so its block appears
        // with an empty table.
        for (files.First(); !files.Eof(); files.Next())
            package.files.emplace_back(RowText(files, "cfile_name"), ConfirmResultText(RowText(files, "proc_result")));
        packages.push_back(std::move(package));
    }
    return packages;
}

// ---------------------------------------------------------------------------

TConfirmEventForm::TConfirmEventForm(TDataSet& list, QWidget* parent) : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("ConfirmEventForm"));
    setWindowTitle(QStringLiteral("Описание сообщения"));
    resize(720, 600);
    // Nothing can be edited in this window, so there is nothing to cancel.
    btCancel->hide();

    auto* fields = new QFormLayout;
    // The captions double as the keys by which FieldEdit finds an edit, so changing one also
    // changes what its callers must pass.
    const std::pair<const char*, const char*> shown[] = {
        {"Дата/Время получения", "recept_time"},
        {"Пользователь", "user_name"},
        {"Имя компьютера", "computer_name"},
        {"Наименование служебного сообщения", "msg_text"},
        {"Адрес эл. почты", "mail"},
        {"Отправитель", "contragent"},
        {"Тема сообщения", "subj"},
    };
    for (const auto& [caption, field] : shown) {
        // The text is copied now; moving the list to another row later does not change an open
        // window.
        auto* edit = new QLineEdit(ListText(list, field), pnBody);
        edit->setReadOnly(true);
        fields->addRow(QString::fromUtf8(caption), edit);
        m_fields.emplace_back(QString::fromUtf8(caption), edit);
    }
    Body()->addLayout(fields);

    auto* results = new QGroupBox(QStringLiteral("Результаты первичной обработки Пакетов электронных документов"),
                                  pnBody);
    auto* scroll = new QScrollArea(results);
    scroll->setWidgetResizable(true);
    auto* blocks = new QWidget(scroll);
    auto* blocksLayout = new QVBoxLayout(blocks);
    // Empty when the list is closed or has no row; no packages are read then and the results area
    // stays blank.
    const QString id = ListText(list, "msg_id");
    if (!id.isEmpty())
        for (const TConfirmPackage& package : ReadConfirmPackages(id.toInt())) {
            auto* block = new TCollapsePanel(blocks);
            block->SetCaption(QStringLiteral("Наименование пакета электронных документов: ") + package.name);
            QWidget* frame = PackageFrame(package, block->Content());
            // Keeps an unfolded block at a readable height, so that the scroll area scrolls
            // instead of squeezing the file table.
            frame->setMinimumHeight(220);
            block->ContentLayout()->addWidget(frame);
            block->SetCollapsed(true);
            blocksLayout->addWidget(block);
            // The pointers are only for access through PackageBlocks; the panels belong to their
            // parent widget.
            m_blocks.push_back(block);
        }
    // Takes up the spare height, so the folded blocks stay together at the top.
    blocksLayout->addStretch();
    scroll->setWidget(blocks);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(scroll);
    Body()->addWidget(results, 1);
    Prepare();
}

TConfirmEventForm::~TConfirmEventForm() = default;

// Compares the whole caption, colons and case included, and returns null for an unknown one, which
// the caller has to check.
QLineEdit* TConfirmEventForm::FieldEdit(const QString& caption) const
{
    for (const auto& [name, edit] : m_fields)
        if (name == caption)
            return edit;
    return nullptr;
}

// ---------------------------------------------------------------------------

TConfirmViewForm::TConfirmViewForm(QWidget* parent)
    : TAbstract_Form(parent)
    , m_list(std::make_unique<TConfirmList>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("ConfirmViewForm"));
    setWindowTitle(QStringLiteral("Уведомление о доставке"));
    resize(820, 540);

    auto* search = new QGroupBox(QStringLiteral("Параметры поиска"), this);
    auto* searchLayout = new QHBoxLayout(search);
    edBeginDate = new TkvbDateEdit(search);
    edEndDate = new TkvbDateEdit(search);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    searchLayout->addWidget(new QLabel(QStringLiteral("За период с"), search));
    searchLayout->addWidget(edBeginDate);
    searchLayout->addWidget(new QLabel(QStringLiteral("по"), search));
    searchLayout->addWidget(edEndDate);
    searchLayout->addStretch();

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnView = new QPushButton(QStringLiteral("Просмотр"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(btnRefresh);
    tools->addWidget(btnView);
    tools->addStretch();

    grdConfirms = new TFiltereddxDBGrid(this);
    grdConfirms->setObjectName(QStringLiteral("grdConfirms"));
    grdConfirms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConfirms->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdConfirms->setSelectionMode(QAbstractItemView::SingleSelection);
    grdConfirms->horizontalHeader()->setStretchLastSection(true);
    grdConfirms->verticalHeader()->hide();
    // The grid refers to the query owned by m_list from here on; the destructor has to undo this
    // before the list goes.
    grdConfirms->SetDataSet(&m_list->Query());
    pnlFilters = new TFltPanel(this);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));

    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addLayout(tools);
    layout->addWidget(grdConfirms, 1);
    layout->addWidget(pnlFilters);
    layout->addLayout(bottom);

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { Guarded([this] { Refresh(); }); });
    connect(btnView, &QPushButton::clicked, this, [this] { Guarded([this] { OpenCurrent(); }); });
    connect(grdConfirms, &QTableView::doubleClicked, this, [this] { Guarded([this] { OpenCurrent(); }); });
    // A model reset clears the view's selection, so ArrangeColumns both lays out the columns and
    // selects the current row again.
    connect(grdConfirms->DataSetModel(), &QAbstractItemModel::modelReset, this, &TConfirmViewForm::ArrangeColumns);
    // From the query to the grid: selects the line that shows the new current row. A negative line
    // means the grid does not show that row, and the selection is left as it is.
    connect(grdConfirms->DataSetModel(), &TDataSetModel::currentRowChanged, this, [this](int row) {
        const int line = grdConfirms->LineOfDataSetRow(row);
        if (line >= 0)
            grdConfirms->selectRow(line);
    });
    // From the grid to the query. Rows count from 0 and RecNo from 1, so grid row 4 is record 5;
    // the comparison with RecNo stops the two handlers from setting each other off again. The
    // connection holds for the selection model the grid has now, so it must follow any call that
    // gives the view another model.
    connect(grdConfirms->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                const int row = grdConfirms->DataSetRow(index);
                if (row >= 0 && m_list->Query().Active() && m_list->Query().RecNo() != row + 1)
                    m_list->Query().SetRecNo(row + 1);
            });

    // The remembered period, read at once.
    edBeginDate->SetDate(TConfirmList::StoredBeginDate());
    edEndDate->SetDate(TConfirmList::StoredEndDate());
    // This first read is not run through Guarded: a failure leaves the constructor as an exception
    // and the window is not shown.
    m_list->Refresh(edBeginDate->Date(), edEndDate->Date());
    pnlFilters->SetGrid(grdConfirms);
    ArrangeColumns();
}

TConfirmViewForm::~TConfirmViewForm()
{
    // The grid is a child widget and is deleted by the base class, after the member m_list has
    // already been destroyed. Without this it would still refer to a query that no longer exists.
    grdConfirms->SetDataSet(nullptr);
}

void TConfirmViewForm::Guarded(const std::function<void()>& work)
{
    // An exception must not pass out of a slot into Qt's event loop, so it ends here in a report.
    // Only std::exception and classes derived from it are caught.
    try {
        work();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

void TConfirmViewForm::Refresh()
{
    // Both dates are read before anything changes: a wrong one leaves the list as it was.
    QDate begin, end;
    // Each edit is paired with the variable it fills. When a date is refused, the focus goes to
    // the very edit that holds it, and the exception travels on to Guarded or to whoever called
    // Refresh directly.
    for (auto [edit, date] : {std::pair{edBeginDate, &begin}, std::pair{edEndDate, &end}}) {
        try {
            *date = ConfirmPeriodDate(edit->text());
        } catch (...) {
            edit->setFocus();
            throw;
        }
    }
    m_list->Refresh(begin, end);
    ArrangeColumns();
}

void TConfirmViewForm::OpenCurrent()
{
    TKVBQuery& query = m_list->Query();
    if (!query.Active() || query.IsEmpty())
        return;
    // The message window reads the query's current row, which the selection handler in the
    // constructor keeps equal to the selected line.
    TConfirmEventForm form(query, this);
    ExecDialog(form);
}

void TConfirmViewForm::ArrangeColumns()
{
    TKVBQuery& query = m_list->Query();
    if (!query.Active())
        return;
    const QStringList columns = ConfirmListColumns();
    const TDataSetModel& model = *grdConfirms->DataSetModel();
    QHeaderView* header = grdConfirms->horizontalHeader();
    // Hiding every column first means that only fields named by ConfirmListColumns can end up
    // visible, whatever else the statement selects.
    for (int c = 0; c < model.columnCount(); ++c)
        grdConfirms->setColumnHidden(c, true);
    // The list holds name and caption in turn, so i runs 0, 2, 4, 6 and i / 2 gives the places 0
    // to 3: computer_name, at i = 6, becomes the fourth column.
    for (int i = 0; i + 1 < columns.size(); i += 2) {
        const int column = model.ColumnOfField(columns.at(i));
        if (column < 0)
            continue;
        grdConfirms->setColumnHidden(column, false);
        // moveSection works with places on screen, not with model columns, and earlier moves have
        // already shifted them, so the present place is asked for each time.
        header->moveSection(header->visualIndex(column), i / 2);
    }
    grdConfirms->resizeColumnsToContents();
    // Brings the selection back to the query's current row, for instance the message that Refresh
    // has just located.
    const int line = grdConfirms->LineOfDataSetRow(query.CurrentRow());
    if (line >= 0 && !query.IsEmpty())
        grdConfirms->selectRow(line);
}

// QDialog passes accept, reject and the closing of the window through done, so the position is
// saved whichever way the user leaves. The base call follows even when saving failed and was
// reported, so a settings error cannot keep the window open.
void TConfirmViewForm::done(int r)
{
    // Closing remembers the message last selected.
    Guarded([this] { m_list->Close(); });
    TAbstract_Form::done(r);
}

void TConfirmViewForm::ShowConfirms(QWidget* owner)
{
    // The window lives on the stack and is destroyed once the dialog ends; by then done has stored
    // the position.
    TConfirmViewForm form(owner);
    ExecDialog(form);
}
