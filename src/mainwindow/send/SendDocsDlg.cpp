/*
 * Shows the queued documents in a grid with two switches and passes the user's choice to the run
 * object, which does the reading and the sending. The constructor builds the widgets, opens the
 * run, puts the model over its dataset and sets the switches from what was found. A click on send
 * goes through btnSendClick to the run's Send, whose answer or exception decides whether the
 * window closes. The run owns the dataset that the model reads, so the grid must let go of the
 * model before the run is destroyed.
 */
#include "mainwindow/send/SendDocsDlg.h"

#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/send/SendDocsRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TSendDocsForm::TSendDocsForm(QWidget* parent)
    : QDialog(parent)
    , m_run(std::make_unique<TSendDocsRun>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("SendDocsForm"));
    resize(640, 420);

    cbxSendOrders = new QCheckBox(QStringLiteral("Отправить следующие документы в КВБ"), this);
    grdOrders = new QTableView(this);
    grdOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOrders->setSelectionMode(QAbstractItemView::NoSelection);
    grdOrders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOrders->setSortingEnabled(true);
    grdOrders->horizontalHeader()->setStretchLastSection(true);
    grdOrders->verticalHeader()->hide();
    cbxSendTestMessage = new QCheckBox(QStringLiteral("Отправить тестовое сообщение"), this);
    btnSend = new QPushButton(QStringLiteral("Отправить"), this);
    btnSend->setDefault(true);
    btnSend->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btHelp = new QPushButton(QStringLiteral("Подсказка"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btHelp);
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbxSendOrders);
    layout->addWidget(grdOrders, 1);
    layout->addWidget(cbxSendTestMessage);
    layout->addLayout(buttons);

    connect(cbxSendOrders, &QCheckBox::clicked, this, [this] { cbxSendOrdersClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btHelp, &QPushButton::clicked, this, [] { LogMsgInfo(SendDocsHelpText()); });
    // btnSendClick rethrows what the run throws, and Qt does not support exceptions leaving a
    // slot, hence the guard around it.
    connect(btnSend, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSendClick(); }); });

    // Everything below depends on this call: the dataset is open before the model is put over it,
    // and the sender is known before the caption is built.
    m_run->Open();
    m_model = new TDataSetModel(&m_run->Orders(), this);
    grdOrders->setModel(m_model);
    grdOrders->sortByColumn(0, Qt::AscendingOrder);
    grdOrders->resizeColumnsToContents();
    cbxSendOrders->setChecked(m_run->HasOrders());
    cbxSendOrders->setEnabled(m_run->HasOrders());
    // setChecked does not emit clicked, so the handler is called by hand to set the first state of
    // the button and the grid.
    cbxSendOrdersClick();
    setWindowTitle(m_run->Caption());
}

TSendDocsForm::~TSendDocsForm()
{
    // m_run is destroyed right after this body, while the grid and the model are child objects
    // deleted later by the base class. Detaching here keeps the grid from reading a dataset that
    // no longer exists.
    grdOrders->setModel(nullptr);
}

void TSendDocsForm::showEvent(QShowEvent* event)
{
    // Two thirds of the screen the window is on: 1920 x 1080 gives at most 1280 x 720.
    if (const QScreen* screen = this->screen())
        setMaximumSize(screen->size().width() * 2 / 3, screen->size().height() * 2 / 3);
    QDialog::showEvent(event);
}

void TSendDocsForm::cbxSendOrdersClick()
{
    const bool on = cbxSendOrders->isChecked();
    // A package an earlier run could not place goes with the next send, even an empty one.
    btnSend->setEnabled(on || m_run->HasPendingHandOvers());
    grdOrders->setEnabled(on);
    QPalette palette = grdOrders->palette();
    palette.setColor(QPalette::Base, palette.color(on ? QPalette::Window : QPalette::Button));
    grdOrders->setPalette(palette);
}

void TSendDocsForm::btnSendClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With both buttons off, no second send or cancel can be clicked should the run process
    // events.
    btnSend->setEnabled(false);
    btnCancel->setEnabled(false);
    const auto restore = [this] {
        QApplication::restoreOverrideCursor();
        btnSend->setEnabled(true);
        btnCancel->setEnabled(true);
    };
    bool close = false;
    try {
        close = m_run->Send(cbxSendOrders->isChecked(), cbxSendTestMessage->isChecked());
    } catch (const EDeliveryError&) {
        // The documents went with the commit: the window has nothing left to
        // send, and the failure goes on to be shown.
        restore();
        // Closes before the rethrow. This handler must stay ahead of the general one, which leaves
        // the window open for another try.
        reject();
        throw;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // A successful send also ends in reject, so the dialog's result code does not tell a send from
    // a cancel.
    if (close)
        reject();
}
