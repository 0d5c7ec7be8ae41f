#pragma once

#include "pages/corporate-actions/ownerlists/OwnerListAdvicePages.h"

#include <QSet>

class QComboBox;
class QPushButton;
class TDBOrder62;
class TfrmOlErrors;
class TfrmOlShareholderTable;

// The pages of a corporate-action document: the newest notification of the
// corporate action shown on the notification's pages, the corporate action's
// own rests with their check marks, its documents with the rest correction,
// and the data its registered lists were refused.

// The notification ("ol_corpact_title"): the newest one of the corporate action.
class TfrmOLCorpActTitle : public TfrmOLAdviceTitle
{
    Q_OBJECT

public:
    using TfrmOLAdviceTitle::TfrmOLAdviceTitle;

protected:
    int ResolveAdviceDocId(int docId) const override;
};

// The corporate action's current rests ("ol_corpact_rest"): the main list's
// and the changes list's rows are checked off by a click; a checked rest that
// a later notification changed stands out red with its tooltip.
class TfrmOLCorpActRest : public TfrmOLAdviceRest
{
    Q_OBJECT

public:
    explicit TfrmOLCorpActRest(TPageDescription description, QWidget* parent = nullptr);
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void OpenRests(const QString& grid, int restType) override;

    // The corporate action the rests are of.
    int CorpActionId() const;
    // A click on the list's current row: its check mark toggled, the list
    // reopened on the same row.
    void ToggleCompared(const QString& grid);
    // Of the main list's dataset row: drawn red, and its tooltip.
    bool RowChanged(int dataSetRow) const { return FChangedRows.contains(dataSetRow); }
    QString RowTooltip(int dataSetRow) const;

private:
    void ShowAccounts(const QString& grid);
    void MarkChangedRows();
    QSet<int> FChangedRows;
};

// The newest notification's requisites ("ol_corpact_reqv").
class TfrmOLCorpActReqv : public TfrmOLAdviceReqv
{
    Q_OBJECT

public:
    using TfrmOLAdviceReqv::TfrmOLAdviceReqv;
    void OpenBodyOrder(int ADocID) override;
};

// The newest notification's owner-list format ("ol_corpact_format").
class TfrmOLCorpActFormat : public TfrmOLAdviceFormat
{
    Q_OBJECT

public:
    using TfrmOLAdviceFormat::TfrmOLAdviceFormat;
    void OpenBodyOrder(int ADocID) override;
};

// The lists registered at the depository for the corporate action
// ("ol_corpact_list"): the owners of one account at a time with the errors
// found in each owner's data. The page owns the owner-list document it makes
// current, and frees only that one.
class TfrmOLCorpActList : public TfrmOLAdviceList
{
    Q_OBJECT

public:
    explicit TfrmOLCorpActList(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOLCorpActList() override;
    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;

    QWidget* pnReload = nullptr;
    QPushButton* btnLoadRegisterList = nullptr;
    QComboBox* cbAccountFilter = nullptr;
    TfrmOlShareholderTable* frmShareholders = nullptr;
    TfrmOlErrors* frmErrors = nullptr;

    // Makes the owner-list document anew when forced or when the page has none.
    void LoadRegisterList(bool force);
    // The shareholders of the account chosen.
    void AccountFilterChanged();
    // The registered lists loaded again from the corporate action's reports.
    void ReloadRegisterList();
    TDBOrder62* Document() const { return FDoc.get(); }

private:
    void ShareholderScrolled();
    void ShareholderDoubleClicked();
    void FreeDocument();
    std::unique_ptr<TDBOrder62> FDoc;
    int FCorpActionId = -1;
};

// The data the depository refused in the registered lists
// ("ol_corpact_unreg"): one entry per check list, newest report first; the
// entry's errors listed, and the owners' codes with the order they came in
// published for the amending order 62.
class TfrmOLCorpActUnregListView : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLCorpActUnregListView(TPageDescription description, QWidget* parent = nullptr);
    void OpenBodyOrder(int ADocID) override;
    void CloseData() override;

    QComboBox* cbUnregisterList = nullptr;
    // The entry's errors listed, its codes and order published.
    void UnregisterListChanged();
    // A processed row is drawn grey.
    bool RowProcessed(int dataSetRow) const { return FProcessedRows.contains(dataSetRow); }

private:
    QSet<int> FProcessedRows;
};

// The documents of the corporate action ("ol_corpact_docs"): its orders 62
// and 63 and the reports answering them, opened, printed or previewed; from
// a notification's row the rests are corrected.
class TfrmOLCorpActDocs : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLCorpActDocs(TPageDescription description, QWidget* parent = nullptr);
    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;

    QPushButton* btnOpen = nullptr;
    QPushButton* btnPrintDoc = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btCorrectRests = nullptr;

    // The list of the corporate action's documents (nothing below 1).
    void SetList(int corpActionId);
    // The current row's document (0: none) and whether it is a notification.
    int CurrentDocId() const;
    bool CurrentIsNotification() const;
    void OpenCurrent();
    void PrintCurrent(bool preview);
    void CorrectRests();

private:
    int FListCorpActionId = 0;
};

void RegisterOwnerListCorpActPages(TOrderEditorFactory& registry);
TPageDescription OwnerListCorpActDescription(const QString& id);
