/*
 * Builds the page setup form in code and moves a TIEMargin into its fields and back. The dialog
 * itself neither loads nor saves: a caller fills it with SetSetup(), runs it, and takes the result
 * from Setup(). Margins stay text all the way, so what the user typed, including a decimal comma,
 * is handed back unchanged.
 */
#include "xml/preview/PageSetupDialog.h"

#include "xml/preview/PageLayout.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLineEdit* MarginEdit(QWidget* parent, const char* name)
{
    // The edit is owned by its parent and the validator by the edit, so neither needs deleting.
    // Each part of the pattern is optional: "0,75", "12" and an empty field pass, while "123" does
    // not. An empty margin later becomes the default in PageSetupMarginsInch().
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // Inches with "." or "," as the decimal separator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}([.,]\\d{0,3})?")), edit));
    return edit;
}

} // namespace

TPageSetupDialog::TPageSetupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Параметры страницы"));
    auto* layout = new QVBoxLayout(this);

    auto* lines = new QFormLayout();
    edHeader = new QLineEdit(this);
    edHeader->setObjectName(QStringLiteral("edHeader"));
    edFooter = new QLineEdit(this);
    edFooter->setObjectName(QStringLiteral("edFooter"));
    // These are codes that ExpandPageCodes() replaces when a line is laid out; a code added there
    // should be listed here too.
    edHeader->setToolTip(QStringLiteral("&p - страница, &P - всего страниц, &d - дата, &t - время, &w - заголовок, "
                                        "&b - граница частей строки"));
    edFooter->setToolTip(edHeader->toolTip());
    lines->addRow(QStringLiteral("Верхний колонтитул:"), edHeader);
    lines->addRow(QStringLiteral("Нижний колонтитул:"), edFooter);
    layout->addLayout(lines);

    auto* margins = new QGroupBox(QStringLiteral("Поля (дюймы)"), this);
    auto* marginLayout = new QFormLayout(margins);
    // The object names repeat the member names, so a field can be found by name with findChild().
    edMarginTop = MarginEdit(margins, "edMarginTop");
    edMarginBottom = MarginEdit(margins, "edMarginBottom");
    edMarginLeft = MarginEdit(margins, "edMarginLeft");
    edMarginRight = MarginEdit(margins, "edMarginRight");
    marginLayout->addRow(QStringLiteral("Верхнее:"), edMarginTop);
    marginLayout->addRow(QStringLiteral("Нижнее:"), edMarginBottom);
    marginLayout->addRow(QStringLiteral("Левое:"), edMarginLeft);
    marginLayout->addRow(QStringLiteral("Правое:"), edMarginRight);
    layout->addWidget(margins);

    cbShrinkToFit = new QCheckBox(QStringLiteral("Сжимать по ширине страницы"), this);
    cbShrinkToFit->setObjectName(QStringLiteral("cbShrinkToFit"));
    layout->addWidget(cbShrinkToFit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both buttons only close the dialog with a result code; the fields keep their contents either
    // way, so the caller must check the result before using Setup().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TPageSetupDialog::SetSetup(const TIEMargin& setup)
{
    edHeader->setText(setup.Header);
    edFooter->setText(setup.Footer);
    edMarginTop->setText(setup.MarginTop);
    edMarginBottom->setText(setup.MarginBottom);
    edMarginLeft->setText(setup.MarginLeft);
    edMarginRight->setText(setup.MarginRight);
    // Uses the same test as the page layout, so the box shows what printing will do: an empty
    // value or "No" with a capital ticks it.
    cbShrinkToFit->setChecked(PageSetupFitsToWidth(setup));
}

TIEMargin TPageSetupDialog::Setup() const
{
    TIEMargin setup;
    setup.Header = edHeader->text();
    setup.Footer = edFooter->text();
    setup.MarginTop = edMarginTop->text();
    setup.MarginBottom = edMarginBottom->text();
    setup.MarginLeft = edMarginLeft->text();
    setup.MarginRight = edMarginRight->text();
    // Writes one of two fixed words whatever was stored before: an empty value loaded through
    // SetSetup() comes back as "yes" if the box is left alone.
    setup.ShrinkToFit = cbShrinkToFit->isChecked() ? QStringLiteral("yes") : QStringLiteral("no");
    return setup;
}
