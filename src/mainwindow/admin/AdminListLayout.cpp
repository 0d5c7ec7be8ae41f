/*
 * Builds the common body of an administration list dialog around a grid the caller has already
 * created: sets the grid's selection and editing modes, stacks the tool buttons, the grid and the
 * closing button, and returns the tool buttons unconnected. Only closing is wired here, so the
 * caller connects the returned buttons and decides when they are enabled.
 */
#include "mainwindow/admin/AdminListLayout.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TAdminListButtons LayOutAdminList(QDialog& dialog, QAbstractItemView& grid)
{
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto button = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(caption), &dialog);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    TAdminListButtons buttons{button("Добавить", "btnAdd"), button("Изменить", "btnEdit"), button("Удалить", "btnDelete")};
    auto* tools = new QHBoxLayout;
    tools->addWidget(buttons.Add);
    tools->addWidget(buttons.Edit);
    tools->addWidget(buttons.Delete);
    tools->addStretch();
    auto* close = new QDialogButtonBox(&dialog);
    close->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Constructing the layout on the dialog installs it, so the dialog must not have a layout yet.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(tools);
    layout->addWidget(&grid, 1);
    layout->addWidget(close);
    return buttons;
}
