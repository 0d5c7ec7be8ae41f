/*
 * Keeps the nodes of an owner tree and the owners behind them in step. AddNode makes every managed
 * node: the item goes to the tree's QStandardItemModel, and a record of item and owner info goes
 * into FNodes. Lookups by id or by node walk those records, so items put into the model elsewhere
 * are not found. The tree is held by raw pointer and must outlive the manager, whose destructor
 * clears it.
 */
#include "ownerlists/editor/TreeManager.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace {

constexpr int kImageIndexRole = Qt::UserRole + 1;

} // namespace

int TreeIconIndex(TTVIconType icon)
{
    return icon == itNotIcon ? -1 : int(icon);
}

QString TPersonInfo::ClientProps() const
{
    return QStringLiteral("%1\r\n%2 счет %3 (тип %4)").arg(ShortName, PersonCode, AccountCode, AccountType);
}

void TPersonInfo::Assign(const TPersonInfo& other)
{
    id = other.id;
    ShortName = other.ShortName;
    PersonCode = other.PersonCode;
    AccountType = other.AccountType;
    AccountCode = other.AccountCode;
}

TTreeManager::TTreeManager(QTreeView* tree)
{
    SetTreeList(tree);
}

TTreeManager::~TTreeManager()
{
    Clear();
}

void TTreeManager::SetTreeList(QTreeView* tree)
{
    FTree = tree;
    if (!FTree)
        return;
    // The new model is a child of the tree, so it goes with it.
    if (!qobject_cast<QStandardItemModel*>(FTree->model()))
        FTree->setModel(new QStandardItemModel(FTree));
    Clear();
}

QStandardItemModel* TTreeManager::Model() const
{
    return FTree ? qobject_cast<QStandardItemModel*>(FTree->model()) : nullptr;
}

void TTreeManager::Clear()
{
    QStandardItemModel* model = Model();
    if (!model)
        return;
    // The records go first, so none is left pointing at an item the model has deleted.
    FNodes.clear();
    FLastNode = nullptr;
    model->clear();
}

QStandardItem* TTreeManager::AddNode(QStandardItem* parent, const QString& text, std::unique_ptr<TPersonInfo> info,
                                     TTVIconType icon)
{
    QStandardItemModel* model = Model();
    if (!model)
        return nullptr;
    FTree->setUpdatesEnabled(false);
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    // appendRow hands the item to the model; FNodes keeps just a pointer to it.
    if (parent)
        parent->appendRow(item);
    else
        model->appendRow(item);
    FNodes.push_back({item, std::move(info)});
    if (parent)
        FTree->expand(parent->index());
    FLastNode = item;
    const int image = TreeIconIndex(icon);
    item->setData(image, kImageIndexRole);
    // An index beyond the images shows no icon yet stays readable through ImageIndex. Later
    // SetImages calls do not touch nodes already added.
    if (image >= 0 && image < FImages.size())
        item->setIcon(FImages.at(image));
    FTree->setUpdatesEnabled(true);
    return item;
}

QStandardItem* TTreeManager::NewRoot(const QString& AName, TTVIconType Icon)
{
    return AddNode(nullptr, AName, nullptr, Icon);
}

QStandardItem* TTreeManager::NewOwner(QStandardItem* ARootNode, std::unique_ptr<TPersonInfo> AOwner,
                                      TTVIconType Icon)
{
    // The text must be read before the owner is moved away.
    const QString text = AOwner ? AOwner->ClientProps() : QString();
    return AddNode(ARootNode, text, std::move(AOwner), Icon);
}

// The first match wins. The pointer leads into FNodes and is good only until the next node is
// added or Clear runs.
TTreeManager::TNode* TTreeManager::NodeOfId(int id)
{
    for (TNode& node : FNodes)
        if (node.info && node.info->id == id)
            return &node;
    return nullptr;
}

void TTreeManager::RefreshPerson(const TPersonInfo& APersonInfo)
{
    TNode* node = NodeOfId(APersonInfo.id);
    if (!node)
        return;
    node->info->Assign(APersonInfo);
    node->item->setText(node->info->ClientProps());
}

bool TTreeManager::ActivatePerson(int APerson_ID)
{
    TNode* node = NodeOfId(APerson_ID);
    if (!node)
        return false;
    FTree->setCurrentIndex(node->item->index());
    return true;
}

bool TTreeManager::ActivateNode(QStandardItem* ANode)
{
    // ANode is used only after a record matched it, so null or a foreign node just gives false.
    for (const TNode& node : FNodes)
        if (node.item == ANode) {
            FTree->setCurrentIndex(ANode->index());
            return true;
        }
    return false;
}

TPersonInfo* TTreeManager::GetPersonInfo(QStandardItem* ANode) const
{
    for (const TNode& node : FNodes)
        if (node.item == ANode)
            return node.info.get();
    return nullptr;
}

int TTreeManager::ImageIndex(const QStandardItem* ANode)
{
    const QVariant image = ANode ? ANode->data(kImageIndexRole) : QVariant();
    return image.isValid() ? image.toInt() : -1;
}

QStandardItem* TTreeManager::FocusedNode() const
{
    QStandardItemModel* model = Model();
    if (!model || !FTree->currentIndex().isValid())
        return nullptr;
    return model->itemFromIndex(FTree->currentIndex());
}

QStandardItem* TTreeManager::FocusedRoot() const
{
    QStandardItem* node = FocusedNode();
    // parent() is null for a top-level item, which ends the climb.
    while (node && node->parent())
        node = node->parent();
    return node;
}
