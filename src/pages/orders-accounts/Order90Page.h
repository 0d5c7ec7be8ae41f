#pragma once

#include "editing/window/OrderAnketBaseView.h"

#include <memory>

class TDBCodeEdit;
class TKVBBatchQuery;
class TKVBClientDataSet;
class TOrderRowsFrame;

// The page of the section opening order (order 90), every version made from
// its description (Order90Pages); the version's number is the
// questionnaire's format version. The sections of the depo account are a
// list beside the body, each tied to no questionnaire, a new one or an
// existing one in the open-section dialog: the rows written (o90_sections)
// and their view joined with the questionnaires, which the grid shows. A
// new section takes the number after the highest the document has given;
// sections, questionnaires and body are saved and cancelled together. The
// second version tests the rows by the descriptor's rules and the depo
// account's code, the third wants at least one section.
class TfrmOrder90Page : public TfrmOrderAnketBaseView
{
    Q_OBJECT

public:
    explicit TfrmOrder90Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder90Page() override;

    TDBCodeEdit* edDepoAcc = nullptr;
    TOrderRowsFrame* frmSections = nullptr;
    // The rows written, and their view with the questionnaires' kind and code.
    TKVBBatchQuery& qrOnlySections() const { return *FOnlySections; }
    TKVBClientDataSet& qrSections() const { return *FSections; }
    // The number the next section takes.
    int FSectionID = 1;
    bool FSectModified = false;

    void bt_AddClick();
    void bt_EditClick();
    void bt_DelClick();

    // --- new virtual operations ---
    // Edits the current section in the open-section dialog.
    virtual void EditSection();
    // Tests the view's current section row; False when it reported an error.
    virtual bool CheckSectionRow();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool CheckTabular(TListError& ErrorList) override;

protected:
    int Version() const { return FVersion; }
    // The depo account the sections belong to.
    QString DepoAccount() const;
    // The add and delete buttons by the document's state.
    virtual void UpdateSectionButtons();

private:
    // Reads the document's sections into both datasets and the next number.
    void OpenSections(int ADocID);
    void FillSectionsView();
    bool LocateOnlySection(const QVariant& sectionId);

    int FVersion = 1;
    std::unique_ptr<TKVBBatchQuery> FOnlySections;
    std::unique_ptr<TKVBClientDataSet> FSections;
};
