/*
 * Shows the rights of one selected subject as check trees over a shared rights model, with a tree
 * for actions, one for document categories and one for directories. The trees keep no rights
 * themselves: a node carries an id, and its mark is read back from the model. A click reaches
 * ItemChanged, which lets the subclass record or refuse it, announces a recorded change and then
 * redraws the marks. BuildDocTree has to run before ShowSubject, which only repaints nodes that
 * already exist.
 */
#include "mainwindow/admin/RightTreeFrames.h"

#include "core/MsgDialogs.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/DocTypesTuneForm.h"
#include "mainwindow/admin/RightsModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

Qt::CheckState ToQt(TCheckState state)
{
    switch (state) {
    case TCheckState::Checked:
        return Qt::Checked;
    case TCheckState::Partial:
        return Qt::PartiallyChecked;
    case TCheckState::Unchecked:
        break;
    }
    return Qt::Unchecked;
}

TCheckState FromQt(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return TCheckState::Checked;
    case Qt::PartiallyChecked:
        return TCheckState::Partial;
    case Qt::Unchecked:
        break;
    }
    return TCheckState::Unchecked;
}

// The id stored by AddNode under UserRole; toInt gives 0 for an item that carries none.
int IdOf(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toInt();
}

} // namespace

TBaseRightTreeFrame::TBaseRightTreeFrame(const QString& caption, TPermissionsModel& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    lbCaption = new QLabel(caption, this);
    RightsTree = new QTreeWidget(this);
    RightsTree->setHeaderHidden(true);
    RightsTree->setColumnCount(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbCaption);
    layout->addWidget(RightsTree, 1);
    // The signal also fires when code sets a mark, which is why ShowSubject raises m_showing.
    connect(RightsTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ItemChanged(item); });
}

QTreeWidgetItem* TBaseRightTreeFrame::AddNode(QTreeWidgetItem* parent, int id, const QString& text, const QString& hint)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(RightsTree);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, id);
    if (!hint.isEmpty())
        item->setToolTip(0, hint);
    // Without the user-tristate flag a click gives only a checked or an unchecked mark; the
    // partial one comes from the model.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Qt draws a check box only for an item whose check state has been set.
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// Walks the tree level by level through a queue, so nodes at any depth get their mark from
// StateOf. m_showing must stay raised meanwhile: a setCheckState that alters a mark emits
// itemChanged, which would otherwise be taken for a click and written to the model.
void TBaseRightTreeFrame::ShowSubject()
{
    m_showing = true;
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < RightsTree->topLevelItemCount(); ++i)
        pending << RightsTree->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        item->setCheckState(0, ToQt(StateOf(IdOf(item))));
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    m_showing = false;
}

void TBaseRightTreeFrame::SetDefaultGroup(bool value)
{
    m_defaultGroup = value;
    RightsTree->setBackgroundRole(value ? QPalette::Button : QPalette::Base);
    // The view fills its background with the Base colour, so that is the one replaced. Turning it
    // back takes the colour from the frame's own palette, which this method leaves untouched.
    QPalette palette = RightsTree->palette();
    palette.setColor(QPalette::Base, value ? palette.color(QPalette::Button) : QWidget::palette().color(QPalette::Base));
    RightsTree->setPalette(palette);
}

void TBaseRightTreeFrame::ItemChanged(QTreeWidgetItem* item)
{
    if (m_showing)
        return;
    RunGuarded([&] {
        if (!m_defaultGroup && ChangeTreeNodeState(item, FromQt(item->checkState(0))))
            emit changed();
    });
    // Qt has already flipped the mark by now, so a refused change has to be painted over; an
    // accepted one may also alter the marks of parents and children.
    ShowSubject();
}

// ---------------------------------------------------------------------------

TActionRightTreeFrame::TActionRightTreeFrame(TPermissionsModel& model, QWidget* parent)
    : TBaseRightTreeFrame(QStringLiteral("Разрешения на действия"), model, parent)
{
    setObjectName(QStringLiteral("ActionRightTreeFrame"));
}

void TActionRightTreeFrame::BuildDocTree()
{
    // Two levels are enough, because the model keeps only top nodes and their direct children.
    RightsTree->clear();
    for (int root : m_model.ActionRoots()) {
        const TActionNode& node = m_model.ActionNode(root);
        QTreeWidgetItem* top = AddNode(nullptr, root, node.Name, node.Description);
        for (int child : node.Children)
            AddNode(top, child, m_model.ActionNode(child).Name, m_model.ActionNode(child).Description);
    }
    RightsTree->expandAll();
}

