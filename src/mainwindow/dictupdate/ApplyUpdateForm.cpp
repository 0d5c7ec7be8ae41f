/*
 * Shows the log of received dictionary updates and applies them, either all that are still waiting
 * or the selected one again. Both buttons lead through their own checks into ApplyStep, which
 * takes the update lock, swaps the list for a log pane, runs the updates and reloads the list. The
 * user returns to the list through BackToList, which also re-enables the buttons. The database is
 * the source of truth: the model only holds a copy of the rows, refreshed by OpenUpdates.
 */
#include "mainwindow/dictupdate/ApplyUpdateForm.h"

#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "core/ProgressService.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/ports/CryptoManager.h"
#include "documents/rights/DocRights.h"
#include "mainwindow/dictupdate/Updater.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Newest first, with update_id settling equal release dates. ApplyStep depends on this order when
// it walks the rows backwards.
const char kListSql[] = "select ul.*, u.user_name\nfrom s_update_log ul, s_users u\nwhere ul.user_id = u.user_id\n"
                        "order by ul.release_date desc, update_id desc";

// The values are the model's column numbers and index the captions in headerData, so both must be
// changed together. colCount has to stay last.
enum TColumn_ApplyUpdateForm { colRelease, colApplyDate, colState, colError, colUser, colApplied, colCount };

// The rows of the list as read from qrUpdates.
class TUpdateListModel final : public QAbstractTableModel
{
public:
    struct TRow
    {
        int id;
        QDateTime release;
        QDateTime applyDate;
        QString applied;
        QString error;
        QString user;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Copies the rows out of the query, so the view never reads from it. The model reset makes the
    // view drop its current row, which is why OpenUpdates selects one afterwards.
    void Load(TKVBADOQuery& query)
    {
        beginResetModel();
        m_rows.clear();
        for (query.First(); !query.Eof(); query.Next())
            m_rows.push_back({query.FBNI(QStringLiteral("update_id")), query.FBND(QStringLiteral("release_date")),
                              query.FBND(QStringLiteral("apply_date")), query.FBNS(QStringLiteral("applied")),
                              query.FBNS(QStringLiteral("error_str")), query.FBNS(QStringLiteral("user_name"))});
        endResetModel();
    }
    const std::vector<TRow>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : colCount; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const TRow& row = m_rows[size_t(index.row())];
        // Rows still waiting, marked "N", stand out in bold on a coloured background.
        if (role == Qt::FontRole && row.applied == QLatin1String("N")) {
            QFont font;
            font.setBold(true);
            return font;
        }
        if (role == Qt::BackgroundRole && row.applied == QLatin1String("N"))
            return QBrush(QColor(0, 255, 255));
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case colRelease:
            return row.release.isValid() ? row.release.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
        case colApplyDate:
            return row.applyDate.isValid() ? row.applyDate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        case colState:
            return AppliedStateText(row.applied);
        case colError:
            return row.error;
        case colUser:
            return row.user;
        case colApplied:
            return row.applied;
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const captions[] = {"Дата формирования", "Дата выполнения", "Выполнено",
                                               "Инф. об ошибках",   "Пользователь",    "Выполнено"};
        return section >= 0 && section < colCount ? QString::fromUtf8(captions[section]) : QVariant();
    }

private:
    std::vector<TRow> m_rows;
};

// The cast holds because the constructor puts nothing but a TUpdateListModel into m_model.
TUpdateListModel& ListModel(QAbstractTableModel* model)
{
    return *static_cast<TUpdateListModel*>(model);
}

} // namespace

// Turns the stored code into the text of the state column; a code other than Y, N or E shows as
// blank.
QString AppliedStateText(const QString& applied)
{
    if (applied == QLatin1String("Y"))
        return QStringLiteral("Да");
    if (applied == QLatin1String("N"))
        return QStringLiteral("Нет");
    if (applied == QLatin1String("E"))
        return QStringLiteral("Ошибка");
    return QString();
}

// The right is held as an entry in the list of allowed dictionaries, compared without regard to
// case.
bool MayApplyDictionaryUpdates()
{
    return GetAllowedDictionaries().contains(QStringLiteral("rootUpdateDictionaries"), Qt::CaseInsensitive);
}

// Does the same check but also tells the user when it fails, so callers only need to return.
bool RequireDictionaryUpdateRight()
{
    if (MayApplyDictionaryUpdates())
        return true;
    LogMsgWarning(QStringLiteral("У Вас нет прав для совершения этой операции."));
    return false;
}

