/*
 * Stores extra facts about schema nodes in a tree keyed by names and matched from the node
 * upwards. AddDetails walks a path from its last item back to its first, one level per item, and
 * attaches the detail to the entry where the walk ends. A search starts at the top-level entries
 * with the node's own names and descends into Parents as it climbs to the node's ancestors,
 * collecting details with their scores. Directly linked trees are searched the same way, and the
 * combined list is then sorted. Prefixes are resolved when an entry is stored, so their lines must
 * be present before paths using them are added.
 */
#include "xml/schema/DetailsTree.h"

#include "core/Exceptions.h"
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include <algorithm>

bool operator==(const TNames& a, const TNames& b)
{
    return a.TypeNameNS == b.TypeNameNS && a.TypeName == b.TypeName && a.NodeNameNS == b.NodeNameNS
        && a.NodeName == b.NodeName;
}

TExtraDetails::~TExtraDetails() = default;

// Takes ownership of the node, which may be null; the type is only borrowed and must stay alive as
// long as Node() can be called.
TSubstitutionDetails::TSubstitutionDetails(TDataNode* aNode, const TXsdType* aTypeDef, const QString& aNodeNameNS,
                                           const QString& aNodeName)
    : NodeNameNS(aNodeNameNS), NodeName(aNodeName), FNode(aNode), FTypeDef(aTypeDef)
{
}

// Defined here because destroying the owned node needs the complete TDataNode, which the header
// only forward-declares.
TSubstitutionDetails::~TSubstitutionDetails() = default;

TDataNode* TSubstitutionDetails::Node() const
{
    if (!FNode)
        throw Exception(QStringLiteral("Не смог создать дерево для типа ") + (FTypeDef ? FTypeDef->Name : QString()));
    return FNode.get();
}

void TDetailsList::Sort()
{
    // The sort is stable, so equal scores keep the order in which the search found them: this tree
    // before linked ones, and later details of one entry before earlier ones.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TDetailsScore& a, const TDetailsScore& b) { return a.Score > b.Score; });
}

namespace {

// "{namespace}name", "prefix:name" or "name"; the prefix is left for the caller.
void splitPart(const QString& part, QString& ns, QString& name, bool& prefixed)
{
    prefixed = false;
    ns.clear();
    name.clear();
    // Braces are tested before the colon because a namespace may itself contain colons: "{urn:a}b"
    // gives urn:a and b. Without a closing brace the text is parsed as the other forms.
    if (part.startsWith(QLatin1Char('{'))) {
        const qsizetype close = part.indexOf(QLatin1Char('}'));
        if (close > 0) {
            ns = part.mid(1, close - 1);
            name = part.mid(close + 1);
            return;
        }
    }
    const qsizetype colon = part.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        ns = part.left(colon);
        name = part.mid(colon + 1);
        prefixed = true;
        return;
    }
    name = part;
}

// The "#" that ends the type part: the first one outside braces; -1 when none.
qsizetype typeSeparator(const QString& item)
{
    int depth = 0;
    for (qsizetype i = 0; i < item.size(); ++i) {
        const QChar c = item.at(i);
        // A "#" inside a namespace must not split the item: "{urn:a#b}T#n" splits at index 10, not
        // 6. The depth stops at 0 so that a stray "}" cannot hide a later separator.
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}'))
            depth = std::max(0, depth - 1);
        else if (c == QLatin1Char('#') && depth == 0)
            return i;
    }
    return -1;
}

// An empty field of the entry matches anything, but an empty searched field does not match a field
// the entry gives.
bool entryMatches(const TNames& entry, const TNames& searched)
{
    return (entry.TypeNameNS.isEmpty() || entry.TypeNameNS == searched.TypeNameNS)
        && (entry.TypeName.isEmpty() || entry.TypeName == searched.TypeName)
        && (entry.NodeNameNS.isEmpty() || entry.NodeNameNS == searched.NodeNameNS)
        && (entry.NodeName.isEmpty() || entry.NodeName == searched.NodeName);
}

} // namespace