TCheckState TActionRightTreeFrame::StateOf(int id) const
{
    return m_model.ActionState(id);
}

bool TActionRightTreeFrame::ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state)
{
    // A partial mark counts as checked here.
    return m_model.SetActionChecked(IdOf(item), state != TCheckState::Unchecked);
}

// ---------------------------------------------------------------------------

TDocRightTreeFrame::TDocRightTreeFrame(TPermissionsModel& model, QWidget* parent)
    : TBaseRightTreeFrame(QStringLiteral("Доступные категории документов"), model, parent)
{
    setObjectName(QStringLiteral("DocRightTreeFrame"));
}

void TDocRightTreeFrame::AddCategory(QTreeWidgetItem* parent, int id)
{
    const TCategoryNode& node = m_model.CategoryNode(id);
    QTreeWidgetItem* item = AddNode(parent, id, node.Caption);
    // Children of a category that is not expandable get no node, yet the model still changes them
    // together with their parent.
    if (node.Expandable)
        for (int child : node.ChildCategories)
            AddCategory(item, child);
}

void TDocRightTreeFrame::BuildDocTree()
{
    RightsTree->clear();
    for (int root : m_model.CategoryRoots())
        AddCategory(nullptr, root);
    RightsTree->expandAll();
}

TCheckState TDocRightTreeFrame::StateOf(int id) const
{
    return m_model.CategoryState(id);
}

bool TDocRightTreeFrame::ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state)
{
    const int id = IdOf(item);
    // A click on a partly checked category checks it whole.
    if (state == TCheckState::Partial)
        state = TCheckState::Checked;
    // The question is put only when the changed node is the current one.
    if (item == RightsTree->currentItem()) {
        const QString question = m_model.CategoryQuestion(id, state);
        if (!question.isEmpty()) {
            // The question box is titled "Внимание", not with the program's name.
            IMessageService* service = GetMessageService();
            const int flags = MB_YESNO | MB_ICONQUESTION;
            const int answer = service ? service->ShowMessage(TMessageKind::YesNo, QStringLiteral("Внимание"), question,
                                                              flags, nullptr)
                                       : DefaultAnswer(TMessageKind::YesNo);
            // Returning false leaves the model alone, and ItemChanged then restores the old mark.
            if (answer != IDYES)
                return false;
        }
    }
    return m_model.SetCategoryState(id, state);
}

int TDocRightTreeFrame::SelectedCategory() const
{
    const QTreeWidgetItem* item = RightsTree->currentItem();
    return item ? IdOf(item) : 0;
}

void TDocRightTreeFrame::ShowDocTypeCodesList()
{
    const int category = SelectedCategory();
    // Category 0 stands for no selected node.
    if (category == 0 || !m_model.CategoryNode(category).Tuneable)
        return;
    TDocTypesTuneForm form(m_model, category, DefaultGroup(), this);
    if (form.exec() == QDialog::Accepted) {
        // The marks are read again before listeners hear of the change.
        ShowSubject();
        emit changed();
    }
}

// ---------------------------------------------------------------------------

TDictionaryRightTreeFrame::TDictionaryRightTreeFrame(TPermissionsModel& model, QWidget* parent)
    : TBaseRightTreeFrame(QStringLiteral("Доступные справочники"), model, parent)
{
    setObjectName(QStringLiteral("DictionaryRightTreeFrame"));
}

void TDictionaryRightTreeFrame::BuildDocTree()
{
    RightsTree->clear();
    for (int root : m_model.DictionaryRoots()) {
        QTreeWidgetItem* top = AddNode(nullptr, root, m_model.DictionaryNode(root).Name);
        for (int child : m_model.DictionaryNode(root).Children)
            AddNode(top, child, m_model.DictionaryNode(child).Name);
    }
    RightsTree->expandAll();
}

TCheckState TDictionaryRightTreeFrame::StateOf(int id) const
{
    return m_model.DictionaryState(id);
}

bool TDictionaryRightTreeFrame::ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state)
{
    // A partial mark is refused for a directory, unlike in the category tree, where it becomes a
    // full check.
    if (state == TCheckState::Partial)
        return false;
    return m_model.SetDictionaryChecked(IdOf(item), state == TCheckState::Checked);
}
