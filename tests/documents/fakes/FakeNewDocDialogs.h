#pragma once

#include "documents/ports/NewDocDialogs.h"

#include <QStringList>

#include <functional>

// New-document dialogs that make their document with the test's function
// when not cancelled; records "NewOrder <kind>", "NewFileDoc", "Execute",
// "RollBackCount <id>", and "Rollback <id>" when the test undoes the document
// itself (else the dialog's default undoing runs).
class FakeNewDocDialogs final : public INewDocDialogs
{
public:
    FakeNewDocDialogs() : m_previous(SetNewDocDialogs(this)) {}
    ~FakeNewDocDialogs() override { SetNewDocDialogs(m_previous); }

    std::unique_ptr<INewDocDialog> NewOrder(TDocTypeExt subtype) override
    {
        calls << QStringLiteral("NewOrder %1").arg(int(subtype));
        return std::make_unique<Dialog>(*this);
    }
    std::unique_ptr<INewDocDialog> NewTranzit(TTranzitDocType type, TDocTypeExt) override
    {
        calls << QStringLiteral("NewTranzit %1").arg(int(type));
        return std::make_unique<Dialog>(*this);
    }
    std::unique_ptr<INewDocDialog> NewFMQDoc(TTranzitDocType type, TDocTypeExt) override
    {
        calls << QStringLiteral("NewFMQDoc %1").arg(int(type));
        return std::make_unique<Dialog>(*this);
    }
    std::unique_ptr<INewDocDialog> NewFileDoc() override
    {
        calls << QStringLiteral("NewFileDoc");
        return std::make_unique<Dialog>(*this);
    }

    // Makes the new document's rows; its id.
    std::function<int()> create;
    // Undoes the document in place of the dialog's default; unset: the default.
    std::function<void(int docId)> rollback;
    bool cancel = false;
    QStringList calls;

private:
    class Dialog final : public INewDocDialog
    {
    public:
        explicit Dialog(FakeNewDocDialogs& owner) : m_owner(owner) {}
        bool Execute() override
        {
            m_owner.calls << QStringLiteral("Execute");
            if (m_owner.cancel)
                return false;
            m_docId = m_owner.create();
            return true;
        }
        int DocId() const override { return m_docId; }
        void RollBackCount() override { m_owner.calls << QStringLiteral("RollBackCount %1").arg(m_docId); }
        void Rollback() override
        {
            if (!m_owner.rollback)
                return INewDocDialog::Rollback();
            m_owner.calls << QStringLiteral("Rollback %1").arg(m_docId);
            m_owner.rollback(m_docId);
        }

    private:
        FakeNewDocDialogs& m_owner;
        int m_docId = -1;
    };

    INewDocDialogs* m_previous;
};
