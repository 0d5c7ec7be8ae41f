#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/corporate-actions/ownerlists/OwnerListAdviceRules.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <memory>

class QLabel;
class QPlainTextEdit;
class TDataSet;
class TFiltereddxDBGrid;
class TKVBQuery;
class TOrderEditorFactory;
class TfrmCurrencyReq2;
class TfrmRubleRequisitions2;

// A column of a list of the notification pages: the field and its caption.
struct TAdviceColumn
{
    const char* field;
    const char* caption;
};

// Binds the grid to the rows, showing only the columns named, in their order.
void ShowAdviceColumns(TFiltereddxDBGrid& grid, TDataSet* rows, std::initializer_list<TAdviceColumn> columns);
// The grid's shown columns put in the order of the fields named (the others after them).
void ArrangeAdviceColumns(TFiltereddxDBGrid& grid, const QStringList& fields);

// The heading every notification page and corporate-action page shows: the
// corporate action's reference line, its fixing date, issuer, type and fund,
// and the corporate actions linked to it in the notification.
class TframeOLAdviceCaption : public QWidget
{
    Q_OBJECT

public:
    explicit TframeOLAdviceCaption(QWidget* parent = nullptr);
    ~TframeOLAdviceCaption() override;

    QLabel* lbReference = nullptr;
    QLabel* edFixingDate = nullptr;
    QLabel* edIssuer = nullptr;
    QLabel* edType = nullptr;
    QWidget* pnInvestment = nullptr;
    QLabel* edInvestment = nullptr;
    QWidget* pnLinked = nullptr;
    TFiltereddxDBGrid* grLinked = nullptr;

    // The body's row shown (a closed or empty body: nothing, CorpActionID -1).
    void ShowBody(const TDataSet& body);
    // The linked corporate actions of the notification.
    void SetGridDataSet(int adviceDocId);
    void CloseData();
    int CorpActionID() const { return FCorpActionId; }

private:
    int FCorpActionId = -1;
    std::unique_ptr<TKVBQuery> FLinked;
};

// What every notification page shares: the heading, the notification it
// shows (AdviceDocID), nothing saved.
class TfrmOLAdvicePage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOLAdvicePage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOLAdvicePage() override;

    TframeOLAdviceCaption* frmCaption = nullptr;

    // The notification the page shows (the document parameter AdviceDocID; on
    // a notification itself the document).
    int AdviceDocId() const;

    void UpdateEdit() override {}
    void CancelEdit() override {}
    bool IsModified() override { return false; }
    void CloseData() override;
    // The rows of a list of the page (null: not open).
    TKVBQuery* List(const QString& key) const;

protected:
    // A list of the page (its frame in the description), bound to rows opened here.
    TFiltereddxDBGrid* Grid(const QString& name) const;
    TKVBQuery* OpenList(const QString& key, const QString& sql, const QVariantList& values);
    void CloseLists();
    QString Param(const QString& name) const;
    int IntParam(const QString& name) const;
    void SetParam(const QString& name, const QString& value);

private:
    std::map<QString, std::unique_ptr<TKVBQuery>> FLists;
};

// The notification ("ol_advice_title"): its row, securities and the details
// of the kind of corporate action; publishes AdviceDocID and what the other
// pages read of it.
class TfrmOLAdviceTitle : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLAdviceTitle(TPageDescription description, QWidget* parent = nullptr);
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    // The detail panel shown after the last opening.
    TAdviceDetailPanel DetailPanel() const { return FPanel; }

protected:
    // The notification of the document: the document itself here.
    virtual int ResolveAdviceDocId(int docId) const;

private:
    int FAdviceDocId = 0;
    TAdviceDetailPanel FPanel = TAdviceDetailPanel::None;
};

// The notification's rests ("ol_advice_rest"), five lists by rest type.
class TfrmOLAdviceRest : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLAdviceRest(TPageDescription description, QWidget* parent = nullptr);
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    // Opens the list of the rest type on the grid.
    virtual void OpenRests(const QString& grid, int restType);
    QLabel* lbMainCaption = nullptr;
    QPlainTextEdit* mmTrust = nullptr;
};

// The bank requisites for income ("ol_advice_reqv").
class TfrmOLAdviceReqv : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLAdviceReqv(TPageDescription description, QWidget* parent = nullptr);
    void OpenBodyOrder(int ADocID) override;
    TfrmRubleRequisitions2* frmRuble = nullptr;
    TfrmCurrencyReq2* frmCurrency = nullptr;
    // The frame of the current requisites row shown.
    void RequisitesScrolled();

private:
    QMetaObject::Connection FScroll;
};

// The owner-list format ("ol_advice_format").
class TfrmOLAdviceFormat : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLAdviceFormat(TPageDescription description, QWidget* parent = nullptr);
    void OpenBodyOrder(int ADocID) override;
};

// The heading only ("ol_advice_list").
class TfrmOLAdviceList : public TfrmOLAdvicePage
{
    Q_OBJECT

public:
    explicit TfrmOLAdviceList(TPageDescription description, QWidget* parent = nullptr);
    void OpenBodyOrder(int ADocID) override;
};

TPageDescription OwnerListAdviceDescription(const QString& id);
void RegisterOwnerListAdvicePages(TOrderEditorFactory& registry);
