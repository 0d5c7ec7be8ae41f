#pragma once

#include "editing/frames/SecListTypes.h"
#include "editing/window/DescribedPage.h"

#include <QDate>

#include <memory>
#include <vector>

class TDBCodeEdit;
class TKVBBatchQuery;
class TPageRowList;
class TfrmOrderDocBases;
class TfrmSecList;
struct TOrder19DocBase;

// What a format version of the order 19 page weighs beyond its fields: the
// side whose account decides the clearing client, whether the sending block
// is required under its own captions, the section identifiers beside the
// accounts, and the second part of the deal (the first design with the
// amount to be returned, or the merged one with the money indicator).
struct TOrder19Kind
{
    enum TClearingSide { ClearingNone, ClearingSender, ClearingReceiver, ClearingByOrderType };
    enum TSecondPart { NoSecondPart, SecondPart, MergedSecondPart };
    TClearingSide clearing = ClearingNone;
    // The first versions' sending block: "Номер счета депо отправителя" and its section required.
    bool senderRequired = false;
    bool identifiers = false;
    TSecondPart secondPart = NoSecondPart;
    // "194_4": a new order's shift-date right is "4"; the execution date follows the obligation reference.
    bool shiftTermDefault = false;
    // The pool of orders with its checks; the priority of the pool closed on the receiving side.
    bool pool = false;
    bool priorityClosed = false;
    // "194_6": the second part's obligation not shown nor required; the lines'
    // price-type priority; the deal's UTI and who made it.
    bool uti = false;
};

// The rules object of an order 19 description: the controls' events, the
// declared and cross-field checks reach the page's operations below.
const IPageRules& Order19PageRules(const TOrder19Kind& kind);

// The page of the deals against payment (body table order19), every format
// version made from its description (Order19Pages). What a table cannot say
// stays here: the base documents and the securities lines are opened with
// the body, written with it in the window's one save (lines, base documents,
// body) and cancelled with it; each block's account and section lookups, the
// section identifiers and the money accounts are narrowed to the chosen
// client, the typed codes bound to the statements, never written into them.
class TfrmOrder19BaseView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder19BaseView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder19BaseView() override;

    TfrmOrderDocBases* frmOrderDocBases = nullptr;
    TfrmSecList* frmSecList = nullptr;

    const TOrder19Kind& Kind() const;
    // The order type the window publishes ("19/0" ...).
    QString OrderType() const;
    // The trimmed text of the control; empty when the page has none.
    QString Text(const char* control) const;
    TKVBBatchQuery& DocBases() const;
    std::vector<TOrder19DocBase> DocBaseRows() const;

    // --- the lookups, narrowed to each block's client and account ---
    void UpdateSenderAccountLookup();
    void UpdateSenderSectionLookup();
    void UpdateReceiverAccountLookup();
    void UpdateReceiverSectionLookup();
    // The money accounts of the sending side for the receiver's account, and the reverse.
    void UpdateRecAccLookup();
    void UpdateSenAccLookup();
    // The bank code of the chosen money account into sen_bic or rec_bic.
    void CopyMoneyAccountBic(bool sender);

    // --- the checks that follow the values ---
    void SetSenderAccountChecks();
    void SetReceiverAccountChecks();
    // clr_client_code required when the account of the side is of type "L".
    void SetClearingClientCheck();
    void SetSecondPartChecks();
    // The base documents' minimum by place of trade.
    void SetDocBasesMinimum();

    // The securities lines' quantity rule: not negative here, any on the second-part pages.
    TQuantityRestriction GetSecQuantityRestriction() const;
    // The page's rules for the base documents (BYSA, or GENA on the second-part pages).
    void CheckDocBases();
    // The checks after the declared ones, each error on its control.
    void CheckOrder();
    // The UTI's makers required by what is given.
    void SetUtiChecks();

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    void SetBlockChecks(bool sender);
    void CheckBlock(bool sender);
    void CheckSecondPart();
    void CheckPool();
    void CheckUti();
    QDate FormationDate() const;

    std::unique_ptr<TPageRowList> FDocBases;
};
