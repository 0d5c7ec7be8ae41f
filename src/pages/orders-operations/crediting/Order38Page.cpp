/*
 * Narrows the version-4 debiting page to the needs of order 38, mostly by running the base method
 * and then adjusting its result. Opening a document can change its stored data as well as the
 * controls, because need_cvit is cleared when the body can be edited. The order check goes the
 * other way round: its own warning is added first and the base checks follow.
 */
#include "pages/orders-operations/crediting/Order38Page.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/CreditingOrderRules.h"
#include "pages/orders-operations/crediting/CreditingRules.h"

TfrmOrder38View4::~TfrmOrder38View4() = default;

void TfrmOrder38View4::SetDefaultValue()
{
    TfrmOrder36BaseView4::SetDefaultValue();
    // Only a null registrar is filled, so a value already in the document stays as it is.
    if (BeginEditBody())
        SetFieldIfNull(QStringLiteral("reestr_cod"), kCreditingBridgeRegistrar);
}

void TfrmOrder38View4::OpenFrames(int ADocID)
{
    TfrmOrder36BaseView4::OpenFrames(ADocID);
    // The order asks for no counter order: a stored one is dropped.
    if (BeginEditBody() && !tblOrder().FieldByName(QStringLiteral("need_cvit")).IsNull())
        tblOrder().FieldByName(QStringLiteral("need_cvit")).Clear();
    // The box is detached from its field before it is unchecked, so unchecking changes the display
    // only and cannot put a value back into need_cvit.
    if (auto* box = Control<TDBCheckBox>(QStringLiteral("cbNeedCvit"))) {
        box->SetDataSource(nullptr, QString());
        box->setChecked(false);
        box->setEnabled(false);
    }
    if (FrameRegistratorCode)
        FrameRegistratorCode->SetFrameReadOnly(true);
}

void TfrmOrder38View4::ControlEntered(const QString& control)
{
    TfrmOrder36BaseView4::ControlEntered(control);
    if (control != QLatin1String("edSecurity"))
        return;
    // The lookup is rebuilt on each entry to the field, so it follows the settlement place
    // selected at that moment; without a registrar frame the place passed is 0.
    if (auto* edit = Control<TDBCodeEdit>(control))
        SetSecurityCodeEditSql(*edit, false, QString(),
                               FrameRegistratorCode ? int(FrameRegistratorCode->SelectedSettlPlaceID()) : 0);
}

void TfrmOrder38View4::CheckOrder()
{
    const QString security = BodyText(QStringLiteral("security_c"));
    // An empty security gets no bridge warning here.
    if (!security.isEmpty() && BridgeWarningDue(RegistrarCode(), security))
        OrderSyntaxChecker().AddErrorInList(etWarning, BridgeWarningMessage(), PageIndex,
                                            Control(QStringLiteral("edSecurity")));
    TfrmOrder36BaseView4::CheckOrder();
}

TfrmOrder38View5::~TfrmOrder38View5() = default;
