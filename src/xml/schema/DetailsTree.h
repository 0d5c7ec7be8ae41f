#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TDataNode;
class TXsdType;

// The names a node of the schema tree is known by, and by which details are
// matched against it: its type's namespace and name and its own.
struct TNames
{
    QString TypeNameNS;
    QString TypeName;
    QString NodeNameNS;
    QString NodeName;
};
bool operator==(const TNames& a, const TNames& b);

// A path split into its items, outermost ancestor first, the node last.
using TNamesArray = QList<TNames>;

// Something known about a position of the schema tree that the schema itself
// cannot say. Searched by kind: a search for a kind finds that kind and the
// kinds derived from it, a search for TExtraDetails finds every kind.
class TExtraDetails
{
public:
    virtual ~TExtraDetails();
};

// A kind of details, as the searches take it: answers whether a detail is of
// the kind or of one derived from it.
using TExtraDetailsClass = bool (*)(const TExtraDetails*);

template <class T>
bool IsDetailsOf(const TExtraDetails* details)
{
    return dynamic_cast<const T*>(details) != nullptr;
}

// The kind T as a TExtraDetailsClass.
template <class T>
constexpr TExtraDetailsClass DetailsClass()
{
    return &IsDetailsOf<T>;
}

// No node is created or copied where it applies.
class TTerminatorDetails : public TExtraDetails
{
};

// The node is read-only in the editor.
class TReadOnlyDetails : public TExtraDetails
{
};

// A member of the substitution group of the head it is registered under: the
// member's data tree (owned) and the annotation of the member element.
class TSubstitutionDetails : public TExtraDetails
{
public:
    TSubstitutionDetails(TDataNode* aNode, const TXsdType* aTypeDef, const QString& aNodeNameNS,
                         const QString& aNodeName);
    ~TSubstitutionDetails() override;

    // The member's data tree; raises "Не смог создать дерево для типа " and the
    // type's name when there is none.
    TDataNode* Node() const;
    // The member's data tree or nullptr, without raising.
    TDataNode* NodeOrNull() const { return FNode.get(); }
    const TXsdType* TypeDef() const { return FTypeDef; }

    QString NodeNameNS;
    QString NodeName;
    QStringList AppInfo;
    QStringList Docs;

private:
    std::unique_ptr<TDataNode> FNode;
    const TXsdType* FTypeDef;
};

// The node holds an identifier.
class TIDDetails : public TExtraDetails
{
};

// The path, relative to the element holding the identifier, of the element
// whose value captions it.
class TIDCaptionDetails : public TExtraDetails
{
public:
    explicit TIDCaptionDetails(const QString& aXPath) : XPath(aXPath) {}
    QString XPath;
};

// The node refers to an identifier.
class TIDREFDetails : public TExtraDetails
{
};

// An attribute's default value, taken instead of the schema's.
class TAttrDefaultValue : public TExtraDetails
{
public:
    explicit TAttrDefaultValue(const QString& aDefaultValue) : DefaultValue(aDefaultValue) {}
    QString DefaultValue;
};

// The node's caption.
class TCaptionDetails : public TExtraDetails
{
public:
    explicit TCaptionDetails(const QString& aCaption) : Caption(aCaption) {}
    QString Caption;
};

// The alternative of a choice chosen by default.
class TChoiceDefaultDetails : public TExtraDetails
{
public:
    explicit TChoiceDefaultDetails(int aIndex) : Index(aIndex) {}
    int Index;
};

// The node's maxOccurs, taken instead of the schema's.
class TMaxOccursDetails : public TExtraDetails
{
public:
    explicit TMaxOccursDetails(int aMaxOccurs) : MaxOccurs(aMaxOccurs) {}
    int MaxOccurs;
};

// The path of the sibling after which the node is shown (empty: first).
class TDisplayOrder : public TExtraDetails
{
public:
    explicit TDisplayOrder(const QString& aPrevPath) : PrevPath(aPrevPath) {}
    QString PrevPath;
};

// One entry of one level of the details tree: the names it matches, its
// specificity, the details attached here and the entries of the level above.
class TExtraInfo
{
public:
    TExtraInfo(const TNames& names, double score) : Names(names), Score(score) {}
    TExtraInfo(const TExtraInfo&) = delete;
    TExtraInfo& operator=(const TExtraInfo&) = delete;

