/*
 * Edits one group through a TEditGroupModel: the form shows the model's name and caption, passes
 * typing back to it, and leaves checking and writing to the model's Save. SetGroupID has to be
 * called before the form is shown, as EditGroup does, because the constructor loads no group.
 * Accepting and rejecting both end in done, which decides whether the window may close.
 */
#include "mainwindow/admin/EditGroupForm.h"

#include "core/MsgDialogs.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/EditUserForm.h"
#include "mainwindow/admin/MembershipBox.h"
#include "mainwindow/admin/UserGroupRules.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditGroup::TfrmEditGroup(QWidget* parent) : QDialog(parent), m_model(std::make_unique<TEditGroupModel>())
{
    setObjectName(QStringLiteral("frmEditGroup"));
    resize(560, 400);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Наименование"), edName);
    gbUsers = new TMembershipBox(QStringLiteral(" Пользователи "), QStringLiteral("Входят в группу"),
                                 QStringLiteral("Не входят в группу"), this);
    QDialogButtonBox* buttons = MakeMembershipEditorButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(gbUsers, 1);
    layout->addWidget(buttons);
    connect(edName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling)
            m_model->SetName(text);
    });
    gbUsers->Bind(m_model.get());
}

TfrmEditGroup::~TfrmEditGroup() = default;

void TfrmEditGroup::SetGroupID(int groupId, bool defaultGroup)
{
    m_model->SetGroupID(groupId, defaultGroup);
    setWindowTitle(m_model->Caption());
    // setText emits textChanged; the flag keeps the connected handler from passing the loaded name
    // back as if the user had typed it.
    m_filling = true;
    edName->setText(m_model->name);
    m_filling = false;
    edName->setEnabled(!defaultGroup);
    gbUsers->Refill();
}

bool TfrmEditGroup::SaveData()
{
    // Becomes true only in the last step, so a refused check or an exception leaves it false.
    bool saved = false;
    RunGuarded([&] {
        const TSaveCheck check = m_model->Save();
        if (!check.Saved()) {
            MsgWarning(check.message, edName);
            edName->setFocus();
            return;
        }
        saved = true;
    });
    return saved;
}

// Returning before QDialog::done keeps the window open. Changes saved through the question still
// close with the original result, so Rejected does not prove that nothing was written.
void TfrmEditGroup::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!SaveData())
            return;
    } else if (m_model->modified && !AskToSaveChanges([this] { return SaveData(); }))
        return;
    QDialog::done(result);
}

int EditGroup(int groupId, bool defaultGroup, QWidget* parent)
{
    TfrmEditGroup form(parent);
    form.SetGroupID(groupId, defaultGroup);
    return form.exec();
}
