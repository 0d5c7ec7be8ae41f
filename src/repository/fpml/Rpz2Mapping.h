#pragma once

#include "documents/reference/RepozitCheckInfo.h"
#include "repository/fpml/Rpz2DocInfo.h"
#include "xml/schema/DataMapping.h"

#include <QString>

#include <memory>

class TDetailsTree;
class TXsdSchemaTree;

// The mapping of one open schema-driven repository document: the base's
// datasets over the cached schema tree, with a rule tree of the document's
// own (its message type, product and options) linked to the cached tree for
// the mapping's life, the "LEI, SNILS" column of each party identifier and,
// for an answer, the stub of its original message.
class TRpz2Mapping : public TDocMapping
{
public:
    // The info is copied; the options file ("RepositoryDocumentOptions.xml"
    // beside the schema) is read now. The tree is borrowed: it must outlive
    // the mapping (the cache keeps it for the whole run).
    TRpz2Mapping(const TRpz2DocInfo& info, const QString& optionsFileName, TXsdSchemaTree* infoTree);
    // Unlinks and frees the document rule tree with every rule in it.
    ~TRpz2Mapping() override;

    TDetailsTree* DocTree() const { return FDocTree.get(); }
    const TRpz2DocInfo& Info() const { return FInfo; }
    QString ProductName() const { return FProductName; }
    QString ProductNameNS() const { return FProductNameNS; }
    TAnswerDocAnketaType AnswerDocAnketaType() const { return FAnswerDocAnketaType; }
    // One line per mapping, depth first, indented by a TAB per level: its
    // node's names, data type, type class and whether it has a dataset.
    QString MappingDesc() const;

    // The root's namespace declarations, fpmlVersion and schema locations, one a line.
    QString GetNamespaceDecls() const override;
    QString GetRootAttributes() const { return GetNamespaceDecls(); }
    void AfterCreateMappings() override;
    bool IsRawXmlNode(const TDataNode* node) const override;

private:
    void ReadOptions(const QString& fileName);
    void AddPartyIdColumns();
    void AddOriginalMessageStub();
    bool IsAnswer() const { return FAnswerDocAnketaType != adatAny; }

    std::unique_ptr<TDetailsTree> FDocTree;
    TRpz2DocInfo FInfo;
    QString FProductName;
    QString FProductNameNS;
    TAnswerDocAnketaType FAnswerDocAnketaType = adatAny;
};

// The document rules of the repository formats for the mapping's message
// type, product and events model, attached to its document tree.
void AttachRpz2DocumentRules(TRpz2Mapping& mapping);