// Builds the window and sets the query text without opening it; the list stays empty until
// OpenUpdates is called.
TApplyUpdateForm::TApplyUpdateForm(QWidget* parent)
    : TAbstract_Form(parent)
    , qrUpdates(std::make_unique<TKVBADOQuery>(ThreadDU().prior()))
    , m_log(std::make_unique<TUpdateLogLines>())
{
    setObjectName(QStringLiteral("ApplyUpdateForm"));
    setWindowTitle(QStringLiteral("Обновление справочников"));
    resize(720, 420);
    qrUpdates->SetSQLText(QString::fromUtf8(kListSql));

    pnGrid = new QWidget(this);
    pnGrid->setObjectName(QStringLiteral("pnGrid"));
    m_stack = new QStackedLayout(pnGrid);
    grdUpdates = new QTableView(pnGrid);
    grdUpdates->setObjectName(QStringLiteral("grdUpdates"));
    m_model = new TUpdateListModel(this);
    grdUpdates->setModel(m_model);
    grdUpdates->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUpdates->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUpdates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUpdates->verticalHeader()->hide();
    grdUpdates->horizontalHeader()->setStretchLastSection(true);
    grdUpdates->setColumnHidden(colError, true);
    // The raw code is kept as a hidden column, since the state column already shows it in words.
    grdUpdates->setColumnHidden(colApplied, true);
    // The error column is shown on the user's asking, from the header's menu.
    grdUpdates->horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* showErrors = new QAction(QStringLiteral("Инф. об ошибках"), grdUpdates->horizontalHeader());
    showErrors->setCheckable(true);
    connect(showErrors, &QAction::toggled, this, [this](bool on) { grdUpdates->setColumnHidden(colError, !on); });
    grdUpdates->horizontalHeader()->addAction(showErrors);
    mmLog = new QPlainTextEdit(pnGrid);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_stack->addWidget(grdUpdates);
    m_stack->addWidget(mmLog);

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnApply = new QPushButton(QStringLiteral("Выполнить"), this);
    btnRepeat = new QPushButton(QStringLiteral("Повторить"), this);
    btnList = new QPushButton(QStringLiteral("Список"), this);
    btnList->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnApply, btnRepeat, btnList, btnClose}) {
        // Otherwise Enter could press whichever button the dialog treats as its default, and start
        // an update.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnGrid, 1);
    layout->addLayout(buttons);

    // Database and lock errors must not escape from a slot into Qt's event loop, so both actions
    // that do real work run inside this wrapper.
    const auto guarded = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const Exception& e) {
            LogMsgWarning(e.message());
        }
    };
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this, guarded] { guarded([this] { ApplyNew(); }); });
    connect(btnRepeat, &QPushButton::clicked, this, [this, guarded] { guarded([this] { RepeatSelected(); }); });
    connect(btnList, &QPushButton::clicked, this, [this] { BackToList(); });
    // Runs whenever the log reports a change: the whole text is replaced, then scrolled to the end
    // so the latest line is visible.
    m_log->Changed = [this] {
        mmLog->setPlainText(m_log->Lines.join(QLatin1Char('\n')));
        mmLog->verticalScrollBar()->setValue(mmLog->verticalScrollBar()->maximum());
    };
}

TApplyUpdateForm::~TApplyUpdateForm() = default;

// Checks the right before the window is built, then fills the list before showing it, and returns
// when the dialog closes.
void TApplyUpdateForm::Execute(QWidget* parent)
{
    if (!RequireDictionaryUpdateRight())
        return;
    TApplyUpdateForm form(parent);
    form.OpenUpdates();
    form.SetShowTable(true);
    ExecDialog(form);
}

// Closes the query first so that opening it reads the table afresh. The first row is selected when
// none is current, so that a repeat has something to act on.
void TApplyUpdateForm::OpenUpdates()
{
    qrUpdates->Close();
    qrUpdates->Open();
    ListModel(m_model).Load(*qrUpdates);
    grdUpdates->resizeColumnsToContents();
    if (m_model->rowCount() > 0 && !grdUpdates->currentIndex().isValid())
        grdUpdates->selectRow(0);
}

// Shows or hides the panel and resizes the window to match. With a window 420 high and a panel of
// 360, hiding leaves 60, and showing brings back 420.
void TApplyUpdateForm::SetShowTable(bool show)
{
    // A negative value means the height was never recorded. Only the first call stores it, before
    // any shrinking.
    if (FOldHeight < 0)
        FOldHeight = height();
    m_showTable = show;
    if (show) {
        pnGrid->setVisible(true);
        resize(width(), FOldHeight);
    } else {
        const int panel = pnGrid->height();
        pnGrid->setVisible(false);
        resize(width(), qMax(0, height() - panel));
    }
}

// Returns 0 when no valid row is current, and RepeatSelected then does nothing.
int TApplyUpdateForm::SelectedUpdateId() const
{
    const QModelIndex current = grdUpdates->currentIndex();
    const auto& rows = ListModel(m_model).Rows();
    if (!current.isValid() || current.row() >= int(rows.size()))
        return 0;
    return rows[size_t(current.row())].id;
}

// Passes 0 to ApplyStep, which stands for every waiting update rather than a particular one.
void TApplyUpdateForm::ApplyNew()
{
    // Asked again: the right may have been taken away while the window was open.
    if (!RequireDictionaryUpdateRight())
        return;
    // Asks the database, not the list on screen, which may be out of date by now.
    auto waiting = OpenParamQuery(QStringLiteral("select * from s_update_log where applied='N'"), {});
    if (waiting->IsEmpty()) {
        MsgInfo(QStringLiteral("Нет ни одного не выполненного обновления!"));
        return;
    }
    ApplyStep(0);
}

