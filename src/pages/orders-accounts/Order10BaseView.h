#pragma once

#include "editing/window/BaseOrderView.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;
class TDBCodeEdit;
class TFrameOrderDealInfo;
class TFrameOrderPackInfo;
class TfrmSecList;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The page every securities transfer order builds on (body table order10):
// the depo account the securities leave and the one that receives them, each
// with its depositor and section, the transfer basis and the securities
// lines. Body and lines are opened, saved (lines first) and cancelled
// together. The account and section dictionaries are narrowed to the chosen
// depositor; the typed codes are bound to the lookups, never written into
// them. The format versions show, hide and re-bind these controls and add
// blocks of their own.
class TfrmOrder10BaseView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmOrder10BaseView(QWidget* parent = nullptr);
    ~TfrmOrder10BaseView() override;

    // --- the source block "Со счета депо" ---
    QWidget* pnSource1 = nullptr; // the sub-depositary's account, code and section
    TDBCodeEdit* edSource1 = nullptr;
    TDBCodeEdit* edSource1_code = nullptr;
    QLineEdit* edSource1_name = nullptr;
    TDBCodeEdit* edAccount1_part1 = nullptr;
    QWidget* pnDeponent1 = nullptr; // account, depositor, section
    TDBCodeEdit* edDeponent1 = nullptr;
    TDBCodeEdit* edDeponent1_code = nullptr;
    QLineEdit* edDeponent1_name = nullptr;
    TDBCodeEdit* edAccount1_part2 = nullptr;
    // --- the target block "На счет депо" ---
    QWidget* pnTarget1 = nullptr;
    TDBCodeEdit* edTarget1 = nullptr;
    TDBCodeEdit* edTarget1_code = nullptr;
    QLineEdit* edTarget1_name = nullptr;
    QWidget* pnAccount2_part1 = nullptr;
    TDBCodeEdit* edAccount2_part1 = nullptr;
    QWidget* pnDeponent2 = nullptr; // account and depositor
    TDBCodeEdit* edDeponent2 = nullptr;
    TDBCodeEdit* edDeponent2_code = nullptr;
    QLineEdit* edDeponent2_name = nullptr;
    QWidget* pnAccount2_part2 = nullptr;
    TDBCodeEdit* edAccount2_part2 = nullptr;
    QWidget* pnLoroAcc = nullptr; // the client's depo account number
    TDBCodeEdit* DBCodeEdit1 = nullptr;
    // --- the basis and the lines ---
    QWidget* pnBase = nullptr;
    TDBCodeEdit* edBase = nullptr;
    TkvbDBEdit* DBEdit1 = nullptr;
    TkvbDBDateEdit* kvbDBDateEdit1 = nullptr;
    TfrmSecList* frmSecList1 = nullptr;
    // --- below the main panel ---
    QWidget* pnlOrderPackInfo = nullptr;
    TFrameOrderPackInfo* FrameOrderPackInfo = nullptr;
    QWidget* pnlOrderDealInfo = nullptr;
    TFrameOrderDealInfo* FrameOrderDealInfo = nullptr;

    // The panel of both account blocks, the basis and the lines.
    QWidget* pnMain() const { return FMain; }

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    // The body of order10, then the lines; CountRecDTL; the package and deal
    // blocks bound when shown.
    void OpenBodyOrder(int ADocID) override;
    // The lines' pending changes are dropped, then the body's.
    void CancelEdit() override;
    // The lines are written, then the body.
    void UpdateEdit() override;
    // The body's checks and the lines', the four depo accounts, the shown
    // package and deal blocks; the check run's result.
    TErrorType SyntaxCheck(int ADocID) override;
    bool IsModified() override;
    void CloseData() override;
    // CountRecDTL follows the lines the user left.
    void OnPageExit() override;
    void Showing() override;

    // --- the lookups, narrowed to the chosen depositor ---
    // The source depositor's accounts.
    virtual void SetDeponent1AccountLookup();
    // The target depositor's accounts.
    virtual void SetDeponent2AccountLookup();
    // The source depositor's sections on the source account.
    virtual void SetAccount1SectionLookup();
    // The target depositor's sections on the target account.
    void SetAccount2SectionLookup();

    // The document parameter CountRecDTL.
    void WriteCountRecDTL();

protected:
    // Entering the source account or section edit narrows its lookup;
    // versions that narrow on change instead make these do nothing.
    virtual void edDeponent1Enter();
    virtual void edAccount1_part2Enter();

    // Puts a panel into the main panel just after another.
    void InsertAfter(QWidget* anchor, QWidget* panel);
    // Puts a panel among those below the main panel just after another.
    void InsertBelowAfter(QWidget* anchor, QWidget* panel);
    // A depo account code in the edit, when not empty, is a valid one.
    void CheckDepoAccount(QWidget* edit);
    // While the body is being read: the controls show the stored values one
    // by one, and rules that weigh one field against another wait for all.
    bool OpeningBody() const { return FOpeningBody; }

private:
    QWidget* FMain = nullptr;
    bool FOpeningBody = false;
};

// A code edit of the transfer pages: its columns "Код" and "Наименование"
// over the fields given, its maximum length, a dialog caption.
TDBCodeEdit* NewOrder10CodeEdit(QWidget* parent, const char* name, int length, const QString& codeField,
                                const QString& nameField, const QString& dialogCaption);
// Points the edit at a statement whose values are bound in the order the
// statement names them.
void SetBoundCodeEditLookup(TDBCodeEdit& edit, const QString& sql, const QVariantList& values);
// A caption over a control; with a buddy the label follows its enabled state.
QLabel* NewOrder10Label(QWidget* parent, const QString& caption, QWidget* buddy = nullptr);
