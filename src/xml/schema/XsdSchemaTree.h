#pragma once

#include "xml/schema/DetailsTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TXsdModel;
class TXsdSchema;
class TXsdType;
class TXsdElement;
class TXsdCompositor;
class TXsdGroupRef;
class TXsdItem;
struct _xmlNode;

// The data type of a node, from its type class (in this order).
enum TDataType {
    dtComplex,
    dtChoice,
    dtGroup,
    dtSequence,
    dtUnion,
    dtList,
    dtBoolean,
    dtDecimal,
    dtInteger,
    dtPositiveInteger,
    dtNegativeInteger,
    dtNonNegativeInteger,
    dtNonPositiveInteger,
    dtDateTime,
    dtDate,
    dtTime,
    dtString,
    dtNormalizedString,
    dtToken,
    dtAnyURI,
    dtID,
    dtIDREF,
    dtIDREFS,
    dtAny
};

// The type class name of a data type ("complex", "choice" ... "any").
QString TypeClassName(TDataType type);
// The data type of a type class: the one of that exact name from "choice" on,
// dtComplex for any other ("int", "double", "gYear" ...).
TDataType DataTypeOfClass(const QString& typeClass);

// A numeric bound of a simple type.
struct TNumericLimit
{
    bool Defined = false;
    double Value = 0;
    // From minInclusive/maxInclusive rather than the exclusive facets.
    bool Inclusive = false;
};

// A schema item with the texts of its annotation.
class TAnnotatedNode
{
public:
    TAnnotatedNode() = default;
    virtual ~TAnnotatedNode() = default;
    TAnnotatedNode(const TAnnotatedNode&) = delete;
    TAnnotatedNode& operator=(const TAnnotatedNode&) = delete;

    // One line per xs:appinfo: "source=text", or the source alone for an empty text.
    QStringList AppInfo;
    // "source+lang=text" per xs:documentation; a later one of the same name replaces.
    QStringList Docs;
    QString ExplicitCaption;
    QString FixedValue;
    QString NodeName;

    // ExplicitCaption, else the Russian kvbr documentation, else the kvbr one without language.
    virtual QString GetCaption() const;
    QString Caption() const { return GetCaption(); }
    // The app info marks the item mandatory ("mre").
    bool ForcedMandatory() const;
    // The app info "frdig" as a number; 0 when absent or not a number.
    int Frdig() const;

    // The value of a "name=value" line of the list; empty when none.
    static QString ValueOf(const QStringList& lines, const QString& name);
    // Sets or replaces the "name=value" line.
    static void SetValue(QStringList& lines, const QString& name, const QString& value);
    // Reads the item's xs:annotation into AppInfo and Docs, then FixedValue
    // from its "fixed" attribute (empty when absent).
    void ReadAnnotation(const TXsdItem* item);
    void ReadAnnotation(_xmlNode* node);
};

// One node of the data tree made from a schema.
class TDataNode : public TAnnotatedNode
{
public:
    // Appends itself to the parent's children.
    explicit TDataNode(TDataNode* aParent);
    // Frees the children and enumeration entries and leaves the parent.
    ~TDataNode() override;

    QString DefaultValue;
    bool IsAbstract = false;
    bool IsAttribute = false;
    bool IsSubstitution = false;
    // -1 for unbounded.
    int MaxOccurs = 1;
    int MinOccurs = 1;
    QString NodeNameNS;
    bool Required = false;
    // The ancestor whose subtree this node repeats; it has no children of its own then.
    TDataNode* SelfRef = nullptr;
    QString TypeName;
    QString TypeNameNS;
    TNumericLimit MaxLimit;
    TNumericLimit MinLimit;

    TDataNode* Parent() const { return FParent; }
    QString TypeClass() const { return FTypeClass; }
    // Sets the data type too.
    void SetTypeClass(const QString& value);
    TDataType DataType() const { return FDataType; }
    // A choice, group, sequence or any node: no name of its own.
    bool IsStructural() const;

    int Count() const { return int(FItems.size()); }
    TDataNode* ChildAt(int index) const { return FItems.at(index); }
    const QList<TDataNode*>& ItemsList() const { return FItems; }
    // The children, for moving a replacement into a child's place.
    QList<TDataNode*>& Items() { return FItems; }
    int IndexOf(const TDataNode* child) const { return int(FItems.indexOf(const_cast<TDataNode*>(child))); }
    int EnumCount() const { return int(FEnums.size()); }
    TAnnotatedNode* EnumAt(int index) const { return FEnums.at(index); }
    // Takes the entry.
    TAnnotatedNode* AddEnum(const QString& value);
    // Enumeration entries, for rebuilding the list.
    QList<TAnnotatedNode*>& Enums() { return FEnums; }