void TApplyUpdateForm::RepeatSelected()
{
    const int id = SelectedUpdateId();
    if (id == 0 || !RequireDictionaryUpdateRight())
        return;
    auto applied = OpenParamQuery(QStringLiteral("select * from s_update_log where applied='Y'"), {});
    if (applied->IsEmpty()) {
        MsgInfo(QStringLiteral("Нет не выполненных обновлений!"));
        return;
    }
    ApplyStep(id);
}

// Undoes what ApplyStep did to the window: the buttons work again and the list takes the place of
// the log.
void TApplyUpdateForm::BackToList()
{
    for (QPushButton* b : {btnRepeat, btnClose, btnApply})
        b->setEnabled(true);
    m_stack->setCurrentWidget(grdUpdates);
    btnList->hide();
}

// Applies one update when selectedId is not 0, otherwise all that are waiting. If the lock isn't
// obtained the run is skipped, but the question about certificates at the end may still be asked.
void TApplyUpdateForm::ApplyStep(int selectedId)
{
    std::unique_ptr<TLock> lock;
    if (TLock::CreateLock(lock, ltDictUpdate)) {
        // Closing and starting a second run are blocked until BackToList enables these buttons
        // again.
        for (QPushButton* b : {btnRepeat, btnClose, btnApply})
            b->setEnabled(false);
        m_log->Lines.clear();
        // Clearing Lines doesn't call Changed, so the pane is emptied separately.
        mmLog->clear();
        m_stack->setCurrentWidget(mmLog);
        // Taken now because reloading the model loses the selection and OpenUpdates then falls
        // back to the first row.
        const int remembered = SelectedUpdateId();
        ScopedProgressWindow progress;
        try {
            if (selectedId != 0) {
                ShowProgressWindow(0, QStringLiteral("Обновление справочников"));
                ApplyReceivedUpdate(selectedId, m_log.get());
            } else {
                // The rows as the database holds them now, not as the list last showed them.
                OpenUpdates();
                // A copy, so the loop doesn't depend on the model keeping its rows while updates
                // run.
                const auto rows = ListModel(m_model).Rows();
                int done = 0;
                // The list is newest first, so going backwards applies the oldest release first.
                // Releases of the 3rd, 2nd and 1st are applied as 1st, 2nd, 3rd, and a newer one
                // has the last word.
                for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                    if (row->applied != QLatin1String("N"))
                        continue;
                    ShowProgressWindow(done * 100 / int(rows.size()), QStringLiteral("Обновление справочников"));
                    ApplyReceivedUpdate(row->id, m_log.get());
                    ++done;
                }
            }
        } catch (const EUpdaterError& e) {
            MsgWarning(e.message());
        } catch (const Exception& e) {
            m_log->Lines << QStringLiteral("Из-за произошедшего сбоя не было выполнено\r\nобновление НИ ОДНОГО справочника "
                                           "из обновления.\r\nСообщение об ошибке:\r\n") +
                                e.message();
            // Appending to Lines doesn't refresh the pane by itself.
            m_log->Changed();
            LogMsg(m_log->Lines.last());
        }
        // Also after a failure: the updates applied before it are no longer new, and a
        // list that still showed them so would apply them a second time.
        try {
            OpenUpdates();
            const auto& rows = ListModel(m_model).Rows();
            // Puts the selection back on the row chosen before the run, found by id because its
            // position may have changed.
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].id == remembered)
                    grdUpdates->selectRow(int(i));
        } catch (const Exception& e) {
            LogMsgWarning(e.message());
        }
        HideProgressWindow();
        btnApply->setEnabled(false);
        // This is now the way back to the list, as the other buttons are still disabled.
        btnList->show();
        // Released here rather than at the end of the function, so the lock isn't held while the
        // question below waits for an answer.
        lock.reset();
    }
    if (CryptoManager().Initialized()
        && ParamStore()->GetPBNS(QStringLiteral("DictCertsApply")) == QLatin1String("yes")) {
        // Reset before asking, so the question comes once per request whichever answer is given.
        ParamStore()->SetPBNS(QStringLiteral("DictCertsApply"), QStringLiteral("no"));
        if (MsgYesNo(QStringLiteral("Полученные сертификаты будут внесены в локальный справочник сертификатов после "
                                    "инициализации криптобиблиотеки. \rЧтобы сделать это сейчас, нажмите \"Да\", чтобы "
                                    "отложить инициализацию, нажмите \"Нет\"")))
            CryptoManager().Initialize(true, true);
    }
}

// While the log is shown after a run, Escape goes back to the list instead of closing the window.
void TApplyUpdateForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && btnList->isVisible()) {
        BackToList();
        return;
    }
    TAbstract_Form::keyPressEvent(event);
}
