/*
 * Builds a modal choice among several texts and returns the index of the chosen one. The
 * constructor makes either a list or a combo box, and ChosenIndex, Choose and ShowHint tell which
 * by testing whether lbxVariants is null. A change of selection runs ShowHint, which looks the
 * hint up by the chosen index. ChooseOneOf wraps the form for callers who need only the number.
 */
#include "docwindows/ChooseOneOfForm.h"

#include "coreui/DialogRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int kListRowHeight = 22;
constexpr int kDesignedWidth = 420;
// The dialog's height with a one-row list or the combo box and a hint.
constexpr int kDesignedHeight = 150;
// The hint line's designed height; without hints the dialog loses one and a half of it.
constexpr int kHintHeight = 21;

} // namespace

// The list shows up to ten rows but the dialog grows by nine at most. Three variants count as
// five, giving 110 and 110 pixels; twelve give 220 and 198.
TChoiceListSize ChoiceListSize(int variantCount)
{
    const int rows = qMax(variantCount, 5);
    return {qMin(rows, 10) * kListRowHeight, qMin(rows, 9) * kListRowHeight};
}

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
        lbxVariants->setFixedHeight(ChoiceListSize(variants.size()).listHeight);
        lblPrompt->setBuddy(lbxVariants);
        layout->addWidget(lbxVariants);
    } else {
        cbxVariants = new QComboBox(this);
        cbxVariants->setObjectName(QStringLiteral("cbxVariants"));
        // Only the drop-down list keeps the user to the variants; the other styles let the text be edited.
        cbxVariants->setEditable(comboStyle != TComboStyle::csDropDownList);
        cbxVariants->addItems(variants);
        // Connected after the variants are added: filling an empty combo box selects its first
        // item, and ShowHint would then run before lblHint exists.
        connect(cbxVariants, &QComboBox::currentIndexChanged, this, &TChooseOneOfForm::ShowHint);
        lblPrompt->setBuddy(cbxVariants);
        layout->addWidget(cbxVariants);
    }
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setMinimumHeight(kHintHeight);
    lblHint->setVisible(!m_hints.isEmpty());
    layout->addWidget(lblHint);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // An index outside the variants falls back to the first one.
    Choose(itemIndex >= 0 && itemIndex < variants.size() ? itemIndex : 0);
    // Needed because a combo box already standing at the chosen index emits no change, so the
    // first hint would stay blank.
    ShowHint();
    int height = kDesignedHeight;
    if (asListBox)
        height += ChoiceListSize(variants.size()).dialogGrowth;
    // A combo box without hints gives 150 - 32 = 118 pixels; a list of three variants with hints
    // gives 150 + 110 = 260.
    if (!HintsShown())
        height -= qRound(1.5 * kHintHeight);
    resize(kDesignedWidth, height);
}

// An edited text that equals no variant gives -1, so after OK the caller of ChooseOneOf gets the
// same answer as after cancel.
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
    // An index of -1 or an empty hint list yields an empty text, so no range check is needed.
    lblHint->setText(m_hints.value(ChosenIndex()));
}

int TChooseOneOfDialog::ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt,
                                    int ItemIndex, const QStringList& Hints, TComboStyle ComboStyle, bool SkipIfSingle,
                                    bool AsListBox)
{
    if (SkipIfSingle && Variants.size() == 1)
        return 0;
    TChooseOneOfForm form(Variants, Caption, Prompt, ItemIndex, Hints, ComboStyle, AsListBox);
    return ExecDialog(form) == QDialog::Accepted ? form.ChosenIndex() : -1;
}
