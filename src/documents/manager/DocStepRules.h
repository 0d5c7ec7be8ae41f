#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

#include <vector>

// The life-cycle steps of a stored document as data: from which statuses a
// step applies, the status it leads to, the right it needs, whether it takes
// the document-edit lock, the extra rule it runs and the texts it refuses
// with. The document manager runs every step through this table.

// The refusal texts that every step shares.
extern const char kNotApplicableText[]; // "Операция неприменима"
extern const char kNoRightText[];       // "У Вас нет прав для совершения этой операции."

enum class TDocStep : std::uint8_t {
    DoneEdit, DoneChecking, Signing, Retrieve, ConfirmDelivery, ConfirmAccept, ConfirmNotAccept,
    ConfirmExecution, ConfirmNotExecution, AgreeAgrement, EditAgrement, AgreementSettled
};

// What a step does beyond moving the status.
enum class TStepExtra : std::uint8_t {
    None,
    CurrentFormat,        // the document's format must be current (UpdateOrderTemplate, asking)
    FourEyesThenFormat,   // the four-eyes rule, then the current format
    Signing,              // possible to sign, four-eyes, crypto ready, signing by kind
    WithdrawSigning,      // the transit or repository processor takes the signing back
    Agree,                // a new transit version with sides swapped, agreed, its parameter file
    NewVersion,           // a new transit version with sides swapped
    AskSettled            // the user confirms the agreement is fulfilled
};

struct TDocStepRule
{
    TDocStep Step;
    const char* Name;
    // Empty: the step does not look at the status (nor at the keep status).
    std::vector<TDocStatus> Sources;
    TDocStatus Target;
    // The permission key; empty when none is needed.
    const char* RightKey;
    bool EditLock;
    TStepExtra Extra;
    // The four-eyes rule's parameter and text; empty when the step has none.
    const char* FourEyesParam;
    const char* FourEyesText;

    // True when the step applies to a document in the state: its keep status
    // WORK and its status one of the sources (always, for a step without sources).
    bool AppliesTo(const TDocState& state) const;
    bool HasFourEyesRule() const { return FourEyesParam[0] != '\0'; }
};

// The row of the step.
const TDocStepRule& DocStepRule(TDocStep step);
// Every row, in the order of TDocStep.
const std::vector<TDocStepRule>& DocStepRules();
