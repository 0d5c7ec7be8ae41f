#pragma once

#include "core/Exceptions.h"
#include "xml/schema/DetailsTree.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;
class TDataNode;
class TDocMapping;
class TIDMapping;
class TMemDataSet;
class TMemField;
class TXMLDocHelper;
class TXsdSchemaTree;
struct _xmlNode;

// A duplicate ID value; the field keeps its old value.
ZELT_DECLARE_EXCEPTION(EIDExists, Exception);
// A file the document cannot be read from: it does not parse, or the schema
// does not declare its root.
ZELT_DECLARE_EXCEPTION(EMappingLoadError, Exception);

class TDataMapping;
using TDataMappingEvent = std::function<void(TDataMapping&)>;
using TDataSetDeleteEvent = std::function<void(TDataMapping&, int recordIndex)>;

// One node of a schema-defined document held in memory: an element, attribute
// or compositor of the schema tree with the field holding its value, or a list
// mapping holding the records of a repeated element in a nested dataset.
//
// Four relations: parent/items (schema structure, owning), owner/children
// (dataset structure: the mapping whose dataset holds this field), XML parent/
// XML items (elements and attributes as they nest in the document) and the
// identity links of IDs, references and captions.
class TDataMapping
{
public:
    TDataMapping(TDataNode* xsdItem, TDataMapping* owner, TDataMapping* parent, TMemField* field);
    virtual ~TDataMapping();
    TDataMapping(const TDataMapping&) = delete;
    TDataMapping& operator=(const TDataMapping&) = delete;

    virtual void FieldChange(TMemField& field);
    virtual void FieldValidate(TMemField& field, const QVariant& value);

    // The value as XML text; writing brings the dataset into editing first.
    QString AsString() const;
    void SetAsString(const QString& value);

    int Count() const { return int(FItems.size()); }
    TDataMapping* ItemAt(int index) const { return FItems.at(index).get(); }
    int ChildrenCount() const { return int(FChildren.size()); }
    TDataMapping* ChildAt(int index) const { return FChildren.at(index); }
    int ParentIndex() const;
    int XmlItemCount() const { return int(FXmlItems.size()); }
    TDataMapping* XmlItemAt(int index) const { return FXmlItems.at(index); }

