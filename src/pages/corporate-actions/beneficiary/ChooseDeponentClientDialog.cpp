/*
 * Shows the rows of deponent_clients that have a W8TX registration date and returns the code of
 * the one chosen. The query's current record is the shared state: a move in the grid is passed to
 * the query, whose AfterScroll runs RowChanged, and that keeps the chosen code and the window
 * title in step with the record. Rows are read in Refresh, first from InitializeForm and again
 * after a new request to the service.
 */
#include "pages/corporate-actions/beneficiary/ChooseDeponentClientDialog.h"

#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "pages/corporate-actions/beneficiary/DeponentClientsRequest.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Also the fixed start of the title while rows are shown, when RowChanged appends the request time
// to it.
const QString kCaption_ChooseDeponentClientDialog = QStringLiteral("Результат запроса клиентов депонента с W8TX из КВБ");

// Only the clients with a W8TX form are offered.
const QString kClientsSql_ChooseDeponentClientDialog = QStringLiteral(
    "select code, short_name, case f_or_p when 'LEGL' then 'Юр. лицо' when 'INDV' then 'Физ. лицо' else '' end "
    "f_or_p, country_code, client_date, anket_reg_date, anket_change_date, w8tx_reg_date, w8tx_end_date, "
    "coalesce(request_date, now()) request_date from deponent_clients where w8tx_reg_date is not null "
    "order by code desc");

// Field names must match the columns of the select above, since Refresh looks each one up by name.
// The request_date column has no caption here because Refresh hides it.
const std::pair<const char*, const char*> kColumns_ChooseDeponentClientDialog[] = {
    {"code", "Код клиента"},
    {"short_name", "Краткое наименование"},
    {"f_or_p", "Признак: юр. лицо/физ. лицо"},
    {"country_code", "Код страны"},
    {"client_date", "Дата гос. регистрации (дата рождения для физлица)"},
    {"anket_reg_date", "Дата регистрации анкеты"},
    {"anket_change_date", "Дата последнего изменения анкеты"},
    {"w8tx_reg_date", "Дата регистрации документа W8TX"},
    {"w8tx_end_date", "Дата окончания действия документа W8TX"},
};

} // namespace

// Sets up the query and the controls without opening the query; the rows are first read by
// InitializeForm.
TChooseDeponentClientDlg::TChooseDeponentClientDlg(QWidget* parent)
    : TfrmBaseDialog(parent)
    , FClients(std::make_unique<TKVBQuery>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("ChooseDeponentClientDlg"));
    setWindowTitle(kCaption_ChooseDeponentClientDialog);
    resize(1000, 480);
    FClients->SetName(QStringLiteral("tblDeponentClients"));
    FClients->SetSQLText(kClientsSql_ChooseDeponentClientDialog);
    FClients->SetReadOnly(true);
    FClients->AfterScroll = [this](TDataSet&) { RowChanged(); };

    btnGetDeponentClients = new QPushButton(QStringLiteral("Новый запрос в КВБ"), pnBody);
    btnGetDeponentClients->setObjectName(QStringLiteral("btnGetDeponentClients"));
    pnlFilter = new TFltPanel(pnBody);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    grdDepoClients = new TFiltereddxDBGrid(pnBody);
    grdDepoClients->setObjectName(QStringLiteral("grdDepoClients"));
    grdDepoClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDepoClients->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDepoClients->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDepoClients->verticalHeader()->hide();
    grdDepoClients->SetDataSet(FClients.get());
    Body()->addWidget(btnGetDeponentClients, 0, Qt::AlignLeft);
    Body()->addWidget(pnlFilter);
    Body()->addWidget(grdDepoClients, 1);

    connect(btnGetDeponentClients, &QPushButton::clicked, this, &TChooseDeponentClientDlg::btnGetDeponentClientsClick);
    connect(grdDepoClients, &QAbstractItemView::doubleClicked, this, &TChooseDeponentClientDlg::grdDepoClientsDblClick);
    // Connected after SetDataSet because a Qt view gets a new selection model whenever its model
    // is set. Grid rows count from 0 and RecNo from 1, so dataset row 4 becomes record 5. The
    // comparison with RecNo skips a move to the record that is already current.
    connect(grdDepoClients->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                const int row = grdDepoClients->DataSetRow(index);
                if (row >= 0 && FClients->Active() && FClients->RecNo() != row + 1)
                    FClients->SetRecNo(row + 1);
            });
    Prepare();
}

TChooseDeponentClientDlg::~TChooseDeponentClientDlg()
{
    // The query is a member and is destroyed before the child widgets, which the QWidget base
    // destructor deletes later. The handler is cleared and the grid detached first, so neither is
    // left tied to a destroyed query.
    FClients->AfterScroll = nullptr;
    grdDepoClients->SetDataSet(nullptr);
}

void TChooseDeponentClientDlg::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    Refresh();
}

void TChooseDeponentClientDlg::Refresh()
{
    // Closing and opening runs the select again, which picks up rows replaced by a new request.
    FClients->Close();
    FClients->Open();
    // Captions are set again after each opening; a column the query does not have is skipped.
    for (const auto& [column, caption] : kColumns_ChooseDeponentClientDialog)
        if (TField* field = FClients->FindField(QString::fromLatin1(column)))
            field->SetDisplayLabel(QString::fromUtf8(caption));
    const TDataSetModel& model = *grdDepoClients->DataSetModel();
    // The request time is read only for the window title, so its column stays out of the grid.
    const int requestColumn = model.ColumnOfField(QStringLiteral("request_date"));
    if (requestColumn >= 0)
        grdDepoClients->setColumnHidden(requestColumn, true);
    grdDepoClients->resizeColumnsToContents();
    pnlFilter->SetGrid(grdDepoClients);
    // Called directly so that the code and title are also right when the list is empty and there
    // is no record to scroll to.
    RowChanged();
}

void TChooseDeponentClientDlg::RowChanged()
{
    // With no current row the code is emptied, so accepting an empty list returns an empty string,
    // and the title loses its request time.
    if (!FClients->Active() || FClients->IsEmpty()) {
        FClientCode.clear();
        setWindowTitle(kCaption_ChooseDeponentClientDialog);
        return;
    }
    FClientCode = FClients->FieldByName(QStringLiteral("code")).AsString().trimmed();
    // The select replaces a null request_date with now(), so a row always has a time to show here.
    setWindowTitle(kCaption_ChooseDeponentClientDialog + QStringLiteral(" от ")
                   + FClients->FieldByName(QStringLiteral("request_date"))
                         .AsDateTime()
                         .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

// A failed request is logged inside RequestDeponentClients rather than thrown, so the refresh
// still runs and shows the rows the table then holds.
void TChooseDeponentClientDlg::btnGetDeponentClientsClick()
{
    RequestDeponentClients();
    Refresh();
}

void TChooseDeponentClientDlg::grdDepoClientsDblClick()
{
    // With an empty list a double click does nothing and the dialog stays open.
    if (!FClients->Active() || FClients->IsEmpty())
        return;
    FClientCode = FClients->FieldByName(QStringLiteral("code")).AsString().trimmed();
    done(QDialog::Accepted);
}

// Cancelling and accepting with no current row both give an empty string, so the caller cannot
// tell them apart.
QString ChooseDeponentClient(QWidget* parent)
{
    TChooseDeponentClientDlg dialog(parent);
    return ExecDialog(dialog) == QDialog::Accepted ? dialog.ClientCode() : QString();
}
