/*
 * The window that lists system messages: search controls above a table that shows the query of a
 * TSystemMessageList through a model. The table and the query follow each other, so selecting a
 * row moves the query, and a move made by the viewer's buttons selects the row here. Refreshing
 * reads the dates and the switch at that moment; changing a date does not reload the list by
 * itself.
 */
#include "mainwindow/messages/SystemMessagesForm.h"

#include "core/Clock.h"
#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "mainwindow/messages/SystemMessageForm.h"
#include "mainwindow/messages/SystemMessageList.h"
#include "mainwindow/UnhandledExceptions.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmSystemMessages::TfrmSystemMessages(QWidget* parent)
    : QDialog(parent)
    , m_list(std::make_unique<TSystemMessageList>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("frmSystemMessages"));
    setWindowTitle(QStringLiteral("Системные сообщения"));
    resize(760, 520);

    auto* search = new QGroupBox(QStringLiteral(" Параметры поиска"), this);
    search->setCheckable(true);
    search->setChecked(true);
    auto* searchBody = new QWidget(search);
    auto* searchLayout = new QHBoxLayout(searchBody);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    const QDate today = Clock::now().date();
    edBeginDate = new QDateEdit(today, searchBody);
    edEndDate = new QDateEdit(today, searchBody);
    for (QDateEdit* edit : {edBeginDate, edEndDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    chbOnlyError = new QCheckBox(QStringLiteral("Только ошибки"), searchBody);
    searchLayout->addWidget(new QLabel(QStringLiteral("За период с"), searchBody));
    searchLayout->addWidget(edBeginDate);
    searchLayout->addWidget(new QLabel(QStringLiteral("по"), searchBody));
    searchLayout->addWidget(edEndDate);
    searchLayout->addSpacing(16);
    searchLayout->addWidget(chbOnlyError);
    searchLayout->addStretch();
    auto* searchFrame = new QVBoxLayout(search);
    searchFrame->addWidget(searchBody);
    // Unchecking the group only folds the criteria away; their values still apply to the next
    // refresh.
    connect(search, &QGroupBox::toggled, searchBody, &QWidget::setVisible);

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnOpen = new QPushButton(QStringLiteral("Просмотр"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(btnRefresh);
    tools->addWidget(btnOpen);
    tools->addStretch();

    auto* results = new QGroupBox(QStringLiteral(" Результаты поиска "), this);
    grdSystemMessages = new QTableView(results);
    m_model = new TDataSetModel(&m_list->Query(), this);
    grdSystemMessages->setModel(m_model);
    grdSystemMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSystemMessages->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSystemMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSystemMessages->horizontalHeader()->setStretchLastSection(true);
    grdSystemMessages->verticalHeader()->hide();
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(grdSystemMessages);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addLayout(tools);
    layout->addWidget(results, 1);
    layout->addWidget(buttons);

    const auto refresh = [this] { RunGuarded([this] { RefreshList(); }); };
    const auto open = [this] { RunGuarded([this] { OpenMessage(); }); };
    connect(btnRefresh, &QPushButton::clicked, this, refresh);
    // clicked rather than toggled: only the user's own click reloads the list, not a setChecked
    // from code.
    connect(chbOnlyError, &QCheckBox::clicked, this, refresh);
    connect(btnOpen, &QPushButton::clicked, this, open);
    connect(grdSystemMessages, &QTableView::doubleClicked, this, open);
    // This has to come after setModel, which creates the selection model used here.
    connect(grdSystemMessages->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                // Table rows count from 0 and records from 1, so row 4 is record 5.
                if (index.isValid() && m_list->Query().Active())
                    m_list->Query().SetRecNo(index.row() + 1);
            });
    // The two handlers do not chase each other: selecting the row that is already current raises
    // no further currentRowChanged. A negative row means no current record and leaves the
    // selection alone.
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            grdSystemMessages->selectRow(row);
    });

    // Not wrapped in RunGuarded as the button handlers are, so a failed first read leaves the
    // constructor as an exception and the window does not open.
    RefreshList();
}

TfrmSystemMessages::~TfrmSystemMessages()
{
    // The table and the model are children that the base class deletes after m_list and its query
    // are gone. The table is therefore detached here, while the query still exists.
    grdSystemMessages->setModel(nullptr);
}

void TfrmSystemMessages::SetQueryControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edBeginDate, edEndDate, chbOnlyError, btnRefresh, btnOpen})
        w->setEnabled(enabled);
}

void TfrmSystemMessages::RefreshList()
{
    // Keeps a second refresh or the viewer from being started through these controls during the
    // read; both ways out enable them again.
    SetQueryControlsEnabled(false);
    try {
        m_list->Refresh(edBeginDate->date(), edEndDate->date(), chbOnlyError->isChecked());
    } catch (...) {
        SetQueryControlsEnabled(true);
        throw;
    }
    SetQueryControlsEnabled(true);
    QHeaderView* header = grdSystemMessages->horizontalHeader();
    const QStringList columns = SystemMessageListColumns();
    // Places the columns from left to right. The visual index is asked anew for each one, because
    // earlier moves shift it: for fields A, B, C wanted as C, A, moving C from 2 to 0 gives C, A,
    // B, and A is then already at 1. A field without a column in the model is skipped.
    for (int i = 0; i < columns.size(); ++i) {
        const int logical = m_model->ColumnOfField(columns[i]);
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), i);
    }
    grdSystemMessages->resizeColumnsToContents();
    // Refresh may have returned to the earlier message, so the selection is set from the query's
    // row and not to the top.
    if (!m_list->Query().IsEmpty())
        grdSystemMessages->selectRow(m_list->Query().CurrentRow());
}

void TfrmSystemMessages::OpenMessage()
{
    if (m_list->Query().IsEmpty())
        return;
    // The viewer works on this same query, so after it closes the list stands on the message last
    // viewed.
    TfrmSystemMessage viewer(m_list->Query(), this);
    viewer.exec();
}
