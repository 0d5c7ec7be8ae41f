/*
 * Asks, in a modal window, whether to go on while an LDAP directory is out of reach.
 * ShowLdapPingStatus drives it: it builds the form on the stack, titles it, passes the directory
 * to SetLdapDict and turns the dialog's result into IDOK or IDCANCEL. The form sends no ping of
 * its own; it shows the state the directory object reports at the moment the row is filled, and
 * does not follow later changes.
 */
#include "crypto/windows/LdapPingStatusForm.h"

#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "crypto/LDAPDictionaries.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The check column keeps the window's colour when its cell is selected.
class TPlainSelectionDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        // The option comes in as const, so the flag is cleared in a copy. The delegate is set for
        // column 0 alone; the address cell still shows the selection.
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

TLdapPingStatusForm::TLdapPingStatusForm(QWidget* parent)
    : QDialog(parent),
      lblMessage(new QLabel(this)),
      lvDicts(new QTreeWidget(this)),
      btnYes(new QPushButton(QStringLiteral("Да"), this)),
      btnNo(new QPushButton(QStringLiteral("Нет"), this))
{
    setObjectName(QStringLiteral("LdapPingStatusForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    // The label gets plain LF line ends. MessageText returns a fresh string, so the replacement
    // does not touch the text other callers receive.
    lblMessage->setText(MessageText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(520);
    lvDicts->setObjectName(QStringLiteral("lvDicts"));
    lvDicts->setHeaderLabels({QStringLiteral("Доступен"), QStringLiteral("Адрес")});
    lvDicts->setRootIsDecorated(false);
    lvDicts->setItemDelegateForColumn(0, new TPlainSelectionDelegate(lvDicts));
    lvDicts->header()->resizeSection(0, 80);
    lvDicts->setFixedHeight(72);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    // Without autoDefault "Да" does not turn into the default button when it gets the focus, so
    // "Нет" keeps that role.
    btnYes->setAutoDefault(false);
    btnNo->setDefault(true);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lvDicts);
    layout->addLayout(buttons);
    // The window takes its size from the layout, so the label's width of 520 and the list's height
    // of 72 decide it; resizing the form by hand has no effect.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    btnNo->setFocus();
}

QString TLdapPingStatusForm::MessageText()
{
    return QStringLiteral(
        "Не удалось установить соединение с сетевым справочником сертификатов. Автоматическое обновление Списка "
        "отозванных сертификатов (СОС) и сертификатов из этого справочника будет невозможно. \r\n\r\nЧтобы отключить "
        "доступ к сетевым справочникам сертификатов  и обновление СОС ответьте \"Нет\" и выполните следующие "
        "действия:\r\n\r\nвыберите пункт меню \"Администрирование\" - \"Параметры\" и на закладке \"Криптозащита\" "
        "выберите  из списка \"Параметры обновления СОС\" значение \"Никогда не обновлять\"\r\n\r\nПродолжить "
        "инициализацию криптобиблиотеки?");
}

void TLdapPingStatusForm::SetLdapDict(TLDAPDictionary* value)
{
    // Only the pointer is kept, not ownership. Null leaves the list empty, and a repeated call
    // replaces the former row instead of adding one.
    FLdapDict = value;
    lvDicts->clear();
    if (FLdapDict == nullptr)
        return;
    auto* item = new QTreeWidgetItem(lvDicts);
    const bool alive = FLdapDict->Alive();
    item->setData(0, Qt::UserRole, alive ? QStringLiteral("Y") : QStringLiteral("N"));
    item->setCheckState(0, alive ? Qt::Checked : Qt::Unchecked);
    // The tick only reports the state: without this flag the user cannot toggle it, though the box
    // is still drawn.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setText(1, FLdapDict->Name());
}

int ShowLdapPingStatus(TLDAPDictionary& LdapDict)
{
    TLdapPingStatusForm form;
    form.setWindowTitle(ApplicationTitle());
    form.SetLdapDict(&LdapDict);
    return ExecDialog(form) == QDialog::Accepted ? IDOK : IDCANCEL;
}
