/*
 * Lets the user pick one variant from a set of radio buttons in a modal dialog. SetVariants
 * rebuilds the buttons and gives each its index in the list as its group id, so the checked id is
 * the answer and -1 means that nothing is picked. Changes of the selection lead to UpdateOk, which
 * keeps the OK button in step. The final size is worked out in showEvent, when the variants, the
 * column count and the prompt are known. SelectOneOf runs the whole sequence and returns the
 * index.
 */
#include "directories/items/OneOfChoice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TOneOfChoiceForm::TOneOfChoiceForm(QWidget* parent) : TAbstract_Form(parent)
{
    setWindowTitle(QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                                    : QApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(this);

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_prompt->setWordWrap(true);
    QFont bold = m_prompt->font();
    bold.setBold(true);
    m_prompt->setFont(bold);
    m_prompt->setStyleSheet(QStringLiteral("color: navy;"));
    layout->addWidget(m_prompt);

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("rgVariants"));
    m_grid = new QGridLayout(m_group);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    layout->addWidget(m_group, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateOk(); });
    UpdateOk();
}

TOneOfChoiceForm::~TOneOfChoiceForm() = default;

void TOneOfChoiceForm::SetVariants(const QStringList& Variants, int Columns)
{
    // buttons() returns a list of its own, so the group can shrink while the loop runs. Deleting a
    // radio button also takes it out of the grid.
    for (QAbstractButton* button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    m_variants = Variants;
    // At least one column, because the count is a divisor here and in showEvent.
    m_columns = qMax(1, Columns);
    // Rounded up, so a last column that is not full still fits: 5 variants in 2 columns give (5 +
    // 1) / 2 = 3 rows, and index 3 lands in row 0 of column 1.
    const int rows = (int(m_variants.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_variants.size(); ++i) {
        auto* radio = new QRadioButton(m_variants.at(i), m_group);
        m_buttons->addButton(radio, i);
        // Column by column, as a radio group with several columns fills them.
        m_grid->addWidget(radio, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    UpdateOk();
}

void TOneOfChoiceForm::SetPrompt(const QString& Prompt) { m_prompt->setText(Prompt); }

QString TOneOfChoiceForm::Prompt() const { return m_prompt->text(); }

int TOneOfChoiceForm::ItemIndex() const { return m_buttons->checkedId(); }

void TOneOfChoiceForm::SetItemIndex(int Index)
{
    if (QAbstractButton* button = m_buttons->button(Index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = m_buttons->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
        // moment. This branch serves an index without a button, such as -1, and leaves nothing
        // picked.
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
    UpdateOk();
}

void TOneOfChoiceForm::UpdateOk() { btOk->setEnabled(m_buttons->checkedId() >= 0); }

void TOneOfChoiceForm::showEvent(QShowEvent* event)
{
    // Wide enough for the widest variant in every column, tall enough for the
    // rows of variants and the prompt wrapped in its width.
    const int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QFontMetrics variantMetrics(m_group->font());
    int widest = 0;
    for (const QString& variant : m_variants)
        widest = qMax(widest, variantMetrics.horizontalAdvance(variant));
    // The part of the form outside the group's contents keeps its width, and only the contents are
    // replaced. With a form 400 wide, contents 360, widest text 100, title bar 20 and 2 columns:
    // 400 + (100 + 40) * 2 - 360 = 320.
    const int wanted = width() + (widest + 2 * captionHeight) * m_columns - m_group->contentsRect().width();
    resize(qMax(3 * btOk->sizeHint().width(), wanted), height());

    const QFontMetrics promptMetrics(m_prompt->font());
    // The height of 10000 only leaves room for wrapping; the width is what decides the number of
    // lines.
    const QRect promptRect = promptMetrics.boundingRect(QRect(0, 0, qMax(1, m_prompt->width()), 10000),
                                                        Qt::TextWordWrap, m_prompt->text());
    m_prompt->setMinimumHeight(promptRect.height() + 10);

    const int rows = int(m_variants.size()) / m_columns;
    const int groupHeight = (rows + 2) * captionHeight;
    m_group->setMinimumHeight(groupHeight);
    // Only ever grows the height, so a form that is already taller keeps its size.
    resize(width(), qMax(height(), sizeHint().height()));
    TAbstract_Form::showEvent(event);
}

int SelectOneOf(const QStringList& Variants, int Columns, const QString& Prompt, QWidget* parent)
{
    TOneOfChoiceForm form(parent);
    form.SetVariants(Variants, Columns);
    form.SetPrompt(Prompt);
    // A cancelled dialog gives -1 even if a variant was picked before.
    if (form.exec() != QDialog::Accepted)
        return -1;
    return form.ItemIndex();
}

int SelectOneOfList(const QStringList& Variants, int Columns, const QString& Prompt, QWidget* parent)
{
    return SelectOneOf(Variants, Columns, Prompt, parent);
}