    TNames Names;
    double Score;
    std::vector<std::unique_ptr<TExtraDetails>> Details;
    std::vector<std::unique_ptr<TExtraInfo>> Parents;
};

// A detail found, with the score of the entry it was found at.
struct TDetailsScore
{
    TExtraDetails* Details = nullptr;
    double Score = 0;
};

// The details a search found.
class TDetailsList
{
public:
    int Count() const { return int(FItems.size()); }
    TExtraDetails* DetailsAt(int index) const { return FItems.at(index).Details; }
    const TDetailsScore& At(int index) const { return FItems.at(index); }
    void Add(TExtraDetails* details, double score) { FItems.push_back({details, score}); }
    void Clear() { FItems.clear(); }
    // Highest score first; details of equal score in no defined order.
    void Sort();

private:
    std::vector<TDetailsScore> FItems;
};

// Details attached to positions of the schema tree under name paths, searched
// for a node most specific first.
//
// A path is items separated by "|", from an ancestor down to the node; each
// item is "type part#node part" or a node part alone; a part is "{namespace}name",
// "prefix:name" or a name alone. Structural nodes are named by their class and
// index among their siblings: "choice#" (any choice), "sequence#2" (a sequence
// that is the third child). A path's score is the product over its items of
// 1 + (type part given) + (node part given): longer, fuller paths score higher.
class TDetailsTree
{
public:
    TDetailsTree();
    virtual ~TDetailsTree();
    TDetailsTree(const TDetailsTree&) = delete;
    TDetailsTree& operator=(const TDetailsTree&) = delete;

    // Lines "prefix=namespace": the prefixes paths may use and XPath prints.
    QStringList Prefixes;
    // When set, choice, group, sequence and any ancestors are passed over while
    // the levels above a node are matched.
    bool SimpleSearch = false;

    // Frees every entry and its details; the prefixes and the links stay.
    virtual void Clear();

    // Attaches the detail (taking it) under the path; an empty path is an
    // internal error (EAssertionFailed).
    void AddDetails(const QString& name, TExtraDetails* details);
    void AddDetails(const TNamesArray& names, TExtraDetails* details);
    // The path split into its items.
    TNamesArray PathToNames(const QString& path) const;

    // Appends to details (which may be nullptr) every detail of the class that
    // applies to the node, sorted highest score first; true when any was found.
    bool SearchDetails(const TDataNode* node, TDetailsList* details, TExtraDetailsClass detailsClass) const;
    // The same for a node not built yet: its names, under the parent (nullptr:
    // only the node's own level is matched).
    bool SearchDetails(const TDataNode* parent, const TNames& names, TDetailsList* details,
                       TExtraDetailsClass detailsClass) const;
    // The highest-scored detail of the class that applies; nullptr when none.
    TExtraDetails* SearchDetails(const TDataNode* node, TExtraDetailsClass detailsClass) const;
    TExtraDetails* SearchDetails(const TDataNode* parent, const TNames& names, TExtraDetailsClass detailsClass) const;

    // Searches the tree (borrowed; it must outlive the link) after this one.
    void Link(TDetailsTree* tree);
    void Unlink(TDetailsTree* tree);
    int LinkCount() const { return int(FLinks.size()); }

    // The namespace of a known prefix, otherwise the text itself.
    QString NSOf(const QString& prefixOrNS) const;
    // The namespace of the prefix; empty when the prefix is unknown.
    QString PrefixToNS(const QString& prefix) const;
    // The prefix of the first line with the namespace, then the separator; empty when none.
    QString NSToPrefix(const QString& ns, const QString& separator) const;
    // The name, prefixed (prefix and ":") when its namespace is not the default one.
    QString PrefixedName(const QString& ns, const QString& name, const QString& defaultNS) const;

    // The top-level entries.
    const std::vector<std::unique_ptr<TExtraInfo>>& Entries() const { return FEntries; }

private:
    bool SearchLevel(const std::vector<std::unique_ptr<TExtraInfo>>& entries, const TNames& names,
                     const TDataNode* node, TDetailsList* details, TExtraDetailsClass detailsClass) const;
    bool SearchOwn(const TDataNode* parent, const TNames& names, TDetailsList* details,
                   TExtraDetailsClass detailsClass) const;

    std::vector<std::unique_ptr<TExtraInfo>> FEntries;
    std::vector<TDetailsTree*> FLinks;
};
