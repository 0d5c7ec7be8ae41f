/*
 * Builds the warning window from code and keeps the flag that says whether to show it. The window
 * itself never reads or writes the flag: its buttons just accept or reject, so asking ShowWarning
 * beforehand and passing the tick box's state to SetShowWarning afterwards is left to the caller.
 */
#include "ownerlists/editor/WarningDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Held in memory only, so each start of the program begins with the warning on.
bool gShowWarning = true;
} // namespace

bool TdlgWarningEditArm::ShowWarning()
{
    return gShowWarning;
}

void TdlgWarningEditArm::SetShowWarning(bool show)
{
    gShowWarning = show;
}

TdlgWarningEditArm::TdlgWarningEditArm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWarningEditArm"));
    setWindowTitle(QStringLiteral(" Предупреждение"));
    // Set before the window is shown, since changing the flags of a visible widget hides it.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(
        QStringLiteral("После редактирования реквизитов клиента в списке необходимо \"Перенести данные в "
                       "Справочник\".  В противном случае введенные данные будут закреплены за клиентом только в "
                       "текущем списке и в дальнейшем будут потеряны!  "),
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    row->addWidget(text, 1);
    layout->addLayout(row);
    CheckBox1 = new QCheckBox(QStringLiteral("Выводить предупреждение в дальнейшем"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked at first, so a user who leaves it alone keeps the warning.
    CheckBox1->setChecked(true);
    layout->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BOk = new QPushButton(QStringLiteral("Продолжить"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    // Enter continues; Escape rejects like the second button.
    BOk->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}
