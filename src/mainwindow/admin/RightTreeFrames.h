#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TPermissionsModel;
enum class TCheckState;

// A check tree of rights for the selected subject, bound to the rights
// model: a change of a check mark is recorded there (or refused) and the
// tree shows the model's states again.
class TBaseRightTreeFrame : public QWidget
{
    Q_OBJECT

public:
    TBaseRightTreeFrame(const QString& caption, TPermissionsModel& model, QWidget* parent);

    // Fills the tree from its catalogue.
    virtual void BuildDocTree() = 0;
    // Shows the check marks of the selected subject.
    void ShowSubject();
    // Pre-installed groups: the tree in the button-face colour, changes refused.
    void SetDefaultGroup(bool value);
    bool DefaultGroup() const { return m_defaultGroup; }

    QTreeWidget* RightsTree = nullptr;
    QLabel* lbCaption = nullptr;

signals:
    void changed();

protected:
    // The state the model gives the node's id.
    virtual TCheckState StateOf(int id) const = 0;
    // Records the user's change; false when refused.
    virtual bool ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state) = 0;
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, int id, const QString& text, const QString& hint = QString());

    TPermissionsModel& m_model;

private:
    void ItemChanged(QTreeWidgetItem* item);

    bool m_defaultGroup = false;
    bool m_showing = false;
};

class TActionRightTreeFrame : public TBaseRightTreeFrame
{
    Q_OBJECT

public:
    TActionRightTreeFrame(TPermissionsModel& model, QWidget* parent);
    void BuildDocTree() override;

protected:
    TCheckState StateOf(int id) const override;
    bool ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state) override;
};

class TDocRightTreeFrame : public TBaseRightTreeFrame
{
    Q_OBJECT

public:
    TDocRightTreeFrame(TPermissionsModel& model, QWidget* parent);
    void BuildDocTree() override;
    // The category of the selected node; 0 without one.
    int SelectedCategory() const;
    // The document-kind dialog of the selected (tunable) category.
    void ShowDocTypeCodesList();

protected:
    TCheckState StateOf(int id) const override;
    bool ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state) override;

private:
    void AddCategory(QTreeWidgetItem* parent, int id);
};

class TDictionaryRightTreeFrame : public TBaseRightTreeFrame
{
    Q_OBJECT

public:
    TDictionaryRightTreeFrame(TPermissionsModel& model, QWidget* parent);
    void BuildDocTree() override;

protected:
    TCheckState StateOf(int id) const override;
    bool ChangeTreeNodeState(QTreeWidgetItem* item, TCheckState state) override;
};
