#include "mainwindow/doclist/DocCategoryTree.h"

#include "core/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include <functional>

QString TDocCategoryItem::Text() const
{
    return CountUnRead != 0 ? Caption + QStringLiteral(" (%1)").arg(CountUnRead) : Caption;
}

void TDocCategoryItem::UpdateText()
{
    if (!node)
        return;
    node->setText(0, Text());
    QFont font = node->font(0);
    font.setBold(CountUnRead != 0);
    node->setFont(0, font);
}

std::vector<TDocCategoryItem> ReadDocCategories(const QSqlDatabase& connection)
{
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select\r\n  doc_categories.*\r\nfrom\r\n  doc_categories\r\n  join v_users_doc_categories_rights on "
                               "v_users_doc_categories_rights.doc_category_id = doc_categories.doc_category_id\r\norder by\r\n"
                               "  doc_categories.parent_code,\r\n  doc_categories.sort_order")))
        throw Exception(q.lastError().text());
    std::vector<TDocCategoryItem> items;
    while (q.next()) {
        TDocCategoryItem item;
        item.CategoryID = q.value(QStringLiteral("doc_category_id")).toInt();
        item.CategoryCode = q.value(QStringLiteral("code")).toString();
        item.ParentCode = q.value(QStringLiteral("parent_code")).toString();
        item.ImageIndex = q.value(QStringLiteral("image_index")).toInt();
        item.Caption = q.value(QStringLiteral("caption")).toString();
        item.SQL = q.value(QStringLiteral("sql_str")).toString();
        items.push_back(std::move(item));
    }
    return items;
}

void BuildCategoryTree(QTreeWidget& tree, std::vector<TDocCategoryItem>& items)
{
    tree.clear();
    std::function<void(QTreeWidgetItem*, const QString&)> addChildren = [&](QTreeWidgetItem* parent, const QString& code) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            TDocCategoryItem& item = items[i];
            // Top level: no parent code; below: the parent's code, compared as the database compares it.
            const bool mine = parent ? item.ParentCode.compare(code, Qt::CaseInsensitive) == 0 && !item.ParentCode.isEmpty()
                                     : item.ParentCode.isEmpty();
            if (!mine || item.node)
                continue;
            auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
            node->setData(0, Qt::UserRole, int(i));
            item.node = node;
            item.UpdateText();
            if (parent)
                parent->setExpanded(true);
            addChildren(node, item.CategoryCode);
        }
    };
    addChildren(nullptr, QString());
}
