#pragma once

#include "core/Exceptions.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TXsdSchemaTree;

// The namespaces of the repository's FpML messages.
extern const QString Rpz2FpmlNS;    // the FpML 5 recordkeeping view, the messages' default namespace
extern const QString Rpz2FpmlExtNS; // the FpML 5 extension namespace
extern const QString Rpz2KvbExtNS;  // the depository's extension: the recordkeeping namespace + "/kvb-ext"

// An operation the repository formats do not allow (an unknown prefix).
ZELT_DECLARE_EXCEPTION(EInvalidRpz2Operation, Exception);

// The namespace of "fpml" (also of an empty prefix), "fpmlext" or "kvbext";
// any other prefix raises EInvalidRpz2Operation "Неизвестный префикс <prefix>".
QString GetRpz2NamespaceUri(const QString& prefix);

// The schema trees of the repository formats, one per schema file, each read
// and decorated once per run and shared by every document of its format.
// File names are compared without regard to letter case.
class TXsdCache
{
public:
    TXsdCache();
    ~TXsdCache();
    TXsdCache(const TXsdCache&) = delete;
    TXsdCache& operator=(const TXsdCache&) = delete;

    // The tree cached under the file name; nullptr when none.
    TXsdSchemaTree* FindXsdTree(const QString& fileName) const;
    // Appends an entry; the cache owns the tree from then on.
    void AddXsdTree(const QString& fileName, std::unique_ptr<TXsdSchemaTree> tree);
    // The cached tree of the schema file, built and decorated on the first
    // request. A schema that fails to load raises to the caller and is not
    // cached: the next request reads it again.
    TXsdSchemaTree* GetXsdTree(const QString& fileName);
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TXsdSchemaTree>>> FItems;
};

// The process-wide cache, made on the first call.
TXsdCache& GetXsdCache();

// The decoration of a new tree before its schema is loaded: the prefixes
// fpml, fpmlext, kvbext, xsd and xsi in this order, the substitution heads
// whose members are not offered, and the schema-level rules.
void PrepareRpz2SchemaTree(TXsdSchemaTree& tree);
// The schema-level rules of the repository formats (captions, defaults,
// occurrences, display order, identifiers), attached before the schema loads.
void AttachRpz2SchemaRules(TXsdSchemaTree& tree);
// The type replacements, attached once the schema is loaded; a replacement
// type the schema lacks raises EXsdSchemaError.
void AttachRpz2TypeReplacements(TXsdSchemaTree& tree);
