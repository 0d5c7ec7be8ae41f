#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TDBCodeEdit;
class TField;
class TFltPanel;
class TfrmCustomList;
class TIndexList;
class TKVBBatchQuery;

// The description of the deals information page ("deals_info").
TPageDescription DealsInfoPageDescription();

// The deals information's body ("deals_info", tab "Обязательства"): the
// heading row of the transit version in clc_di_header and the list of its
// liabilities. The list edits a copy of the version's liabilities in the
// connection's temporary table tmp_di_liability; saving writes the copy and
// then makes the stored liabilities equal to it (p_commit_liability), so a
// liability deleted leaves clc_di_liability only when the document is saved.
class TFrameDealsInfo : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameDealsInfo(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameDealsInfo() override;

    TDBCodeEdit* edSender = nullptr;
    TDBCodeEdit* edRecipient = nullptr;
    TfrmCustomList* frmLiabilities = nullptr;
    // The filter boxes under the list's grid.
    TFltPanel* pnlFilter = nullptr;

    int TranzitDocId() const { return FTranzitDocId; }
    TKVBBatchQuery& Liabilities() const { return *FLiabilities; }

    // A sum shown with the local decimal separator, without trailing zeros.
    static QString SumFieldGetText(const TField& field, bool displayText);
    // A sum typed (blanks, "," or ".") stored with "." as decimal point.
    static void SumFieldSetText(TField& field, const QString& text);

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    void UpdateEdit() override;
    void CancelEdit() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool IsModified() override;
    void OnPageEnter() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    int FTranzitDocId = 0;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TKVBBatchQuery> FLiabilities;
};
