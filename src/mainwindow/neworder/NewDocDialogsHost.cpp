/*
 * Gives the document code its new-document dialogs on behalf of the main window. Installing
 * registers a host object and keeps the provider it replaced; uninstalling puts that one back. The
 * host creates the order and file dialogs itself, while the other two kinds come from factories
 * that must be set before such a dialog is asked for, or the request throws.
 */
#include "mainwindow/neworder/NewDocDialogsHost.h"

#include "core/Exceptions.h"
#include "documents/ports/NewDocDialogs.h"
#include "mainwindow/neworder/NewFileDocDialog.h"
#include "mainwindow/neworder/NewOrderDialog.h"

#include <QPointer>

namespace {

// A dialog of the main window driven by the document manager; the run owns it.
template <class TDialog>
class TDialogRun : public INewDocDialog
{
public:
    explicit TDialogRun(TDialog* dialog) : m_dialog(dialog) {}
    // The dialog lives as long as the run, so DocId and RollBackCount can still be called after
    // Execute has returned.
    ~TDialogRun() override { delete m_dialog; }
    bool Execute() override { return m_dialog->exec() == QDialog::Accepted; }
    int DocId() const override { return m_dialog->DocId(); }
    void RollBackCount() override { m_dialog->RollBackCount(); }

protected:
    TDialog* m_dialog;
};

// The file document dialog writes a row of its own, which it removes itself.
class TNewFileDocDialogRun final : public TDialogRun<TfrmNewFileDoc>
{
public:
    using TDialogRun::TDialogRun;
    // The order dialog's run has no such override and keeps the behaviour of INewDocDialog.
    void Rollback() override { m_dialog->Rollback(); }
};

// Kept apart from the host, so the factories can be set before or after InstallNewDocDialogs and
// outlast an uninstall.
TNewFMQDocDialogFactory gNewFMQDocDialog;
TNewFMQDocDialogFactory gNewTranzitDialog;

class TNewDocDialogsHost final : public INewDocDialogs
{
public:
    explicit TNewDocDialogsHost(QWidget* owner) : m_owner(owner) {}

    std::unique_ptr<INewDocDialog> NewOrder(TDocTypeExt subtype) override
    {
        return std::make_unique<TDialogRun<TfrmNewOrder>>(new TfrmNewOrder(m_owner, subtype));
    }
    std::unique_ptr<INewDocDialog> NewTranzit(TTranzitDocType tranzitType, TDocTypeExt extType) override
    {
        if (!gNewTranzitDialog)
            throw Exception(QStringLiteral("Диалог нового транзитного документа (TfrmNewTranzit) не подключен к документам"));
        return gNewTranzitDialog(m_owner, tranzitType, extType);
    }
    std::unique_ptr<INewDocDialog> NewFMQDoc(TTranzitDocType tranzitType, TDocTypeExt extType) override
    {
        if (!gNewFMQDocDialog)
            throw Exception(QStringLiteral(
                "Диалог нового транзитного документа ФМК (TfrmNewFMQDoc) не подключен к документам"));
        return gNewFMQDocDialog(m_owner, tranzitType, extType);
    }
    std::unique_ptr<INewDocDialog> NewFileDoc() override
    {
        return std::make_unique<TNewFileDocDialogRun>(new TfrmNewFileDoc(m_owner));
    }

private:
    // Becomes null when the window is destroyed, so a dialog requested later gets a null owner and
    // not a dangling pointer.
    QPointer<QWidget> m_owner;
};

std::unique_ptr<TNewDocDialogsHost> gHost;
INewDocDialogs* gPrevious = nullptr;

} // namespace

void InstallNewDocDialogs(QWidget* owner)
{
    gHost = std::make_unique<TNewDocDialogsHost>(owner);
    gPrevious = SetNewDocDialogs(gHost.get());
}

void UninstallNewDocDialogs()
{
    // A call without an install, or a second call in a row, changes nothing.
    if (!gHost)
        return;
    // The earlier provider goes back before the host is destroyed; the other way round the
    // document code would be left with a pointer to a deleted object.
    SetNewDocDialogs(gPrevious);
    gHost.reset();
}

void SetNewFMQDocDialogFactory(TNewFMQDocDialogFactory factory)
{
    gNewFMQDocDialog = std::move(factory);
}

void SetNewTranzitDialogFactory(TNewFMQDocDialogFactory factory)
{
    gNewTranzitDialog = std::move(factory);
}
