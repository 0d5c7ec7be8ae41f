#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

// The pictures of the owner tree's nodes, in the order of the tree's image
// list: a node's image index is the ordinal, itNotIcon gives none.
enum TTVIconType {
    itNewFolder,
    itChangeFolder,
    itPlus,
    itMinus,
    itChangeAnket,
    itChangeBankProp,
    itChangeRest,
    itChangeAll,
    itNotIcon
};
// The image index of an icon type; -1 for itNotIcon.
int TreeIconIndex(TTVIconType icon);

// The owner an owner node of the tree stands for: the shareholder's and his
// register list's ids and what the node shows of him.
class TPersonInfo
{
public:
    TPersonInfo() = default;
    virtual ~TPersonInfo() = default;

    int id = 0;
    int RegisterId = 0;
    QString ShortName;
    QString PersonCode;
    QString AccountType;
    QString AccountCode;

    // The node text: the name, then the code with the account and its type.
    QString ClientProps() const;
    // Takes over what the node shows and the id; the register list stays.
    void Assign(const TPersonInfo& other);
};

// The nodes of the owner-list editor's tree: top-level folders and, under
// them, one node per owner carrying its TPersonInfo, which the manager owns.
// Owners are found, focused and refreshed by the shareholder's id; only nodes
// added through the manager count. The tree and its model stay the caller's.
// Main thread.
class TTreeManager
{
public:
    // The tree's model must be a QStandardItemModel (one is set when it has none).
    explicit TTreeManager(QTreeView* tree);
    ~TTreeManager();
    TTreeManager(const TTreeManager&) = delete;
    TTreeManager& operator=(const TTreeManager&) = delete;

    QTreeView* TreeList() const { return FTree; }
    // A new tree clears the manager.
    void SetTreeList(QTreeView* tree);
    // The pictures the image indexes stand for; none by default.
    void SetImages(const QList<QIcon>& images) { FImages = images; }

    // Frees every owner's info and removes every node of the tree.
    void Clear();
    int NodeCount() const { return int(FNodes.size()); }
    QStandardItem* LastNode() const { return FLastNode; }

    // A top-level folder node named AName.
    QStandardItem* NewRoot(const QString& AName, TTVIconType Icon);
    // An owner node under ARootNode; the manager takes AOwner.
    QStandardItem* NewOwner(QStandardItem* ARootNode, std::unique_ptr<TPersonInfo> AOwner, TTVIconType Icon);
    // The owner node of the info's id takes over what it shows; nothing
    // without one. The argument stays the caller's.
    void RefreshPerson(const TPersonInfo& APersonInfo);
    // Focuses the owner node of the id; False when there is none.
    bool ActivatePerson(int APerson_ID);
    // Focuses the node when the manager added it; False (the focus kept) otherwise.
    bool ActivateNode(QStandardItem* ANode);
    // The node's owner; null for folders and foreign nodes.
    TPersonInfo* GetPersonInfo(QStandardItem* ANode) const;
    // The image index a node was given; -1 without one.
    static int ImageIndex(const QStandardItem* ANode);
    QStandardItem* FocusedNode() const;
    // The top-level node above the focused one (itself when top-level); null
    // when nothing is focused.
    QStandardItem* FocusedRoot() const;

private:
    struct TNode
    {
        QStandardItem* item;
        std::unique_ptr<TPersonInfo> info;
    };
    QStandardItemModel* Model() const;
    QStandardItem* AddNode(QStandardItem* parent, const QString& text, std::unique_ptr<TPersonInfo> info,
                           TTVIconType icon);
    TNode* NodeOfId(int id);

    QTreeView* FTree = nullptr;
    std::vector<TNode> FNodes;
    QStandardItem* FLastNode = nullptr;
    QList<QIcon> FImages;
};