TDetailsTree::TDetailsTree() = default;

TDetailsTree::~TDetailsTree() = default;

void TDetailsTree::Clear()
{
    FEntries.clear();
}

TNamesArray TDetailsTree::PathToNames(const QString& path) const
{
    TNamesArray result;
    for (const QString& item : path.split(QLatin1Char('|'))) {
        const qsizetype hash = typeSeparator(item);
        // Without a separator the whole item names the node and its type stays empty, which
        // matches any type.
        const QString typePart = hash < 0 ? QString() : item.left(hash);
        const QString nodePart = hash < 0 ? item : item.mid(hash + 1);
        TNames names;
        bool prefixed = false;
        splitPart(typePart, names.TypeNameNS, names.TypeName, prefixed);
        if (prefixed)
            names.TypeNameNS = NSOf(names.TypeNameNS);
        splitPart(nodePart, names.NodeNameNS, names.NodeName, prefixed);
        if (prefixed)
            names.NodeNameNS = NSOf(names.NodeNameNS);
        result.append(names);
    }
    return result;
}

void TDetailsTree::AddDetails(const QString& name, TExtraDetails* details)
{
    std::unique_ptr<TExtraDetails> owned(details);
    // Checked before splitting, since splitting an empty text yields one empty item, and that
    // would match every node.
    if (name.isEmpty())
        throw EAssertionFailed(QStringLiteral("Пустой путь для сведений о схеме"));
    AddDetails(PathToNames(name), owned.release());
}

void TDetailsTree::AddDetails(const TNamesArray& names, TExtraDetails* details)
{
    // Owned from the start, so the detail is freed if the path is rejected.
    std::unique_ptr<TExtraDetails> owned(details);
    if (names.isEmpty())
        throw EAssertionFailed(QStringLiteral("Пустой путь для сведений о схеме"));
    std::vector<std::unique_ptr<TExtraInfo>>* level = &FEntries;
    TExtraInfo* entry = nullptr;
    double score = 1;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        TNames item = names.at(i);
        item.TypeNameNS = NSOf(item.TypeNameNS);
        item.NodeNameNS = NSOf(item.NodeNameNS);
        // Entries are shared only on exact equality, not by the wildcard rule of searches: "b" and
        // "T#b" get separate entries even though both can match one node.
        const auto found = std::find_if(level->begin(), level->end(),
                                        [&](const std::unique_ptr<TExtraInfo>& e) { return e->Names == item; });
        if (found != level->end())
            entry = found->get();
        else {
            const bool typeGiven = !item.TypeNameNS.isEmpty() || !item.TypeName.isEmpty();
            const bool nodeGiven = !item.NodeNameNS.isEmpty() || !item.NodeName.isEmpty();
            // The factor multiplies the score of the level before. For "T#a|b", b scores 2 * 1 = 2
            // and T#a scores 3 * 2 = 6, so the longer path outranks a plain "b".
            level->push_back(std::make_unique<TExtraInfo>(item, (1 + int(typeGiven) + int(nodeGiven)) * score));
            entry = level->back().get();
        }
        score = entry->Score;
        level = &entry->Parents;
    }
    entry->Details.push_back(std::move(owned));
}

