#include "docwindows/ChooseOneOfForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

TChooseOneOfForm::TChooseOneOfForm(const QStringList& variants, const QString& caption, const QString& prompt,
                                   int itemIndex, const QStringList& hints, TComboStyle comboStyle, bool asListBox,
                                   QWidget* parent)
    : QDialog(parent)
    // Hints that do not match the variants one to one would name the wrong variant.
    , m_hints(hints.size() == variants.size() ? hints : QStringList())
{
    setObjectName(QStringLiteral("ChooseOneOfForm"));
    setWindowTitle(caption);
    lblPrompt = new QLabel(prompt, this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    if (asListBox) {
        lbxVariants = new QListWidget(this);
        lbxVariants->setObjectName(QStringLiteral("lbxVariants"));
        lbxVariants->addItems(variants);
        connect(lbxVariants, &QListWidget::currentRowChanged, this, &TChooseOneOfForm::ShowHint);
        connect(lbxVariants, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        lblPrompt->setBuddy(lbxVariants);
        layout->addWidget(lbxVariants);
    } else {
        cbxVariants = new QComboBox(this);
        cbxVariants->setObjectName(QStringLiteral("cbxVariants"));
        // Only the drop-down list keeps the user to the variants; the other styles let the text be edited.
        cbxVariants->setEditable(comboStyle != TComboStyle::csDropDownList);
        cbxVariants->addItems(variants);
        connect(cbxVariants, &QComboBox::currentIndexChanged, this, &TChooseOneOfForm::ShowHint);
        lblPrompt->setBuddy(cbxVariants);
        layout->addWidget(cbxVariants);
    }
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setVisible(!m_hints.isEmpty());
    layout->addWidget(lblHint);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Choose(itemIndex >= 0 && itemIndex < variants.size() ? itemIndex : 0);
    ShowHint();
}

int TChooseOneOfForm::ChosenIndex() const
{
    if (lbxVariants)
        return lbxVariants->currentRow();
    // An edited text counts only when it is one of the variants.
    if (cbxVariants->isEditable())
        return cbxVariants->findText(cbxVariants->currentText(), Qt::MatchExactly);
    return cbxVariants->currentIndex();
}

void TChooseOneOfForm::Choose(int index)
{
    if (lbxVariants)
        lbxVariants->setCurrentRow(index);
    else
        cbxVariants->setCurrentIndex(index);
}

void TChooseOneOfForm::ShowHint()
{
    lblHint->setText(m_hints.value(ChosenIndex()));
}

int TChooseOneOfDialog::ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt,
                                    int ItemIndex, const QStringList& Hints, TComboStyle ComboStyle, bool SkipIfSingle,
                                    bool AsListBox)
{
    if (SkipIfSingle && Variants.size() == 1)
        return 0;
    TChooseOneOfForm form(Variants, Caption, Prompt, ItemIndex, Hints, ComboStyle, AsListBox);
    return form.exec() == QDialog::Accepted ? form.ChosenIndex() : -1;
}
