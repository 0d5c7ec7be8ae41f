/*
 * Gives tests recording implementations of three document ports. Creating a fake installs it
 * through the port's Set function and keeps the implementation returned by it; destroying the fake
 * puts that one back. Two fakes of one port must therefore be destroyed in reverse order of
 * creation. Calls made meanwhile end up in public lists for the test to compare.
 */
#pragma once

#include "documents/ports/OrderEditorFactory.h"
#include "documents/ports/UnloaderRegistry.h"
#include "documents/ports/XSDContainer.h"

#include <QStringList>

// Stand-ins for the ports' real implementations, installed while they live.

// Records each copy as "<kind> <version|descriptor> <id> -> <file>[ (overwrite)]".
class FakeXSDContainer final : public IXSDContainer
{
public:
    FakeXSDContainer() : m_previous(SetXSDContainer(this)) {}
    ~FakeXSDContainer() override { SetXSDContainer(m_previous); }

    void Copy(const TDocumentDescId& format, const QString& fileName, bool overwrite) override
    {
        // The texts are passed in one arg call, so a "%1" inside a file name is not replaced
        // again.
        copies << QStringLiteral("%1 %2 %3 -> %4%5")
                      .arg(DocTypeToCode(format.DocType),
                           format.UseDocVersion ? QStringLiteral("version") : QStringLiteral("descriptor"),
                           QString::number(format.Id), fileName,
                           overwrite ? QStringLiteral(" (overwrite)") : QString());
    }

    QStringList copies;

private:
    IXSDContainer* m_previous;
};

// Records the previews asked for.
class FakeOrderEditorFactory final : public IOrderEditorFactory
{
public:
    FakeOrderEditorFactory() : m_previous(SetOrderEditorFactory(this)) {}
    ~FakeOrderEditorFactory() override { SetOrderEditorFactory(m_previous); }

    // The second argument is ignored and nothing is opened.
    void ShowPreview(int docId, QObject*) override { previews << docId; }

    QList<int> previews;

private:
    IOrderEditorFactory* m_previous;
};

// Knows an unloader for every descriptor; records each copy as
// "<descriptor> (doc <source document>): <source> -> <destination>".
class FakeUnloaderRegistry final : public IUnloaderRegistry
{
public:
    FakeUnloaderRegistry() : m_previous(SetUnloaderRegistry(this)) {}
    ~FakeUnloaderRegistry() override { SetUnloaderRegistry(m_previous); }

    bool FindByOrderType(int, int) override { return true; }
    // Reports success without touching the database; the entry in copies is its whole effect.
    bool CopyBody(int orderDescId, int sourceDocId, int sourceId, int destinationId) override
    {
        copies << QStringLiteral("%1 (doc %2): %3 -> %4").arg(orderDescId).arg(sourceDocId).arg(sourceId).arg(destinationId);
        return true;
    }
    // Gives the same counter for whatever descriptor is asked.
    QString GetCounterName(int) override { return QStringLiteral("ORDER_NUM"); }

    QStringList copies;

private:
    IUnloaderRegistry* m_previous;
};
