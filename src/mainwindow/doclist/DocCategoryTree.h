#pragma once

#include <QSqlDatabase>
#include <QString>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// One category the user may see, carried by its tree node.
struct TDocCategoryItem
{
    QTreeWidgetItem* node = nullptr;
    int CategoryID = 0;
    QString CategoryCode;
    QString ParentCode; // empty for a top-level category
    int ImageIndex = 0;
    QString Caption;
    QString SQL;
    int CountUnRead = 0;

    // The node text: the caption, with " (n)" while n documents are unread.
    QString Text() const;
    void UpdateText();
};

// The categories the session's user may see, in parent and sort order.
std::vector<TDocCategoryItem> ReadDocCategories(const QSqlDatabase& connection);
// Fills the tree: children under the node whose code they name as parent,
// in the order read, each parent expanded. The items keep their nodes; the
// node's data (Qt::UserRole) is the item's index.
void BuildCategoryTree(QTreeWidget& tree, std::vector<TDocCategoryItem>& items);
