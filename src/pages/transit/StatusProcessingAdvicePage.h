#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TDBCodeEdit;
class TIndexList;
class TKVBBatchQuery;
class TStatusReasonList;
class TfrmAddInfo2;
class TkvbDBEdit;

// The events of the status processing advice page's controls.
const IPageRules& StatusProcessingAdviceEvents();

// The status processing advice ("Pg_StatusProcessingAdvice"), made from its
// description (RegistrarMessagePages): the body is the transit version's row
// of pg_status_processing_advice, made when an editable document has none.
// What a table cannot say stays here: the status code's dictionary of the
// document's schema type and version, the reasons list over pg_spa_reason
// (saved after the body, cancelled and closed with it), and the additional
// information as a memo.
class TFrameStatusProcessingAdvice : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameStatusProcessingAdvice(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameStatusProcessingAdvice() override;

    TDBCodeEdit* edStatus = nullptr;
    TkvbDBEdit* edExtStatus = nullptr;
    TStatusReasonList* frmReasons = nullptr;
    TfrmAddInfo2* frmAddInfo = nullptr;

    int TranzitDocId() const { return FTranzitDocId; }
    TKVBBatchQuery& Reasons() const { return *FReasons; }
    // The status pair's checks declared again from the two edits.
    void DeclareStatusChecks();
    // The document's parameter ("Version", "SchemaType"), read from the
    // document itself when the window has not published it.
    QString DocParam(const QString& name) const;

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    bool ValidCheck(QString& ErrorText) override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    int FTranzitDocId = 0;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TKVBBatchQuery> FReasons;
};
