#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/BaseDialog.h"
#include "editing/forms/OrderViewState.h"

#include <QString>

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class TDataSet;
class TDataSource;
class TDBCodeEdit;

// The editor of one securities line of a payment requisite: the security,
// the depo account and its section, each a code edit with its name beside it,
// bound to the line's row. It edits the row in place; EditPaymentReqSec puts
// the row into edit, shows the dialog and posts or restores the row.
class TPaymentReqSec : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TPaymentReqSec(QWidget* parent = nullptr);
    ~TPaymentReqSec() override;

    // The rows of the dialog (label, code edit, name), in their tab order.
    QLabel* Label2 = nullptr;
    TDBCodeEdit* ceDepoAccCode = nullptr; // depo_acc_c
    QLineEdit* Edit2 = nullptr;
    QLabel* Label3 = nullptr;
    TDBCodeEdit* ceSection = nullptr; // section_co
    QLineEdit* Edit3 = nullptr;
    QLabel* Label1 = nullptr;
    TDBCodeEdit* edSecCode = nullptr; // Security_c
    QLineEdit* Edit1 = nullptr;

    // The line's link; the edits are bound to it at the first SetDataSet.
    TDataSource* dsPaymentReqSec() const { return m_ds.get(); }

    // Binds the edits to the row, keeps the flags and the destination and
    // makes the dialog present; a read-only dialog cannot be confirmed.
    virtual void SetDataSet(TDataSet* DataSet, bool RubleRequisitions, bool ReadOnly, const QString& Destination);

    // Set by SetDataSet, or the bound dataset is open and cannot be written.
    bool ReadOnly() const;
    bool RubleRequisitions() const { return FRubleRequisitions; }
    const QString& Destination() const { return FDestination; }
    TOrderViewState State() const { return FState; }

    // The section lookup as the line stands: the sections of the entered
    // account, or every allowed section with its account.
    virtual void PrepareSectionLookup();
    // The base test, then a line with nothing filled, and a section without
    // its account, each an error on its edit.
    bool SyntaxCheck() override;

protected:
    // A section chosen in the dialog while no account is entered brings its account.
    void SectionChosen(TChangeCircumstances circumstances);

    // Where descendants add their rows.
    QGridLayout* Rows() const { return m_rows; }
    // Adds a row of a label, a code edit bound to the field and its name box.
    TDBCodeEdit* AddCodeRow(const QString& caption, const QString& fieldName, QLabel*& label, QLineEdit*& nameBox);

    bool FReadOnly = false;
    QString FDestination;
    bool FRubleRequisitions = false;
    TOrderViewState FState = ovsOpening;

private:
    std::unique_ptr<TDataSource> m_ds;
    QGridLayout* m_rows = nullptr;
    bool m_controlsBound = false;
    // The last section lookup offered the accounts too.
    bool m_sectionsWithAccount = false;
};

// Makes a payment-requisite dialog of one class.
using TPaymentReqSecClass = std::function<TPaymentReqSec*(QWidget* parent)>;

template <class T>
TPaymentReqSecClass PaymentReqSecClassOf()
{
    return [](QWidget* parent) -> TPaymentReqSec* { return new T(parent); };
}

// The securities lookup of the dialogs: securities whose income-payment group
// does not begin with "N" (a security without a group is not offered).
inline const QString kPaymentReqSecuritiesFilter = QStringLiteral(" and substr(sec_type_07, 1, 1) <> 'N'");

// Edits the current row of the dataset in a dialog of the class: the row is
// put into edit, the dialog captioned "Бумага/Счет/Раздел" with the securities
// lookup above, and shown modally. OK posts the row and answers True; any
// other close cancels a row being inserted, or gives the row back the values
// it had before the dialog, and answers False.
bool EditPaymentReqSec(const TPaymentReqSecClass& dialogClass, TDataSet& DataSet, bool ReadOnly,
                       bool RubleRequisitions, const QString& Destination, QWidget* parent = nullptr);
