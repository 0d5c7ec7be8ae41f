#include "ErrorOf.h"
#include "UnloadersTestSupport.h"

#include "core/Singleton.h"
#include "documents/lookups/PrintForms.h"
#include "documents/ports/UnloaderRegistry.h"
#include "documents/ports/XSDContainer.h"
#include "unloaders/DocumentModelPorts.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program's registry and schema cache behind the document model's ports.
class DocumentModelPorts : public SharedDocumentsTest
{
protected:
    void TearDown() override
    {
        SetUnloaderRegistry(nullptr);
        SetXSDContainer(nullptr);
        TSingleton::ReleaseAll(); // the program's schema cache goes with the test's folder
        SharedDocumentsTest::TearDown();
    }
};

TEST_F(DocumentModelPorts, TheInstalledRegistryAndCacheServeTheDocumentModel)
{
    InstallDocumentModelPorts();
    // a descriptor whose unloader is not there: nothing to copy, the usual counter
    const int doc = AddDocument(QStringLiteral("TRANZIT"));
    EXPECT_FALSE(UnloaderRegistry().FindByOrderType(146, doc));
    EXPECT_FALSE(UnloaderRegistry().CopyBody(146, doc, 1, 2));
    EXPECT_EQ(UnloaderRegistry().GetCounterName(146), QStringLiteral("ORDER_NUM"));

    ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("temp")));
    Exec(QStringLiteral("update xml_schemas set xml_schema = convert_to('<schema/>', 'UTF8') where xml_schema_id = 31"));
    const QString copy = m_dir.file(QStringLiteral("doc.xsd"));
    CopyDocXSD(TDocumentDescId{dtTranzit, true, 235}, copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<schema/>"));
    EXPECT_EQ(ErrorOf([&] { CopyDocXSD(TDocumentDescId{dtOrder, false, -3}, copy); }),
              QStringLiteral("Не определена xsd-схема."));
}

} // namespace
