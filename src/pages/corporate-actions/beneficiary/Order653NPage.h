#pragma once

#include "core/data/IndexList.h"
#include "editing/window/DescribedPage.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBComboBox;
class TKVBBatchQuery;
class TOrder653IntermediariesFrame;
class TOrder653NReferencedDocumentsFrame;
class TPageRowList;
class TkvbDBEdit;

// The page of the tax deduction change instruction ("653N_1") made from its
// description (Order653NPages). What a table cannot say stays here: the
// intermediaries of the new beneficiary and the documents the change rests on
// opened with the body and saved after it, the button that fetches the
// deponent's W8TX clients, the securities' ISIN and code kept in step (a
// security no longer serviced asked about), and the rates' typing. The
// decisions are TaxDeductionRules'; the rules object (Order653NPageRules)
// hears the controls' events.
class TfrmOrder653NView1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder653NView1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder653NView1() override;

    TDBCodeEdit* ceDeponent = nullptr;
    TDBCodeEdit* ceSectionId = nullptr;
    TDBCodeEdit* ceAccount = nullptr;
    TDBCodeEdit* ceSection = nullptr;
    TDBCodeEdit* ceActionType = nullptr;
    TDBCodeEdit* ceIsin = nullptr;
    TDBCodeEdit* ceSecurityCode = nullptr;
    TDBComboBox* cbOptionNumber = nullptr;
    TDBCodeEdit* ceOptionType = nullptr;
    TkvbDBEdit* edSecQuantity = nullptr;
    TDBCodeEdit* ceOldBeneficiar = nullptr;
    TDBBCDStringEdit* edOldWithholdingTaxRate = nullptr;
    TDBCodeEdit* ceNewBeneficiar = nullptr;
    TDBBCDStringEdit* edNewWithholdingTaxRate = nullptr;
    QPushButton* btnDeponentClients = nullptr;
    TOrder653IntermediariesFrame* IntermediariesFrame = nullptr;
    TOrder653NReferencedDocumentsFrame* ReferencedDocumentsFrame = nullptr;

    TKVBBatchQuery& IntermediariesQuery() const;
    TKVBBatchQuery& ReferencedDocumentsQuery() const;
    // The trimmed text of a control of the page.
    QString Text(QWidget* control) const;
    // The document parameter Initiator.
    QString Initiator() const;
    // The program's exchange channel (the setting ExchangeMethod).
    QString ExchangeMethod() const;

    // The account and section-identifier lookups narrowed to the deponent, then the section's.
    void SetDeponentLookups();
    // The section lookup narrowed to the deponent and the account.
    void SetSectionLookup();
    // The identifier, account and section checks declared again from what is filled.
    void DeclareAccountChecks();
    // "Клиенты депонента из КВБ" enabled by its rule.
    void UpdateDeponentClientsButton();
    // The button: the deponent's clients fetched unless done today, one chosen as the new beneficiary.
    void DeponentClientsClicked();
    // The new beneficiary found among the clients: its intermediaries may be given.
    void NewBeneficiaryChanged(TChangeCircumstances circumstances);
    // The ISIN typed: a security no longer serviced asked about, the code's lookup narrowed.
    void IsinChanged(TChangeCircumstances circumstances);
    // The security code typed: its ISIN taken, or the previous code back.
    void SecurityCodeChanged(TChangeCircumstances circumstances);
    // An ISIN of several securities makes the code required.
    void DeclareSecurityCodeCheck();
    // Leaving the ISIN: the code's check declared again, the edits marked.
    void IsinLeft();
    // The security code's lookup narrowed to the ISIN, when one is given.
    void NarrowSecurityLookup();
    // A rate edit's text with what the rates refuse removed.
    void RateEdited(QLineEdit* edit);

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    // Writes the text into the body's column (the row put in edit first).
    void SetBodyText(const QString& column, const QString& text);

    std::unique_ptr<TPageRowList> FIntermediaries;
    std::unique_ptr<TPageRowList> FReferencedDocuments;
    TIndexList FIndexList;
    QString FOldIsin;
    QString FOldSecCode;
    // A value put back by the page: the change handlers stay quiet.
    bool FRestoring = false;
};
