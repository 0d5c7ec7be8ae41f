#pragma once

class QGridLayout;
class QWidget;
class TkvbDBEdit;
class TFrameBaseTypeF;

// The edits that the rouble requisites frames share, as members of each.
struct TRubleRequisiteEdits
{
    TkvbDBEdit* edBankName = nullptr;
    TkvbDBEdit* edBankCity = nullptr;
    TkvbDBEdit* edBankBIC = nullptr;
    TkvbDBEdit* edBankCorr = nullptr;
    TkvbDBEdit* edINN = nullptr;
    TkvbDBEdit* edPayName = nullptr;
    TkvbDBEdit* edPayAccoun = nullptr;
    TkvbDBEdit* edKpp = nullptr;
    TkvbDBEdit* edAddition = nullptr;
    // Only the third format has the payment code.
    TkvbDBEdit* edPaymentCode = nullptr;
};

// Builds the edits with their labels into the frame, with the payment code
// when asked; the account edits take what the numeric key filter lets through.
void BuildRubleRequisiteEdits(QWidget& frame, TRubleRequisiteEdits& edits, bool withPaymentCode);
// The required set (the INN only with mustCheckINN), the INN's digits and the KPP's length.
void DeclareRubleRequisiteChecks(TFrameBaseTypeF& frame, bool mustCheckINN);
// The 810 rule on the correspondent account, then on the recipient's account;
// True when both pass.
bool CheckRuble810(const TRubleRequisiteEdits& edits);
// The INN's length rule; True when it passes.
bool CheckInnLength(const TRubleRequisiteEdits& edits);
