#pragma once

#include <QString>

class TfrmEditOrder;

// What the edit window's commands make documents with: the document manager
// in the program. Every creation answers the new document's id, or 0 or less
// when it was refused with the reason in LastError.
class IEditOrderDocMaker
{
public:
    virtual ~IEditOrderDocMaker() = default;
    virtual int CreateOrder62(int corpActionId, const QString& accountCode, const QString& sectionCode) = 0;
    virtual int CreateOrder62FromErrors(int corpActionId, int oldOrderDocId, const QString& shareholderCodes) = 0;
    // Moves the register list of one document into the new order, for the account and section.
    virtual void MoveRegisterList(int sourceDocId, int targetDocId, const QString& accountCode,
                                  const QString& sectionCode) = 0;
    // Erases a new order that could not be finished, giving its number back.
    virtual void EraseAbandonedDocument(int docId) = 0;
    virtual int CreateOrder63(int corpActionId, const QString& accountCode, const QString& sectionCode) = 0;
    virtual int CreateAsAdvice(int corpActionId) = 0;
    virtual int CreateAgrOrder(int agreementDocId) = 0;
    virtual int CreateBsktCalc(int dealsInfoDocId) = 0;
    // The currency-control transit document attached to the order.
    virtual int CreateCurrencyControlDoc(int orderDocId) = 0;
    // The reason of the last refusal; empty when none was given.
    virtual QString LastError() const = 0;
};

// The document manager as the commands use it.
IEditOrderDocMaker& DocManagerDocMaker();

// The commands of the edit window's tool bars that create documents from the
// open one or choose the corporate action's next status. A new document is
// queued to open once the window has closed, and the window is closed.
class TEditOrderCommands
{
public:
    explicit TEditOrderCommands(TfrmEditOrder& window);
    // Null: the document manager.
    void SetDocMaker(IEditOrderDocMaker* maker);

    // --- the corporate action's bar ---

    // "Новый": an empty owner-list order.
    void btnCreateOrder62Click();
    // "По зарегистрированному": an owner-list order of the chosen account
    // with this document's register list.
    void miCreateOrder62FromRegisterClick();
    // "Аннулировать Список": the annulling order of the chosen account.
    void btnCreateOrder63Click();
    // "Дораскрытие по ошибкам": the amending order for the shareholders whose
    // registration failed.
    void btnCreateOrder62FromErrorsClick();
    // "Уведомление о согласии": only for a list of type VOLU.
    void btnAsAdviceClick();
    // "Списка нет" pressed (True) or released: chooses the status written when
    // the window closes with OK; answers the state the button keeps.
    bool btnNoListClick(bool pressed);

    // --- the other bars ---

    // "Создать поручение": the order settling the sale agreement.
    void btnCreateAgrRelatedOrderClick();
    // "Начать подбор корзины": the REPO basket calculation of a deals-info document.
    void btnCreateBasketCalcClick();
    // "Поручение на отмену зачисления расч.актива" of a credit deal in default.
    void btCreateUndoOrderClick();
    // "Приложить документы": the currency-control documents of the order.
    void btnCreateCurrencyControlClick();

private:
    QString Param(const char* name) const;
    int CorpActionId() const;
    // True (after the warning) when the corporate action needs no owner list.
    bool ListNotRequired() const;
    // The account and section of the new order: the only rest's, or the one
    // the user picks among several; False when the user declined.
    bool ChooseAccount(QString& accountCode, QString& sectionCode) const;
    // False, showing the reason when one was given, for a refused creation.
    bool Created(int docId) const;
    // Queues the document to open after this window and closes the window.
    void OpenAfterClosing(int docId, bool deleteIfCancelled);
    // Whether the corporate action has a report of form 62 among the answers to its orders.
    bool HasOrder62Report() const;

    TfrmEditOrder& FWindow;
    IEditOrderDocMaker* FMaker;
};
