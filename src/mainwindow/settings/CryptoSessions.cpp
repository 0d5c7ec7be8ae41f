/*
 * Lists the running crypto sessions in a window and lets the user stop them or initialise the
 * library again. The window talks to an ICryptoSessions, and the implementation here forwards to
 * the TCryptoManager singleton. A row's position in the list is also the session's index, so
 * Fill() reads the list anew after each stop or initialisation. The buttons' work runs through
 * Guarded(), which reports a failure and leaves the window open.
 */
#include "mainwindow/settings/CryptoSessions.h"

#include "core/MsgDialogs.h"
#include "coreui/ZeltStartup.h"
#include "crypto/CryptoManager.h"
#include "crypto/RovuriroCertificate.h"
#include "crypto/VcertWrapper.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A failure of a button is reported as one nobody caught; the window stays.
template <class F>
void Guarded(F work)
{
    // Catches Exception and types derived from it; anything else passes on to the caller.
    try {
        work();
    } catch (const Exception& e) {
        ReportException(e);
    }
}

class TFacadeCryptoSessions final : public ICryptoSessions
{
public:
    QList<TCryptoSessionRow> Sessions() override
    {
        QList<TCryptoSessionRow> rows;
        TCryptoManager& manager = TCryptoManager::Instance();
        // Tested before the wrapper is asked for, so an uninitialised library simply gives an
        // empty list.
        if (!manager.Initialized())
            return rows;
        TVcertWrapper& wrapper = manager.VcertWrapper();
        for (int i = 0; i < wrapper.ContextCount(); ++i) {
            const TRovuriroCertificate* cert = wrapper.SessionCertificate(i);
            // A session without a certificate still gets a row, an empty one. Leaving it out would
            // shift the rows after it, and btStopClick() would then stop the wrong session.
            rows << (cert ? TCryptoSessionRow{cert->Subject(), cert->KeyId(), cert->Algorithm()} : TCryptoSessionRow{});
        }
        return rows;
    }
    void Stop(int index) override
    {
        TCryptoManager& manager = TCryptoManager::Instance();
        // A negative index shuts down the whole manager; any other goes to the wrapper as the
        // number of a single context.
        if (index < 0)
            manager.Done();
        else
            manager.VcertWrapper().Done(index);
    }
    void Initialize() override { TCryptoManager::Instance().Initialize(true, true); }
};

} // namespace

ICryptoSessions& FacadeCryptoSessions()
{
    // Created on the first call and kept until the program ends, so the reference held by a window
    // stays valid.
    static TFacadeCryptoSessions sessions;
    return sessions;
}

// Only a reference to the sessions is kept: the object passed in must outlive the window.
TfrmCryptoSessions::TfrmCryptoSessions(ICryptoSessions& sessions, QWidget* parent)
    : QDialog(parent)
    , FSessions(sessions)
{
    setObjectName(QStringLiteral("frmCryptoSessions"));
    setWindowTitle(QStringLiteral(" Криптосессии"));
    auto* layout = new QVBoxLayout(this);
    lvSessions = new QTreeWidget(this);
    lvSessions->setObjectName(QStringLiteral("lvSessions"));
    lvSessions->setRootIsDecorated(false);
    lvSessions->setHeaderLabels({QStringLiteral("Владелец"), QStringLiteral("Идентификатор СКП"), QStringLiteral("Алгоритм")});
    layout->addWidget(lvSessions);
    auto* buttons = new QHBoxLayout;
    btStop = new QPushButton(QStringLiteral("Остановить"), this);
    btStop->setObjectName(QStringLiteral("btStop"));
    btInit = new QPushButton(QStringLiteral("Инициализировать"), this);
    btInit->setObjectName(QStringLiteral("btInit"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(btStop);
    buttons->addWidget(btInit);
    buttons->addStretch();
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    // When the work throws, the Fill() at its end is not reached, so the list keeps the rows it
    // had before the click.
    connect(btStop, &QPushButton::clicked, this, [this] { Guarded([this] { btStopClick(); }); });
    connect(btInit, &QPushButton::clicked, this, [this] { Guarded([this] { btInitClick(); }); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 240);
    Fill();
}

void TfrmCryptoSessions::Execute(QWidget* parent)
{
    TfrmCryptoSessions window(FacadeCryptoSessions(), parent);
    window.exec();
}

void TfrmCryptoSessions::Fill()
{
    // Deletes the old items. The new ones are appended in the order of Sessions() and belong to
    // the tree, so nobody deletes them by hand.
    lvSessions->clear();
    for (const TCryptoSessionRow& row : FSessions.Sessions())
        new QTreeWidgetItem(lvSessions, {row.subject, row.keyId, row.algorithm});
    for (int column = 0; column < lvSessions->columnCount(); ++column)
        lvSessions->resizeColumnToContents(column);
    // Nothing to stop without a session.
    btStop->setEnabled(lvSessions->topLevelItemCount() > 0);
}

void TfrmCryptoSessions::btInitClick()
{
    FSessions.Initialize();
    Fill();
}

void TfrmCryptoSessions::btStopClick()
{
    const int count = lvSessions->topLevelItemCount();
    if (count == 0)
        return;
    QTreeWidgetItem* selected = lvSessions->currentItem();
    // An item can be current without being selected, so both are tested; otherwise a mere keyboard
    // focus would pick the session to stop.
    if (selected && selected->isSelected()) {
        FSessions.Stop(lvSessions->indexOfTopLevelItem(selected));
    } else {
        // The library keeps at most two sessions.
        if (count == 2 && !MsgYesNo(QStringLiteral("Вы действительно хотите остановить все криптосессии ?")))
            return;
        FSessions.Stop(-1);
    }
    // After a stop the indexes of the remaining sessions may differ, so the rows are read again
    // before the next click can use them.
    Fill();
}
