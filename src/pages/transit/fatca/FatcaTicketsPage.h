#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/window/DescribedPage.h"

#include <memory>

class QToolButton;
class TKVBBatchQuery;

// The description of the FATCA questionnaire's tickets page ("trz_FAINF").
TPageDescription FatcaTicketsPageDescription();

// The tickets the depository sent for a questionnaire's transit version,
// read-only, each viewable.
class TTranzitTicketFatcaListFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TTranzitTicketFatcaListFrame(QWidget* parent = nullptr);
    ~TTranzitTicketFatcaListFrame() override;

    QToolButton* btView = nullptr;
    TKVBBatchQuery& qrFatcaTickets() const { return *FTickets; }
    int TranzitDocId() const { return FTranzitDocId; }

    // Reads the tickets of the transit version.
    void SetTranzitDocId(int tranzitDocId, int docId);
    // "Просмотр": the current ticket's file written as "ticket.xml" into a
    // private temporary folder, shown, and deleted afterwards, also on failure.
    void ViewTicket();

    // The tickets are the depository's: none is added, edited or deleted.
    bool CanAdd() override { return false; }
    bool CanEdit() override { return false; }
    bool CanDelete() override { return false; }

private:
    std::unique_ptr<TKVBBatchQuery> FTickets;
    int FTranzitDocId = 0;
    int FDocId = 0;
};

// "Квитанции": the tickets of the questionnaire, the grid's layout kept
// between openings.
class TTranzitTicketFATCA : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TTranzitTicketFATCA(TPageDescription description, QWidget* parent = nullptr);
    ~TTranzitTicketFATCA() override;

    TTranzitTicketFatcaListFrame* frmTickets = nullptr;

    static bool VisibleForThisDoc(int DocID);
    // The section of the grid settings file the layout is kept under.
    static QString GridSection();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void CloseData() override;

private:
    bool FLayoutLoaded = false;
};