    // Every non-empty name equals the node's.
    bool Matched(const TNames& names) const;
    // A structural node: its type class and its index among its siblings; any
    // other: its four names.
    TNames Names() const;
    // The path from the root, "/" between steps; a named node's step is its
    // name with the prefix of its namespace, a structural node's is empty, or
    // with xsdStyle its class, "#" and its index.
    QString XPath(bool xsdStyle, const TDetailsTree* detailsTree) const;
    // The parent's full name, "@" (attribute) or "|", then "{namespace}name"
    // (or the index among the siblings for a node without a name).
    QString FullName() const;

    // The inherited caption, else the type name; one trailing "." removed.
    QString GetCaption() const override;

    // A node of this node's class under the parent (the copying makes it).
    virtual TDataNode* NewOfSameClass(TDataNode* parent) const;

private:
    TDataNode* FParent;
    QString FTypeClass;
    TDataType FDataType = dtComplex;
    QList<TDataNode*> FItems;
    QList<TAnnotatedNode*> FEnums;
};

// The data tree built from loaded XSD schemas; a details tree, whose details
// stop branches, fix occurrences, give attribute defaults and hold the members
// of substitution groups.
class TXsdSchemaTree : public TDetailsTree
{
public:
    TXsdSchemaTree();
    ~TXsdSchemaTree() override;

    // Local names of substitution-group heads whose members are not registered.
    QStringList IgnoredNodes;

    // Clears IgnoredNodes and the schemas, then the details.
    void Clear() override;
    // True when the item's annotation has an xs:appinfo with source "ncf": it never enters the tree.
    virtual bool IsIgnored(const TXsdItem* item) const;

    // Reads the XSD file (with what it imports and includes; raises
    // EXsdSchemaError) and adds its schema.
    void LoadSchema(const QString& fileName);
    // Adds a schema and those it imports, each target namespace once, and
    // registers its substitution-group members.
    void LoadSchema(TXsdSchema* schemaDef);
    // The loaded schema of the target namespace; nullptr when none.
    TXsdSchema* FindSchema(const QString& ns) const;
    int SchemaCount() const { return int(FSchemas.size()); }
    TXsdSchema* SchemaDoc(int index) const { return FSchemas.at(index); }

    // The tree of a type without a node name (a document root); the caller owns a root.
    TDataNode* CreateDataTree(TDataNode* parent, const TXsdType* typeDef, bool isAttribute, bool ignoreTerminators);
    // The tree of a named node of the type; nullptr when the type is ignored or
    // a terminator applies.
    TDataNode* CreateDataTree(TDataNode* parent, const QString& nodeNameNS, const QString& nodeName,
                              const TXsdType* typeDef, bool isAttribute, bool ignoreTerminators);
    // Copies the node and its subtree under the parent; nullptr when a terminator applies.
    TDataNode* CloneNode(TDataNode* parent, const TDataNode* node);

private:
    void AddAttributes(TDataNode* node, const TXsdType* type);
    void AddContent(TDataNode* node, const TXsdType* type);
    void AddCompositor(TDataNode* parent, const TXsdCompositor* compositor, bool forced);
    void AddCompositorContent(TDataNode* parent, const TXsdCompositor* compositor, bool forced);
    void AddGroup(TDataNode* parent, const TXsdGroupRef* group, bool forced);
    void AddElement(TDataNode* parent, const TXsdElement* element);
    void SetOccurs(TDataNode* node, const QString& minOccurs, const QString& maxOccurs);
    void ReadEnumerationList(TDataNode* node, const TXsdType* type);
    void ReadEnumerations(TDataNode* node, const TXsdType* type);
    void MergeEnumerations(TDataNode* node, const TXsdType* type);
    bool Terminated(const TDataNode* parent, const TNames& names) const;
    bool TerminatedIndex(const TDataNode* parent) const;
    void SearchSubstitutions(const TDataNode* parent, const TNames& names, TDetailsList& found) const;

    std::vector<std::shared_ptr<TXsdModel>> FModels;
    std::vector<TXsdSchema*> FSchemas;
};