    bool Required() const;
    TDocMapping* Root() const;
    // The schema node; for a list mapping that of its single item.
    TDataNode* XsdNode() const;
    TDataNode* XsdItem() const { return FXsdItem; }
    TMemDataSet* DataSet() const { return FDataSet; }
    TMemField* Field() const { return FField; }
    TMemField* RecordIDField() const { return FRecordIDField; }
    TIDMapping* ID() const { return FID; }
    TDataMapping* Owner() const { return FOwner; }
    TDataMapping* Parent() const { return FParent; }
    TDataMapping* XmlParent() const { return FXmlParent; }
    const QList<TDataMapping*>& IDREFs() const { return FIDREF; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    void* Tag() const { return FTag; }
    void SetTag(void* value) { FTag = value; }
    QString XScheme() const { return FXScheme; }
    QString XsiType() const { return FXsiType; }
    void SetXsiType(const QString& value) { FXsiType = value; }
    QString HexSelf() const { return FHexSelf; }
    const QStringList& EditRenames() const { return FEditRenames; }

    TDataMappingEvent AfterScroll, BeforeScroll, OnNewRecord, OnCancel, OnChange;
    TDataSetDeleteEvent OnDeleteRecord;

    // The mapping at a name path below this one; nullptr when none.
    TDataMapping* Find(const QString& path) const;
    bool HasValues() const;
    bool IsForcedByParent() const;
    bool IsSelected(const TDataMapping* root) const;
    void ForceReadOnly();
    void MoveItem(int curIndex, int newIndex);
    // The references an update changed: each IDREF field with the bookmarks of its records.
    using TChangedRefs = std::vector<std::pair<TMemField*, std::vector<quint64>>>;
    // Sets every IDREF of the document holding the old ID to the new one (on the document mapping).
    TChangedRefs UpdateIDREFs(const QString& oldID, const QString& newID);
    bool DoSaveFieldValue() const;

    // Reading and writing XML.
    bool LoadElement(_xmlNode* element, QStringList& errors, bool selectPath, bool skipAttributes);
    void WriteXml(_xmlNode* node);
    _xmlNode* GetXmlNode();
    void ReplaceWithRawXml(_xmlNode* node, const QString& xml);

    // Builds the mapping of the node under this one (its parent); owner is
    // the mapping whose dataset gets the node's field.
    TDataMapping* AddMapping(TDataMapping* owner, TDataNode* node, bool selfRef);

    bool IsList() const { return !FXsdItem && FDataSet && FParent; }
    bool IsAttribute() const;
    bool IsElement() const;

protected:
    friend class TDocMapping;
    friend class TIDMapping;

    void CreateMappings();
    TDataNode* ExpandSelfRef(TDataNode* parentNode, TDataNode* child);
    TDataNode* FindRecodedNode(TDataNode* parentNode, TDataNode* child, QString& xsiType);
    void BindDataSet(TMemDataSet* dataSet);
    void SelectPath();
    void SetIDsActive(bool active);
    void AssignChildIDs(bool onlyEmpty);
    void DeleteRecordIDs();
    void UndoRenames();
    void ApplyFixedValues();
    void DeleteNestedRecords();
    int CurrentRID() const;
    void AddDataSetIDREFs(const QString& oldID, const QString& newID);

    TIDMapping* FCaptionID = nullptr;
    QList<TDataMapping*> FChildren;
    TMemField* FField = nullptr;
    TIDMapping* FID = nullptr;
    QList<TDataMapping*> FIDREF;
    std::vector<std::unique_ptr<TDataMapping>> FItems;
    TDataMapping* FOwner = nullptr;
    TDataMapping* FParent = nullptr;
    bool FReadOnly = false;
    int FRecordIDCounter = 0;
    int FSelfRefCount = 0;
    void* FTag = nullptr;
    QList<TDataMapping*> FXmlItems;
    TDataMapping* FXmlParent = nullptr;
    QString FXScheme;
    TDataNode* FXsdItem = nullptr;
    QString FXsiType;
    TMemDataSet* FDataSet = nullptr;
    QStringList FEditRenames;
    // The references each ID cleared while the record is edited took with it, for a cancel.
    QHash<QString, TChangedRefs> FClearedRefs;
    TMemField* FRecordIDField = nullptr;
    _xmlNode* FXmlNode = nullptr;
    QString FHexSelf;
    TDocMapping* FDoc = nullptr;
};

// The mapping of an element's attribute named exactly "id": its values are
// kept in the document's ID registry.
class TIDMapping : public TDataMapping
{
public:
    using TDataMapping::TDataMapping;
    void FieldChange(TMemField& field) override;
    void FieldValidate(TMemField& field, const QVariant& value) override;
    TDataMapping* CaptionMapping() const { return FCaptionMapping; }
    // The element whose ID this is.
    TDataMapping* Element() const { return FXmlParent; }

private:
    friend class TDataMapping;
    friend class TDocMapping;
    TDataMapping* FCaptionMapping = nullptr;
};

// Replaces the schema node it matches by a clone of its node, optionally renamed.
class TRecodeDetails : public TExtraDetails
{
public:
    // Takes the node; a non-empty name (and namespace) is written into it.
    TRecodeDetails(TDataNode* node, const QString& newName = QString(), const QString& newNameNS = QString());
    ~TRecodeDetails() override;
    TDataNode* Node() const { return FNode.get(); }
    QString NewName;
    QString NewNameNS;

private:
    std::unique_ptr<TDataNode> FNode;
};

// Lets the host decide whether a mapping's value is written.
class TSaveDetails : public TExtraDetails
{
public:
    virtual void SaveEvent(const TDataMapping& mapping, bool& doSave) const;
};

// The ID given to an element that has none: its name, else name_1, name_2 ...
class TAutoIDDetails : public TExtraDetails
{
public:
    virtual QString GetAutoID(const TDataMapping& mapping) const;
};

// "DATE" and the smallest free number from 1: DATE1, DATE2 ...
class TDateIDDetails : public TAutoIDDetails
{
public:
    QString GetAutoID(const TDataMapping& mapping) const override;
};

// Run after the value of the mapping changed.
class TFillUpDetails : public TExtraDetails
{
public:
    virtual void FillUp(TDataMapping& mapping) const = 0;
};

// The element's ID alone counts as a value.
class TPersistentIDDetails : public TIDDetails
{
};

// The root of a document's mapping tree: its single-record dataset, the ID
// registry, the load messages and the XML document.
class TDocMapping : public TDataMapping
{
public:
    TDocMapping(const QString& defaultNS, TXsdSchemaTree* infoTree);
    ~TDocMapping() override;

