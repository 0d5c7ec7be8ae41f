/*
 * Lets the user pick a document kind, then a version, then the print form to show for it. Each
 * choice narrows the next: KindChosen fills the versions, and VersionChosen builds a radio button
 * for each form. The combo rows and button ids are plain indexes into the collection given to
 * SetData. A click changes the collection at once, while the window itself calls neither Post nor
 * Cancel, so its caller must do that according to the dialog's result.
 */
#include "mainwindow/admin/PrintFormsForm.h"

#include "mainwindow/admin/PrintForms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TChangePrintFormForm::TChangePrintFormForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangePrintFormForm"));
    setWindowTitle(QStringLiteral("Настройка отображения печатных форм"));

    lbDocType = new QLabel(QStringLiteral("Тип документа"), this);
    cbDocType = new QComboBox(this);
    cbDocType->setObjectName(QStringLiteral("cbDocType"));
    cbDocType->setMinimumContentsLength(40);
    lbDocType->setBuddy(cbDocType);
    lbVersion = new QLabel(QStringLiteral("Версия документа"), this);
    cbVersion = new QComboBox(this);
    cbVersion->setObjectName(QStringLiteral("cbVersion"));
    lbVersion->setBuddy(cbVersion);

    rgPrintForms = new QGroupBox(QStringLiteral(" Доступные печатные формы "), this);
    rgPrintForms->setObjectName(QStringLiteral("rgPrintForms"));
    m_formsLayout = new QVBoxLayout(rgPrintForms);
    m_forms = new QButtonGroup(this);
    m_forms->setExclusive(true);

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lbDocType, 0, 0);
    fields->addWidget(cbDocType, 0, 1);
    fields->addWidget(lbVersion, 1, 0);
    fields->addWidget(cbVersion, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(rgPrintForms, 1);
    layout->addLayout(buttons);

    connect(cbDocType, &QComboBox::currentIndexChanged, this, &TChangePrintFormForm::KindChosen);
    connect(cbVersion, &QComboBox::currentIndexChanged, this, &TChangePrintFormForm::VersionChosen);
    // idClicked comes only from a click, not from setChecked, so showing a version does not mark
    // it modified. The id is the form's index in PrintFormList, as VersionChosen assigned it.
    connect(m_forms, &QButtonGroup::idClicked, this, [this](int index) {
        if (TDocPrintFormVersionItem* version = CurrentVersion())
            version->SetIndexActiveForm(index);
    });
}

TChangePrintFormForm::~TChangePrintFormForm() = default;

// The collection is not owned and must outlive its use here; null empties the window.
void TChangePrintFormForm::SetData(TDocWithSomePRCollection* data)
{
    m_data = data;
    // Adding the first item to an empty combo box selects it and would run KindChosen while the
    // list is still being filled. With the signals blocked, it runs once, by the direct call at
    // the end.
    const QSignalBlocker blocker(cbDocType);
    cbDocType->clear();
    if (data)
        for (int i = 0; i < data->Count(); ++i)
            cbDocType->addItem(data->Items(i).DocTypeCaption);
    cbDocType->setCurrentIndex(cbDocType->count() > 0 ? 0 : -1);
    KindChosen(cbDocType->currentIndex());
}

// Gives null without data or without a selected row, so callers have to check the result.
TDocPrintFormItem* TChangePrintFormForm::CurrentKind() const
{
    const int index = cbDocType->currentIndex();
    return m_data && index >= 0 && index < m_data->Count() ? &m_data->Items(index) : nullptr;
}

// The combo box is filled from VersionList, whose order matches DocVersions, so its row can index
// the versions directly.
TDocPrintFormVersionItem* TChangePrintFormForm::CurrentVersion() const
{
    TDocPrintFormItem* kind = CurrentKind();
    const int index = cbVersion->currentIndex();
    return kind && index >= 0 && index < kind->DocVersions.Count() ? &kind->DocVersions.Items(index) : nullptr;
}

// The argument is ignored and the kind is read from the combo box, which lets SetData call this
// directly. The old versions and buttons go first, so nothing of the previous kind remains when
// there is no current one.
void TChangePrintFormForm::KindChosen(int)
{
    {
        const QSignalBlocker blocker(cbVersion);
        cbVersion->clear();
    }
    ClearForms();
    TDocPrintFormItem* kind = CurrentKind();
    if (!kind)
        return;
    // A single version leaves nothing to choose: its combo box is hidden and row 0 is taken. With
    // several, the index is set to -1 and no forms appear until the user picks a version.
    const bool single = kind->VersionList.Count() == 1;
    lbVersion->setVisible(!single);
    cbVersion->setVisible(!single);
    {
        const QSignalBlocker blocker(cbVersion);
        cbVersion->addItems(kind->VersionList.Texts);
        cbVersion->setCurrentIndex(single ? 0 : -1);
    }
    // The signal was blocked above, so the forms of the only version have to be shown by a direct
    // call.
    if (single)
        VersionChosen(0);
}

void TChangePrintFormForm::VersionChosen(int)
{
    ClearForms();
    TDocPrintFormVersionItem* version = CurrentVersion();
    if (!version)
        return;
    for (int i = 0; i < version->PrintFormList.Count(); ++i) {
        auto* button = new QRadioButton(version->PrintFormList.Texts.at(i), rgPrintForms);
        // With no active form the index is -1, which no i equals, so all the buttons start
        // unchecked.
        button->setChecked(i == version->IndexActiveForm());
        m_forms->addButton(button, i);
        m_formsLayout->addWidget(button);
    }
}

// buttons() returns a list of its own, so removing from the group inside the loop is allowed.
// Deleting a button also takes it out of the layout.
void TChangePrintFormForm::ClearForms()
{
    for (QAbstractButton* button : m_forms->buttons()) {
        m_forms->removeButton(button);
        delete button;
    }
}
