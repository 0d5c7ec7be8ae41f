/*
 * Builds a small dialog with a single edit and reports the choice only through its result code. OK
 * ends it with Accepted, Cancel with Rejected and the third button with AllFiltersResult, and the
 * caller then reads the text from FilterEdit.
 */
#include "editing/controls/FilterForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFilterForm::TFilterForm(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_edit(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Фильтр"));
    m_edit->setObjectName(QStringLiteral("FilterEdit"));
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(m_edit);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Условие"));

    auto* ok = new QPushButton(QStringLiteral("OK"));
    // The default button answers Enter pressed in the edit, so a condition can be typed and
    // confirmed from the keyboard.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    auto* all = new QPushButton(QStringLiteral("&Все фильтры..."));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // done() closes the dialog with a code of its own, which lets the caller tell this way out
    // from Accepted (1) and Rejected (0).
    connect(all, &QPushButton::clicked, this, [this] { done(AllFiltersResult); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(360, 140);
    m_edit->setFocus();
}

void TFilterForm::DisplayFilteredFieldName(const QString& caption)
{
    setWindowTitle(QStringLiteral("Фильтр по: ") + caption);
}
