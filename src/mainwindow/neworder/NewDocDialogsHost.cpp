#include "mainwindow/neworder/NewDocDialogsHost.h"

#include "core/Exceptions.h"
#include "documents/ports/NewDocDialogs.h"
#include "mainwindow/neworder/NewOrderDialog.h"

#include <QPointer>

namespace {

class TNewOrderDialogRun final : public INewDocDialog
{
public:
    TNewOrderDialogRun(QWidget* owner, TDocTypeExt subtype) : m_dialog(new TfrmNewOrder(owner, subtype)) {}
    ~TNewOrderDialogRun() override { delete m_dialog; }
    bool Execute() override { return m_dialog->exec() == QDialog::Accepted; }
    int DocId() const override { return m_dialog->DocId(); }
    void RollBackCount() override { m_dialog->RollBackCount(); }

private:
    TfrmNewOrder* m_dialog;
};

class TNewDocDialogsHost final : public INewDocDialogs
{
public:
    explicit TNewDocDialogsHost(QWidget* owner) : m_owner(owner) {}

    std::unique_ptr<INewDocDialog> NewOrder(TDocTypeExt subtype) override
    {
        return std::make_unique<TNewOrderDialogRun>(m_owner, subtype);
    }
    std::unique_ptr<INewDocDialog> NewTranzit(TTranzitDocType, TDocTypeExt) override
    {
        throw Exception(QStringLiteral("Диалог нового транзитного документа (TfrmNewTranzit) не подключен к документам"));
    }
    std::unique_ptr<INewDocDialog> NewFMQDoc(TTranzitDocType, TDocTypeExt) override
    {
        throw Exception(QStringLiteral("Диалог нового документа FMQ (TfrmNewFMQDoc) не подключен к документам"));
    }

private:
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
    if (!gHost)
        return;
    SetNewDocDialogs(gPrevious);
    gHost.reset();
}
