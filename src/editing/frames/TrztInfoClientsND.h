#pragma once

#include "editing/window/BaseOrderView.h"

class TKVBBatchQuery;
class TfrmInfoClientsND;

// The clients of nominee holders of a registrar transit document: the
// nominee-client columns of the body row that the owning page of the document
// edits ("pg_InstToDeliverRCI", else "Pg_ReqForStatementRCI"). The page
// works on that page's body itself, so that both show and save one row; a
// new row is saved by the owning page.
class TfrmTrztInfoClientsND : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmTrztInfoClientsND(QWidget* parent = nullptr);
    ~TfrmTrztInfoClientsND() override;

    QWidget* pnlInfoClientsND = nullptr;
    TfrmInfoClientsND* frmInfoClientsND = nullptr;

    // The owning page's body the frame edits; null before the page opens.
    TKVBBatchQuery* Body() const { return FBody; }

    // Opens its own body, then takes over the owning page's; without an
    // owning page it raises "Не удалось инициализировать закладку
    // \"Клиенты номинальных держателей\".".
    void OpenBodyOrder(int ADocID) override;
    QString SetSqlOrder() override;
    // The body is written unless its row is new (the owning page writes that).
    void UpdateEdit() override;
    // The base result, an error when the frame's check fails.
    TErrorType SyntaxCheck(int ADocID) override;
    // Under a statement request the clients are shown only for the report form "CONF".
    void OnPageEnter() override;

    void DeleteInfoClientsNDBlock();
    bool IsFilled() const;

private:
    int FTranzitDocId = 0;
    TKVBBatchQuery* FBody = nullptr;
};
