/*
 * Asks for one number and checks it against an optional bound. SetMaxQuantity keeps the bound,
 * ValidCheck passes it with the typed text to QuantityRefusal, and Quantity returns the entry as
 * text.
 */
#include "pages/transit/basket/FormQuantityEdit.h"

#include "core/text/MiscUtil.h"
#include "editing/controls/BcdEdits.h"
#include "pages/transit/basket/BasketRules.h"

#include <QLabel>
#include <QVBoxLayout>

TFormQuantityEdit::TFormQuantityEdit(QWidget* parent) : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("FormQuantityEdit"));
    setWindowTitle(QStringLiteral("Внимание!"));
    lbQuantity = new QLabel(QStringLiteral("Введите количество"), pnBody);
    lbQuantity->setObjectName(QStringLiteral("lbQuantity"));
    edQuantity = new TBCDStringEdit(pnBody);
    edQuantity->setObjectName(QStringLiteral("edQuantity"));
    edQuantity->SetPrecision(22);
    edQuantity->SetScale(0);
    lbQuantity->setBuddy(edQuantity);
    Body()->addWidget(lbQuantity);
    Body()->addWidget(edQuantity);
    Body()->addStretch();
    Prepare();
}

TFormQuantityEdit::~TFormQuantityEdit() = default;

void TFormQuantityEdit::SetMaxQuantity(const QString& maxQuantity)
{
    // A blank bound is stored as empty, meaning none; otherwise it is normalised to the separator
    // from DecimalSeparator().
    FMaxQuantity = maxQuantity.trimmed().isEmpty() ? QString() : NormalizeNumberText(maxQuantity, DecimalSeparator());
}

QString TFormQuantityEdit::Quantity() const
{
    // Uses a point whatever DecimalSeparator() gives, unlike the stored bound.
    return NormalizeNumberText(edQuantity->text(), QLatin1Char('.'));
}

QString TFormQuantityEdit::ValidCheck()
{
    return QuantityRefusal(edQuantity->text(), FMaxQuantity);
}
