#include "editing/frames/CurrencyReq3.h"

#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFrmCurrencyReq3::TFrmCurrencyReq3(QWidget* parent) : TfrmCurrencyReq2(parent)
{
    setObjectName(QStringLiteral("FrmCurrencyReq3"));

    // The payment's currency is the page's; the frame follows it unseen.
    ceCurrencyCode->SetDataSource(nullptr, QStringLiteral("pay_curr"));
    for (QWidget* widget : {static_cast<QWidget*>(ceCurrencyCode), static_cast<QWidget*>(edCurrencyName),
                            static_cast<QWidget*>(LabelOf(ceCurrencyCode))})
        if (widget)
            widget->hide();

    // The order keeps no RUIG code, INN or IIN of the beneficiary.
    for (TkvbDBEdit* edit : {edOwBBic, edOwnerINN, edOwnerIIN}) {
        edit->SetDataSource(nullptr, QString());
        edit->hide();
        if (QLabel* label = LabelOf(edit))
            label->hide();
    }

    // The additional information becomes a panel of captioned rows, the
    // later formats add theirs.
    QLabel* addInfoLabel = LabelOf(edAddInfo);
    delete pnAddInfo->layout();
    m_addInfoGrid = new QGridLayout(pnAddInfo);
    m_addInfoGrid->setContentsMargins(0, 0, 0, 0);
    m_addInfoGrid->setColumnStretch(1, 1);
    m_addInfoGrid->addWidget(addInfoLabel, 0, 0);
    m_addInfoGrid->addWidget(edAddInfo, 0, 1);
    edAddInfo->SetDataSource(nullptr, QStringLiteral("add_info"));
    edAddInfo->setMaxLength(128);
    pnAddInfo->show();
}

TFrmCurrencyReq3::~TFrmCurrencyReq3() = default;

void TFrmCurrencyReq3::SetDataSet(TDataSet* DataSet)
{
    // The panel is this format's own, shown before the edits are marked: a
    // hidden edit would go unmarked.
    pnAddInfo->show();
    TframeCustomBankRequisition::SetDataSet(DataSet);
}

void TFrmCurrencyReq3::SetChecks(TDataSet* DataSet)
{
    TfrmCurrencyReq2::SetChecks(DataSet);
    AddCheck(QStringLiteral("Bank_acc_c"), CaptionOf(Label22), ctRequired);
}

QLabel* TFrmCurrencyReq3::AddInfoRow(const QString& caption, QWidget* edit)
{
    auto* label = new QLabel(caption, pnAddInfo);
    label->setProperty("caption", caption);
    label->setBuddy(edit);
    const int row = m_addInfoGrid->rowCount();
    m_addInfoGrid->addWidget(label, row, 0);
    m_addInfoGrid->addWidget(edit, row, 1);
    return label;
}

QLabel* TFrmCurrencyReq3::LabelOf(const QWidget* edit) const
{
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == edit)
            return label;
    return nullptr;
}

QString TFrmCurrencyReq3::CaptionOf(const QLabel* label)
{
    if (!label)
        return QString();
    const QVariant caption = label->property("caption");
    QString text = caption.isValid() ? caption.toString() : label->text();
    return text.remove(QLatin1Char('&'));
}

QString TFrmCurrencyReq3::TrimmedText(const QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}
