/*
 * Edits one user through a TEditUserModel and holds the closing question that the group editor
 * shares. Typing in the code and name fields goes to the model at once, the group box works on the
 * same model, and SaveData has the model check and write it all. SetUserID must run before the
 * form is shown, since the constructor only builds and connects the controls. done is the gate for
 * closing and keeps the window open when saving fails or the user cancels.
 */
#include "mainwindow/admin/EditUserForm.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/MembershipBox.h"
#include "mainwindow/admin/UserGroupRules.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The save callback runs only on Yes, and its result becomes the answer, so a failed save keeps
// the window open. No lets it close with the changes dropped; Cancel, or any other result of the
// box, keeps it open.
bool AskToSaveChanges(const std::function<bool()>& save)
{
    switch (MsgBox(QStringLiteral("Внесенные изменения не были сохранены.\rСохранить изменения сейчас?"), nullptr,
                   MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

TfrmEditUser::TfrmEditUser(QWidget* parent) : QDialog(parent), m_model(std::make_unique<TEditUserModel>())
{
    setObjectName(QStringLiteral("frmEditUser"));
    resize(520, 420);
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setMaxLength(128);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(120);
    auto* fields = new QFormLayout;
    auto* codeCaption = new QLabel(QStringLiteral("Код пользователя"), this);
    fields->addRow(codeCaption, edCode);
    // Rich text: two lines under the code, the login kinds by their own names.
    auto* loginKinds = new QLabel(QStringLiteral("Пользователь PostgreSQL (вход по паролю) / <br>Пользователь ОС (вход без пароля)"), this);
    loginKinds->setTextFormat(Qt::RichText);
    fields->addRow(QString(), loginKinds);
    fields->addRow(QStringLiteral("Имя пользователя"), edName);

    pnPassword = new QWidget(this);
    auto* passwordLayout = new QFormLayout(pnPassword);
    for (const QString& caption : {QStringLiteral("Новый пароль"), QStringLiteral("Подтверждение")}) {
        auto* edit = new QLineEdit(pnPassword);
        edit->setMaxLength(20);
        edit->setEchoMode(QLineEdit::Password);
        passwordLayout->addRow(caption, edit);
    }

    gbGroups = new TMembershipBox(QStringLiteral(" Группы "), QStringLiteral("Входит в группы:"),
                                  QStringLiteral("Не входит в группы:"), this);
    QDialogButtonBox* buttons = MakeMembershipEditorButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(pnPassword);
    layout->addWidget(gbGroups, 1);
    layout->addWidget(buttons);

    connect(edCode, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling)
            m_model->SetCode(text);
    });
    connect(edName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling)
            m_model->SetName(text);
    });
    gbGroups->Bind(m_model.get());
}

// Defined here, where TEditUserModel is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
TfrmEditUser::~TfrmEditUser() = default;

void TfrmEditUser::SetUserID(int userId)
{
    m_model->SetUserID(userId);
    setWindowTitle(m_model->Caption());
    // Both setText calls emit textChanged. The flag spans the two, so that loading a user does not
    // reach SetCode and SetName as typing would.
    m_filling = true;
    edCode->setText(m_model->code);
    edName->setText(m_model->name);
    m_filling = false;
    gbGroups->Refill();
}

void TfrmEditUser::showEvent(QShowEvent* event)
{
    // Done before the base handler at each showing, so the panel takes no room and the group box
    // gets the height.
    pnPassword->hide();
    QDialog::showEvent(event);
}

bool TfrmEditUser::SaveData()
{
    bool saved = false;
    RunGuarded([&] {
        const TSaveCheck check = m_model->Save();
        if (!check.Saved()) {
            // Any field other than Name leads to the code edit, so a new kind of check that
            // concerns another control needs its own branch here.
            QLineEdit* field = check.field == TEditField::Name ? edName : edCode;
            MsgWarning(check.message, field);
            field->setFocus();
            return;
        }
        saved = true;
    });
    return saved;
}

// The accepted path saves without asking, even when nothing was modified; the other path asks only
// if the model was modified. After a Yes there the result stays Rejected although the data was
// saved, so callers must not read it as "unchanged".
void TfrmEditUser::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!SaveData())
            return;
    } else if (m_model->modified && !AskToSaveChanges([this] { return SaveData(); }))
        return;
    QDialog::done(result);
}

int EditUser(int userId, QWidget* parent)
{
    TfrmEditUser form(parent);
    form.SetUserID(userId);
    return form.exec();
}
