/*
 * Keeps the document life cycle as one constant table and answers two questions from it: which row
 * belongs to a step, and whether that step may start from a given document state. A row is found
 * by using the enum value as an index, so the rows must stand in the order of TDocStep. The table
 * is built on the first call of Table and is not changed afterwards, so the references handed out
 * stay valid while the program runs.
 */
#include "documents/manager/DocStepRules.h"

#include "documents/rights/PermissionKeys.h"

#include <algorithm>

// A namespace-scope const has internal linkage by default; the extern declarations in the included
// header make these two texts visible to other units.
const char kNotApplicableText[] = "Операция неприменима";
const char kNoRightText[] = "У Вас нет прав для совершения этой операции.";

namespace {

using S = TDocStatus;

const char kAnotherCheckText[] = "При выбранном режиме обработки документов не допускается проверка документа "
                                 "тем же самым пользователем, который ввел документ.";
const char kAnotherSignText[] = "При выбранном режиме обработки документов не допускается подписание документа "
                                "тем же самым пользователем, который ввел документ.";

// Unused four-eyes fields hold "" and not a null pointer, because HasFourEyesRule reads the first
// character without a null check.
const std::vector<TDocStepRule>& Table()
{
    // clang-format off
    static const std::vector<TDocStepRule> rules{
        {TDocStep::DoneEdit, "DoneEdit", {S::dsEdit}, S::dsCheck, PermissionKey::DoneEdit, true,
         TStepExtra::CurrentFormat, "", ""},
        {TDocStep::DoneChecking, "DoneChecking", {S::dsCheck}, S::dsSign, PermissionKey::DoneChecking, false,
         TStepExtra::FourEyesThenFormat, "ANOTHER_CHECK", kAnotherCheckText},
        {TDocStep::Signing, "Signing", {S::dsSign}, S::dsSend, PermissionKey::Signing, false,
         TStepExtra::Signing, "ANOTHER_SIGN", kAnotherSignText},
        {TDocStep::Retrieve, "Retrieve", {S::dsCheck, S::dsSign, S::dsLSend, S::dsSend}, S::dsEdit,
         PermissionKey::Retrieve, true, TStepExtra::WithdrawSigning, "", ""},
        {TDocStep::ConfirmDelivery, "ConfirmDelivery", {S::dsWConf, S::dsWebDeliveredKVB}, S::dsDeliver,
         PermissionKey::PostSend, false, TStepExtra::None, "", ""},
        {TDocStep::ConfirmAccept, "ConfirmAccept", {S::dsWConf, S::dsDeliver, S::dsWebDeliveredKVB}, S::dsAccept,
         PermissionKey::PostSend, false, TStepExtra::None, "", ""},
        {TDocStep::ConfirmNotAccept, "ConfirmNotAccept", {S::dsWConf, S::dsDeliver, S::dsWebDeliveredKVB},
         S::dsNAccept, PermissionKey::PostSend, false, TStepExtra::None, "", ""},
        {TDocStep::ConfirmExecution, "ConfirmExecution",
         {S::dsWConf, S::dsDeliver, S::dsAccept, S::dsWebDeliveredKVB, S::dsAccToProc}, S::dsExecute,
         PermissionKey::PostSend, false, TStepExtra::None, "", ""},
        {TDocStep::ConfirmNotExecution, "ConfirmNotExecution",
         {S::dsWConf, S::dsDeliver, S::dsAccept, S::dsWebDeliveredKVB, S::dsAccToProc}, S::dsNExecute,
         PermissionKey::PostSend, false, TStepExtra::None, "", ""},
        {TDocStep::AgreeAgrement, "AgreeAgrement", {}, S::dsSign, PermissionKey::DoAgree, false,
         TStepExtra::Agree, "", ""},
        {TDocStep::EditAgrement, "EditAgrement", {}, S::dsEdit, PermissionKey::DoEdit, false,
         TStepExtra::NewVersion, "", ""},
        {TDocStep::AgreementSettled, "AgreementSettled", {}, S::dsTFINISHED, "", false,
         TStepExtra::AskSettled, "", ""},
    };
    // clang-format on
    return rules;
}

} // namespace

bool TDocStepRule::AppliesTo(const TDocState& state) const
{
    // Steps without sources pass here before the keep status is read, so they apply to an archived
    // document too.
    if (Sources.empty())
        return true;
    // Retrieve, for example, accepts dsSend under dksWork, but refuses dsDeliver, or dsSend under
    // another keep status.
    return state.doc_keep_status == dksWork
           && std::find(Sources.begin(), Sources.end(), state.doc_status) != Sources.end();
}

const TDocStepRule& DocStepRule(TDocStep step)
{
    // Row 0 is DoneEdit and row 3 is Retrieve; at() raises std::out_of_range if a step is added
    // without a row.
    return Table().at(static_cast<std::size_t>(step));
}

const std::vector<TDocStepRule>& DocStepRules()
{
    return Table();
}
