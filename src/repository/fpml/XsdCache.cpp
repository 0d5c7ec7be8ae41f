/*
 * Keeps one schema tree per file name for the whole run and hands out pointers it goes on owning.
 * A request that finds no tree builds one in a fixed order: namespace prefixes, ignored nodes and
 * schema rules first, then the schema itself, then the type replacements, which need the loaded
 * types to look up. The tree joins the cache only after all of this has succeeded.
 */
#include "repository/fpml/XsdCache.h"

#include "xml/schema/DataMapping.h"
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

const QString Rpz2FpmlNS = QStringLiteral("http://www.fpml.org/FpML-5/recordkeeping");
const QString Rpz2FpmlExtNS = QStringLiteral("http://www.fpml.org/FpML-5/ext");
const QString Rpz2KvbExtNS = QStringLiteral("http://www.fpml.org/FpML-5/recordkeeping/kvb-ext");

namespace {

const QString XsiNS = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Path and replacement type (of the first loaded schema) of every tree.
const struct
{
    const char* path;
    const char* type;
} kTypeReplacements[] = {
    {"fpml:Collateral#", "CollateralKvb"},
    {"fpmlext:CollateralValuation#", "CollateralValuationKvb"},
    {"fpml:FxAmericanExercise#", "FxBermudaExercise"},
    {"fpml:FxDigitalAmericanExercise#", "FxDigitalBermudaExercise"},
    {"fpml:EventStatusItem#", "EventStatusItemKvb"},
    {"fpmlext:RepoTransactionLeg#", "RepoTransactionLegKvb"},
    {"fpmlext:ForwardRepoTransactionLeg#", "ForwardRepoTransactionLegKvb"},
    {"fpmlext:Repo#", "RepoKvb"},
};

} // namespace

QString GetRpz2NamespaceUri(const QString& prefix)
{
    if (prefix.isEmpty() || prefix == QLatin1String("fpml"))
        return Rpz2FpmlNS;
    if (prefix == QLatin1String("fpmlext"))
        return Rpz2FpmlExtNS;
    if (prefix == QLatin1String("kvbext"))
        return Rpz2KvbExtNS;
    throw EInvalidRpz2Operation(QStringLiteral("Неизвестный префикс ") + prefix);
}

// --- TXsdCache ---

TXsdCache::TXsdCache() = default;
// Defined here because the header only forward-declares TXsdSchemaTree, and destroying the
// unique_ptr entries needs the complete type.
TXsdCache::~TXsdCache() = default;

TXsdSchemaTree* TXsdCache::FindXsdTree(const QString& fileName) const
{
    // Only letter case is evened out: "A.xsd" and "a.xsd" share a tree, while a relative and an
    // absolute path to one file make two entries.
    for (const auto& [name, tree] : FItems)
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return tree.get();
    return nullptr;
}

void TXsdCache::AddXsdTree(const QString& fileName, std::unique_ptr<TXsdSchemaTree> tree)
{
    // Duplicates are not checked: a second tree under a cached name is kept, but look-ups go on
    // returning the first. Growth of the vector moves the unique_ptrs and not the trees, so
    // pointers already handed out stay valid.
    FItems.emplace_back(fileName, std::move(tree));
}

TXsdSchemaTree* TXsdCache::GetXsdTree(const QString& fileName)
{
    if (TXsdSchemaTree* cached = FindXsdTree(fileName))
        return cached;
    // Built aside and cached only once whole: a tree whose schema failed to
    // load would otherwise serve every later document half-made.
    auto tree = std::make_unique<TXsdSchemaTree>();
    PrepareRpz2SchemaTree(*tree);
    tree->LoadSchema(fileName);
    AttachRpz2TypeReplacements(*tree);
    // Taken before the move, which leaves the unique_ptr empty.
    TXsdSchemaTree* result = tree.get();
    AddXsdTree(fileName, std::move(tree));
    return result;
}

TXsdCache& GetXsdCache()
{
    static TXsdCache cache;
    return cache;
}

void PrepareRpz2SchemaTree(TXsdSchemaTree& tree)
{
    // Each entry has the form "prefix=namespace".
    tree.Prefixes = QStringList{QStringLiteral("fpml=") + Rpz2FpmlNS, QStringLiteral("fpmlext=") + Rpz2FpmlExtNS,
                                QStringLiteral("kvbext=") + Rpz2KvbExtNS, QStringLiteral("xsd=") + XsdNamespace,
                                QStringLiteral("xsi=") + XsiNS};
    // The concrete product and event of a document come from its own type
    // replacement, not from a choice among every member of these groups.
    tree.IgnoredNodes = QStringList{QStringLiteral("additionalEvent"), QStringLiteral("product")};
    AttachRpz2SchemaRules(tree);
}

void AttachRpz2TypeReplacements(TXsdSchemaTree& tree)
{
    // Replacement types are sought in the first schema only. With no schema loaded the first row
    // already raises, with an empty file name in the message.
    TXsdSchema* first = tree.SchemaCount() > 0 ? tree.SchemaDoc(0) : nullptr;
    for (const auto& row : kTypeReplacements) {
        const QString typeName = QString::fromLatin1(row.type);
        const TXsdType* type = first ? first->FindType(typeName) : nullptr;
        if (!type)
            throw EXsdSchemaError(QStringLiteral("В XSD \"%1\" отсутствует тип замены \"%2\"")
                                      .arg(first ? first->FileName : QString(), typeName));
        TDataNode* node = tree.CreateDataTree(nullptr, type, false, false);
        // A throw here leaves the earlier rows attached; GetXsdTree still holds the tree in a
        // local unique_ptr then, so the partly decorated tree is destroyed with it.
        if (!node)
            throw EXsdSchemaError(QStringLiteral("Тип замены \"%1\" исключён из схемы").arg(typeName));
        tree.AddDetails(QString::fromLatin1(row.path), new TRecodeDetails(node));
    }
}
