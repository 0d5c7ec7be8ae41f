#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// A reader of XSD schemas of our own over the libxml2 DOM: it gives the schema
// tree what it builds from (schemas with their target namespace, imports and
// global declarations; type, element, attribute, group and compositor
// definitions with the attributes and annotations written on them). Every item
// keeps the XML element it was read from, so its attributes are read as written
// and its annotation is found on it; the documents live as long as the model.
//
// A schema file and everything it imports or includes are read together into
// one model. Imports and includes are resolved only inside the folder of the
// file first read (the schema cache keeps a format's files there); a location
// that leads out of it, or names a network address, is refused. Every reference
// is resolved while reading, so a schema that names something that does not
// exist fails here, with its file and line.

// A schema that cannot be read: the file does not open or parse, a reference
// is not resolved, an import leads out of the schema's folder.
ZELT_DECLARE_EXCEPTION(EXsdSchemaError, Exception);

class TXsdModel;
class TXsdSchema;
class TXsdType;
class TXsdElement;
class TXsdAttribute;
class TXsdGroup;
class TXsdGroupRef;
class TXsdCompositor;

// The namespace of XML Schema itself.
extern const QString XsdNamespace;

// Something declared in a schema document.
class TXsdItem
{
public:
    virtual ~TXsdItem() = default;

    // The XML element the item was read from; nullptr for the built-in types.
    xmlNodePtr Node = nullptr;
    // The schema that declares it; nullptr for the built-in types.
    TXsdSchema* Schema = nullptr;

    // The attribute as written; empty when absent.
    QString Attr(const char* name) const;
    bool HasAttr(const char* name) const;
    // The attribute as written, or the fallback when absent.
    QString AttrOr(const char* name, const QString& fallback) const;
    // The XML element's name as written ("xs:sequence").
    QString RawName() const;
    // "<file>, строка <line>" of the item, for messages.
    QString Where() const;
    // The namespace a prefix stands for where the item is written (the
    // default namespace for an empty prefix); empty when none.
    QString NamespaceOfPrefix(const QString& prefix) const;
};

enum class TXsdDerivation {
    None,               // a complex type of its own content; a built-in type
    ComplexExtension,   // complexContent/extension
    ComplexRestriction, // complexContent/restriction
    SimpleExtension,    // simpleContent/extension
    SimpleRestriction,  // simpleContent/restriction of a complex type, restriction of a simple type
    List,               // a simple type's list
    Union               // a simple type's union
};

class TXsdType : public TXsdItem
{
public:
    // The type's name; an anonymous type is named after the element or
    // attribute that declares it, and has no name elsewhere.
    QString Name;
    // The target namespace of the declaring schema (XsdNamespace for built-ins).
    QString Namespace;
    bool IsComplex = false;
    bool IsBuiltIn = false;
    bool IsAbstract = false;
    TXsdDerivation Derivation = TXsdDerivation::None;
    // The base of a restriction or extension; nullptr otherwise (built-in types have none).
    TXsdType* BaseType = nullptr;
    // The type's own attributes in document order, attribute groups spelt out.
    std::vector<TXsdAttribute*> Attributes;
    // The type's own content: a compositor, or a group reference, or neither.
    TXsdCompositor* Compositor = nullptr;
    TXsdGroupRef* ContentGroup = nullptr;
    // The type's own xs:enumeration elements, in order.
    std::vector<xmlNodePtr> Enumerations;
    // The four numeric facets of the type itself, as written.
    std::optional<QString> MinInclusive, MinExclusive, MaxInclusive, MaxExclusive;
    // A list's item type; a union's named and inline member types.
    TXsdType* ItemType = nullptr;
    std::vector<TXsdType*> MemberTypes;
    std::vector<TXsdType*> InlineMemberTypes;
};

class TXsdElement : public TXsdItem
{
public:
    QString Name;
    // The target namespace of the schema that declares the element (of the
    // referenced global element for a reference): every element counts as qualified.
    QString Namespace;
    bool IsGlobal = false;
    // The global element a ref= names; nullptr for a declaration.
    TXsdElement* Ref = nullptr;
    TXsdType* Type = nullptr;
};

class TXsdAttribute : public TXsdItem
{
public:
    QString Name;
    QString Namespace;
    TXsdAttribute* Ref = nullptr;
    TXsdType* Type = nullptr;
};

enum class TXsdParticleKind { Element, Group, Compositor, Other };

// One child element of a compositor, in document order; Other stands for
// anything else written there (xs:any, an annotation), by its raw name.
struct TXsdParticle
{
    TXsdParticleKind Kind = TXsdParticleKind::Other;
    xmlNodePtr Node = nullptr;
    TXsdElement* Element = nullptr;
    TXsdGroupRef* Group = nullptr;
    TXsdCompositor* Compositor = nullptr;
};

class TXsdCompositor : public TXsdItem
{
public:
    // "sequence", "choice" or "all".
    QString Kind;
    std::vector<TXsdParticle> Particles;
};

class TXsdGroup : public TXsdItem
{
public:
    QString Name;
    TXsdCompositor* Compositor = nullptr;
};

// An xs:group ref= inside a type or compositor.
class TXsdGroupRef : public TXsdItem
{
public:
    TXsdGroup* Group = nullptr;
};

// One target namespace's schema: the document read and those it includes.
class TXsdSchema
{
public:
    QString TargetNamespace;
    // The file it was read from.
    QString FileName;
    // The document element of that file.
    xmlNodePtr Root = nullptr;
    TXsdModel* Model = nullptr;
    // The schemas its imports name, in the order of the imports.
    std::vector<TXsdSchema*> Imports;
    // Its global elements (its includes' too), in document order.
    std::vector<TXsdElement*> Elements;

    // The namespace a prefix stands for in this schema's document element; empty when none.
    QString NamespaceOfPrefix(const QString& prefix) const;
    TXsdType* FindType(const QString& name) const;
    TXsdElement* FindElement(const QString& name) const;

private:
    friend class TXsdModel;
    friend class TXsdReader;
    std::map<QString, xmlNodePtr> FTypeNodes, FElementNodes, FAttributeNodes, FGroupNodes, FAttributeGroupNodes;
};

// The schemas read from one file and what it imports and includes.
class TXsdModel
{
public:
    ~TXsdModel();
    TXsdModel(const TXsdModel&) = delete;
    TXsdModel& operator=(const TXsdModel&) = delete;

    // Reads the file with everything it imports and includes; raises EXsdSchemaError.
    static std::shared_ptr<TXsdModel> Load(const QString& fileName);

    // The schema of the file that was read.
    TXsdSchema* Root() const { return FRoot; }
    // Every schema of the model, in reading order.
    std::vector<TXsdSchema*> Schemas() const;
    // A named type or global element of a namespace (built-in types under
    // XsdNamespace); nullptr when none.
    TXsdType* FindType(const QString& ns, const QString& name) const;
    TXsdElement* FindElement(const QString& ns, const QString& name) const;

private:
    friend class TXsdReader;
    friend class TXsdSchema;
    TXsdModel() = default;

    std::vector<xmlDocPtr> FDocs;
    std::vector<std::unique_ptr<TXsdSchema>> FSchemas;
    std::vector<std::unique_ptr<TXsdItem>> FItems;
    std::map<QString, std::unique_ptr<TXsdType>> FBuiltIns;
    std::map<xmlNodePtr, TXsdItem*> FByNode;
    TXsdSchema* FRoot = nullptr;
};