    // Declarations for the root's start tag, each preceded by a blank.
    virtual QString GetNamespaceDecls() const = 0;
    virtual void AfterCreateMappings() {}
    virtual bool IsRawXmlNode(const TDataNode* node) const;

    // Reads the file; raises EMappingLoadError (the model is then empty).
    void LoadData(const QString& fileName);
    // Writes the document; the target is replaced only when the whole document was written.
    void SaveToXml(const QString& fileName);
    void SaveToXml(QString& text);
    void SaveToStream(QIODevice& stream);

    QString UniqueID(const QString& prefix, bool allowPrefixOnly) const;
    void AddLog(const QString& message);

    TMemDataSet* IDDS() const { return FIDDS.get(); }
    TXsdSchemaTree* InfoTree() const { return FInfoTree; }
    const QStringList& LoadErrors() const { return FLoadErrors; }
    bool Loading() const { return FLoading; }
    QString DefaultNS() const { return FDefaultNS; }
    QString FileName() const { return FFileName; }
    TXMLDocHelper* XML() const { return FXML.get(); }
    TDataNode* XsdRoot() const { return FXsdRoot.get(); }

    TMemField *ActiveField = nullptr, *CaptionField = nullptr, *IDField = nullptr, *MappingField = nullptr,
              *NodeNameField = nullptr, *OwnerField = nullptr, *RecordIndexField = nullptr,
              *TypeNameField = nullptr, *TIDField = nullptr, *XmlField = nullptr, *XsdField = nullptr;

    // The 8 hexadecimal digits identifying a schema node or mapping while the document is open.
    QString HexOf(const void* object);
    // The element's name (or type name) with the prefix of its namespace.
    QString PrefixedNodeName(const TDataNode* node) const;
    QString PrefixedTypeName(const TDataNode* node) const;

    // Moves the registry to the row of the ID mapping in the record; false when none.
    bool LocateIDRow(const TIDMapping* mapping, int rid) const;
    bool LocateID(const QString& id) const;
    // Adds a registry row for the ID of the mapping in the current record of its owner.
    void AddIDRow(TIDMapping* mapping, const QString& id);
    QString IDCaption(const TIDMapping* mapping) const;

private:
    friend class TDataMapping;
    void Reset();
    void WriteDocument();

    std::unique_ptr<TMemDataSet> FOwnDataSet;
    std::unique_ptr<TMemDataSet> FIDDS;
    TXsdSchemaTree* FInfoTree;
    QStringList FLoadErrors;
    bool FLoading = false;
    QString FDefaultNS;
    QString FFileName;
    std::unique_ptr<TXMLDocHelper> FXML;
    std::unique_ptr<TDataNode> FXsdRoot;
    QHash<const void*, QString> FHexIDs;
    quint32 FNextHex = 0x10000000;
};
