// The message schema package as the chain stores it for formats 4.2 and 4.3.
#include "FpmlDatabaseTest.h"
#include "FpmlTestSupport.h"

#include "xml/XSDContainer.h"

#include <QDir>
#include <QFileInfo>

namespace {

using SchemaPackageTest = FpmlDatabaseTest;

// For each key, 41 and 42, the package is unpacked through the container, compared with the
// package directory byte for byte, and then used to load a small message. A listing alone would
// miss a file with the right name and damaged content.
TEST_F(SchemaPackageTest, BothFormatsUnpackThePackageAndOpenAMessageWithIt)
{
    const QStringList files = QDir(PackageDir()).entryList(QDir::Files, QDir::Name);
    ASSERT_TRUE(files.contains(QStringLiteral("kvb-ext-merged-schema.xsd")));
    ASSERT_TRUE(files.contains(QStringLiteral("RepositoryDocumentOptions.xml")));
    TXSDContainerZelt container;
    for (const qint64 key : {41, 42}) {
        const QString schema = container.Get(key, true);
        EXPECT_EQ(QFileInfo(schema).fileName(), QStringLiteral("kvb-ext-merged-schema.xsd")) << key;
        const QDir unpacked = QFileInfo(schema).dir();
        // Both listings are sorted by name, so a missing file, an extra one or a renamed one makes
        // the lists differ.
        EXPECT_EQ(unpacked.entryList(QDir::Files, QDir::Name), files) << key;
        for (const QString& name : files)
            EXPECT_EQ(ReadBytes(unpacked.filePath(name)), ReadBytes(PackageDir() + QLatin1Char('/') + name))
                << key << " " << name.toStdString();

        // Declared before the mapping, so it is destroyed after it; the mapping is built on a tree
        // pointer obtained from this cache.
        TXsdCache cache;
        TRpz2Mapping mapping(InfoOf("CM010", ""), unpacked.filePath(QStringLiteral("RepositoryDocumentOptions.xml")),
                             cache.GetXsdTree(schema));
        const QString message = dir.file(QStringLiteral("m.xml"));
        // Both passes use the same path. On the first there is nothing to remove, and the false
        // result is ignored.
        QFile::remove(message);
        WriteBytes(message, Message("nonpublicExecutionReport",
                                    "<header><messageId>M-1</messageId><sentBy>P00000000001</sentBy>"
                                    "<creationTimestamp>2026-03-02T10:11:12</creationTimestamp></header>"
                                    "<party id=\"Sender\"><partyId>P00000000001</partyId></party>"));
        mapping.LoadData(message);
        EXPECT_TRUE(mapping.LoadErrors().isEmpty()) << key;
        EXPECT_EQ(mapping.ItemAt(0)->Find(QStringLiteral("header|messageId"))->AsString(), QStringLiteral("M-1"));
    }
}

} // namespace
