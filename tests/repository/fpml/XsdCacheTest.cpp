// The cache of decorated schema trees of the repository formats.
#include "FpmlTestSupport.h"

#include "xml/schema/DataMapping.h"
#include "xml/schema/DetailsTree.h"
#include "xml/schema/XsdModel.h"

#include <QFileInfo>

namespace {

// The tests compare pointers, not contents: an upper-case and a lower-case path must lead to the
// very tree the first request built, with the count still 1. A second load of the same schema
// would give an equal tree at another address and fail here.
TEST(XsdCacheTest, APathInOtherLetterCaseGivesTheSameTree)
{
    TXsdCache cache;
    TXsdSchemaTree* tree = cache.GetXsdTree(PackageSchema());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(cache.GetXsdTree(PackageSchema().toUpper()), tree);
    EXPECT_EQ(cache.FindXsdTree(PackageSchema().toLower()), tree);
    EXPECT_EQ(cache.Count(), 1);
    // Equal addresses from two calls show that the function hands out one shared cache, not a new
    // one each time.
    EXPECT_EQ(&GetXsdCache(), &GetXsdCache());
}

TEST(XsdCacheTest, ATreeIsDecoratedWithThePrefixesHeadsAndReplacements)
{
    TXsdCache cache;
    TXsdSchemaTree* tree = cache.GetXsdTree(PackageSchema());
    const QStringList prefixes{
        QStringLiteral("fpml=http://www.fpml.org/FpML-5/recordkeeping"),
        QStringLiteral("fpmlext=http://www.fpml.org/FpML-5/ext"),
        QStringLiteral("kvbext=http://www.fpml.org/FpML-5/recordkeeping/kvb-ext"),
        QStringLiteral("xsd=http://www.w3.org/2001/XMLSchema"),
        QStringLiteral("xsi=http://www.w3.org/2001/XMLSchema-instance")};
    // List equality includes the order, so the prefixes must come in this sequence, not merely be
    // present.
    EXPECT_EQ(tree->Prefixes, prefixes);
    EXPECT_EQ(tree->IgnoredNodes, (QStringList{QStringLiteral("additionalEvent"), QStringLiteral("product")}));
    // Each replacement applies to a node of its type and maps the extension's type.
    const struct
    {
        const char* typeNS;
        const char* type;
        const char* replacement;
    } rows[] = {
        {"http://www.fpml.org/FpML-5/recordkeeping", "Collateral", "CollateralKvb"},
        {"http://www.fpml.org/FpML-5/ext", "CollateralValuation", "CollateralValuationKvb"},
        {"http://www.fpml.org/FpML-5/recordkeeping", "FxAmericanExercise", "FxBermudaExercise"},
        {"http://www.fpml.org/FpML-5/recordkeeping", "FxDigitalAmericanExercise", "FxDigitalBermudaExercise"},
        {"http://www.fpml.org/FpML-5/recordkeeping", "EventStatusItem", "EventStatusItemKvb"},
        {"http://www.fpml.org/FpML-5/ext", "RepoTransactionLeg", "RepoTransactionLegKvb"},
        {"http://www.fpml.org/FpML-5/ext", "ForwardRepoTransactionLeg", "ForwardRepoTransactionLegKvb"},
        {"http://www.fpml.org/FpML-5/ext", "Repo", "RepoKvb"},
    };
    // The node name is the same in each row, so the rows are told apart by type name and namespace
    // alone. For example, Repo in the ext namespace must lead to RepoKvb.
    for (const auto& row : rows) {
        TNames names;
        names.TypeNameNS = QString::fromLatin1(row.typeNS);
        names.TypeName = QString::fromLatin1(row.type);
        names.NodeName = QStringLiteral("any");
        // The cast is not checked at run time; it relies on the search returning details of the
        // class it was asked for. A null result stays null through the cast and stops the test at
        // the assertion below.
        auto* recode = static_cast<TRecodeDetails*>(tree->SearchDetails(nullptr, names, DetailsClass<TRecodeDetails>()));
        ASSERT_NE(recode, nullptr) << row.type;
        EXPECT_EQ(recode->Node()->TypeName, QString::fromLatin1(row.replacement)) << row.type;
        // The types being replaced come from two namespaces, but each replacement is in the
        // kvb-ext one.
        EXPECT_EQ(recode->Node()->TypeNameNS, Rpz2KvbExtNS) << row.type;
    }
}

// One cache goes through three states of the same path: a file that cannot be parsed, a package
// without a needed type, and a whole package. Neither failure may leave an entry, or the last
// request would not read the mended file.
TEST(XsdCacheTest, ASchemaThatFailsToLoadIsNotCachedAndIsReadAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString schema = dir.filePath(QStringLiteral("kvb-ext-merged-schema.xsd"));
    // The start tag is never closed, so the text is not well-formed XML and loading must throw.
    WriteBytes(schema, "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");
    TXsdCache cache;
    EXPECT_THROW(cache.GetXsdTree(schema), EXsdSchemaError);
    EXPECT_EQ(cache.FindXsdTree(schema), nullptr);
    EXPECT_EQ(cache.Count(), 0);
    // A package that lacks a replacement type is refused as well.
    for (const char* name : {"fpml-recordkeeping-merged-schema.xsd", "fpml-ext-merged-schema.xsd"})
        ASSERT_TRUE(QFile::copy(PackageDir() + QLatin1Char('/') + QString::fromLatin1(name),
                                dir.filePath(QString::fromLatin1(name))));
    QByteArray own = ReadBytes(PackageSchema());
    // Only the declared name changes. The two schemas copied beside it stay as they are, so the
    // refusal has to come from the absent RepoKvb.
    own.replace("name=\"RepoKvb\"", "name=\"RepoOther\"");
    QFile::remove(schema);
    WriteBytes(schema, own);
    // A try block is used because the message is examined too: it must name the absent type. The
    // failure line is reached only when nothing was thrown.
    try {
        cache.GetXsdTree(schema);
        ADD_FAILURE() << "a package without RepoKvb was cached";
    } catch (const EXsdSchemaError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("RepoKvb"))) << e.message().toStdString();
    }
    EXPECT_EQ(cache.Count(), 0);
    // Mended, the next request reads it again.
    QFile::remove(schema);
    // QFile::copy does not overwrite and returns false when the target exists, so the altered
    // schema has to be removed first.
    ASSERT_TRUE(QFile::copy(PackageSchema(), schema));
    TXsdSchemaTree* tree = cache.GetXsdTree(schema);
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->SchemaCount(), 0);
    EXPECT_EQ(cache.Count(), 1);
}

// An empty prefix gives the same namespace as fpml, and the kvbext one is the fpml namespace with
// a suffix. An unknown prefix throws instead of returning an empty string.
TEST(XsdCacheTest, NamespacesOfThePrefixes)
{
    EXPECT_EQ(GetRpz2NamespaceUri(QString()), Rpz2FpmlNS);
    EXPECT_EQ(GetRpz2NamespaceUri(QStringLiteral("fpml")), Rpz2FpmlNS);
    EXPECT_EQ(GetRpz2NamespaceUri(QStringLiteral("fpmlext")), Rpz2FpmlExtNS);
    EXPECT_EQ(GetRpz2NamespaceUri(QStringLiteral("kvbext")), Rpz2FpmlNS + QStringLiteral("/kvb-ext"));
    try {
        GetRpz2NamespaceUri(QStringLiteral("x"));
        ADD_FAILURE() << "an unknown prefix passed";
    } catch (const EInvalidRpz2Operation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неизвестный префикс x"));
    }
}

} // namespace