// The names belong to the level being matched and node is the parent of what they name. For "a|b",
// entry b matches first, then its Parents are searched with the names of b's parent, where the
// detail has score 4. A null list only asks whether anything matches.
bool TDetailsTree::SearchLevel(const std::vector<std::unique_ptr<TExtraInfo>>& entries, const TNames& names,
                               const TDataNode* node, TDetailsList* details, TExtraDetailsClass detailsClass) const
{
    // Only ancestors are skipped; the names searched for at the first level are used as given,
    // even if they are those of a structural node.
    if (SimpleSearch)
        while (node && node->IsStructural())
            node = node->Parent();
    TNames searched = names;
    searched.TypeNameNS = NSOf(searched.TypeNameNS);
    searched.NodeNameNS = NSOf(searched.NodeNameNS);
    bool found = false;
    for (const auto& entry : entries) {
        if (!entryMatches(entry->Names, searched))
            continue;
        // Of the details of one path the one attached last comes first: a
        // later rule overrides an earlier one of its kind.
        for (auto d = entry->Details.rbegin(); d != entry->Details.rend(); ++d)
            if (detailsClass(d->get())) {
                found = true;
                if (details)
                    details->Add(d->get(), entry->Score);
            }
        // With no ancestor left, longer paths cannot match. The recursive call stands before "||
        // found" because the reverse order would skip it after a first hit and lose its details.
        if (node && !entry->Parents.empty())
            found = SearchLevel(entry->Parents, node->Names(), node->Parent(), details, detailsClass) || found;
    }
    return found;
}

bool TDetailsTree::SearchOwn(const TDataNode* parent, const TNames& names, TDetailsList* details,
                             TExtraDetailsClass detailsClass) const
{
    return SearchLevel(FEntries, names, parent, details, detailsClass);
}

// Sorts the whole list, including whatever the caller had in it before the call.
bool TDetailsTree::SearchDetails(const TDataNode* parent, const TNames& names, TDetailsList* details,
                                 TExtraDetailsClass detailsClass) const
{
    bool found = SearchOwn(parent, names, details, detailsClass);
    // Calls SearchOwn, so links of a linked tree are not followed and trees linked to each other
    // cannot recurse endlessly.
    for (const TDetailsTree* linked : FLinks)
        found = linked->SearchOwn(parent, names, details, detailsClass) || found;
    if (details)
        details->Sort();
    return found;
}

bool TDetailsTree::SearchDetails(const TDataNode* node, TDetailsList* details, TExtraDetailsClass detailsClass) const
{
    return SearchDetails(node->Parent(), node->Names(), details, detailsClass);
}

TExtraDetails* TDetailsTree::SearchDetails(const TDataNode* node, TExtraDetailsClass detailsClass) const
{
    return SearchDetails(node->Parent(), node->Names(), detailsClass);
}

TExtraDetails* TDetailsTree::SearchDetails(const TDataNode* parent, const TNames& names,
                                           TExtraDetailsClass detailsClass) const
{
    TDetailsList found;
    if (!SearchDetails(parent, names, &found, detailsClass))
        return nullptr;
    // The result is borrowed from the tree that holds it and dangles once that tree is cleared or
    // destroyed.
    return found.DetailsAt(0);
}

void TDetailsTree::Link(TDetailsTree* tree)
{
    // A tree linked twice, or to itself, would report its details twice.
    if (tree && tree != this && std::find(FLinks.begin(), FLinks.end(), tree) == FLinks.end())
        FLinks.push_back(tree);
}

void TDetailsTree::Unlink(TDetailsTree* tree)
{
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), tree), FLinks.end());
}

QString TDetailsTree::PrefixToNS(const QString& prefix) const
{
    for (const QString& line : Prefixes) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq) == prefix)
            return line.mid(eq + 1);
    }
    return QString();
}

QString TDetailsTree::NSOf(const QString& prefixOrNS) const
{
    for (const QString& line : Prefixes) {
        // Split at the first "=", so the namespace may contain more of them; lines without one are
        // ignored.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq) == prefixOrNS)
            return line.mid(eq + 1);
    }
    return prefixOrNS;
}

QString TDetailsTree::NSToPrefix(const QString& ns, const QString& separator) const
{
    for (const QString& line : Prefixes) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.mid(eq + 1) == ns)
            return line.left(eq) + separator;
    }
    return QString();
}

// Compares namespaces as text without resolving prefixes. A namespace with no line in Prefixes
// yields the bare name, just as the default one does.
QString TDetailsTree::PrefixedName(const QString& ns, const QString& name, const QString& defaultNS) const
{
    return ns == defaultNS ? name : NSToPrefix(ns, QStringLiteral(":")) + name;
}
