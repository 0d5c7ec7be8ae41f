#pragma once

#include "core/text/Bcd.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class TDBBCDStringEdit;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one security of the rest-disclosure summary: the security
// picked from the securities directory, its registration data (refreshed
// from the directory on request), its class and category, and the rest to
// disclose; for a fractional security its whole security and denominator.
// The summary prepares it before each use: which fields are required, which
// securities may be picked, the check of the row against the document and
// the rest it proposes.
class TfrmSummaryItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // The handler appends its own error lines to text.
    using TValidateSecurityEvent = std::function<void(QObject* sender, QString& text)>;
    using TSecurityCodeChangeEvent = std::function<void(QObject* sender)>;

    explicit TfrmSummaryItem(QWidget* parent = nullptr);

    // The securities lookup with its where clause (empty: every security).
    static QString SecuritiesSql(const QString& where = QString());

    // The summary does not check its rows through this editor.
    static bool NeedSyntaxCheck() { return false; }

    TDBCodeEdit* edSecurityCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TkvbDBEdit* edStateRegi = nullptr;
    TkvbDBEdit* edIsin = nullptr;
    QLabel* lbRest = nullptr;
    TDBBCDStringEdit* edRest = nullptr;
    TkvbDBDateEdit* edRegDate = nullptr;
    TDBCodeEdit* edSecClass = nullptr;
    QLineEdit* edSecClassName = nullptr;
    TDBCodeEdit* edSecCat = nullptr;
    QLineEdit* edSecCatName = nullptr;
    QLineEdit* edIntCode = nullptr;
    QLineEdit* edDenominator = nullptr;

    TValidateSecurityEvent OnValidate;
    TSecurityCodeChangeEvent OnSecurityCodeChange;
    // The rest proposed for the chosen security; 0: none.
    TBcd RecommendRest;

    // Whether the code and the class must be filled (painted as required).
    void SetCodeRequired(bool required);
    void SetClassRequired(bool required);
    // The rest's typing and leaving rules of modern documents.
    void HookRestRules();

    void SetDataSet(TDataSet* DataSet) override;
    QString ValidCheck() override;

    // The security in the code edit chosen (after the dialog or on leaving
    // the edit): the directory's data offered, the proposal asked for.
    void edSecurityCodeCodeChange(TChangeCircumstances circumstances);
    // The class decides whether there is a category.
    void edSecClassChange();
    // Typing: no minus sign in a positive-only rest.
    void edRestChange();
    // Leaving: a rest below the proposal is confirmed or the proposal put back.
    void edRestExit();

protected:
    void FormCreate() override;

private:
    TDataSet* Row() const;
    // The whole security and denominator of the lookup's current row.
    void ShowFractionalParts();
    bool RowEditable() const;

    bool FRestRulesHooked = false;
};
