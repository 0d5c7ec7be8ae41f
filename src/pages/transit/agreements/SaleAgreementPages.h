#pragma once

#include "editing/window/DescribedPage.h"

#include <QByteArray>

class QLabel;
class QListWidget;
class QPushButton;
class TDBCheckBox;

// The pages of a transit sale agreement: the general agreement's text
// ("trz_agr_text"), which owns the agreement's row for every page of the
// document, and the subject ("trz_agr1", and "trz_agr1_2" with the parties'
// representatives and guarantors), which works on that row.

// "Ген.соглашение": the general agreement's text taken from the directory
// of texts into the document's own file, its state against the directory
// and the counterparty's admission to it, and a received text copied back
// into the directory. The body is the agreement row of the current transit
// version (of a subscription list, for order type "2LISTRU").
class TfrmTrzt_arg_textView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmTrzt_arg_textView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmTrzt_arg_textView() override;

    TDBCheckBox* cbSendText = nullptr;
    TDBCodeEdit* ceAgrementCode = nullptr;
    QLabel* lbAccordDir = nullptr;
    QLabel* lbAcceptContr = nullptr;
    QListWidget* lvFiles = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnToDirectory = nullptr;

    int TrztDocID() const { return FTrztDocID; }
    // The document holds a text file.
    bool FileIs() const { return FFileIs; }
    int FileId() const { return FFileId; }
    const QByteArray& TextBody() const { return FTextBody; }
    bool SubscriptionList() const { return FSubscriptionList; }

    // The check box's reaction: the code or the name editable, the status refreshed.
    void SendTextChanged();
    // The directory status and the caption of the text's icon.
    void ShowDirectoryStatus();
    // The counterparty's admission to the agreement (sale agreements only).
    void CheckCounterparty();
    // The code edit was entered: its code is the one to come back to.
    void RememberCode();
    // The code was chosen or left: a new code asks to take its text from the directory.
    void AgreementCodeChanged();
    // The text shown read-only with the desktop's program under its caption
    // (".doc"), until the user says it is done.
    void ViewText();
    // "В справочник": the document's text into the directory.
    void SaveTextToDirectory();

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    void UpdateEdit() override;
    bool IsModified() override;
    void CancelEdit() override;
    void OnPageEnter() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    // The text file of the row: none, or read (an archived one brought back first).
    void OpenTextFile();
    void SetFileCaption(const QString& caption);
    QString Param(const char* name) const;

    int FTrztDocID = 0;
    int FFileId = 0;
    bool FFileIs = false;
    bool FTextChanged = false;
    bool FCompressed = false;
    bool FSubscriptionList = false;
    QByteArray FTextBody;
    QString FOldTextID;
};

// "Предмет договора": the seller, the buyer, the package, the term and the
// other conditions, on the row of page "trz_agr_text". The later form
// ("trz_agr1_2") names each party by code or INN with its representative,
// on whose account it acts, its basis and its guarantor.
class TTrzt_Agreement_SellF : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TTrzt_Agreement_SellF(TPageDescription description, QWidget* parent = nullptr);
    ~TTrzt_Agreement_SellF() override;

    // The form with the parties' blocks.
    bool LaterForm() const;
    // Whether the party blocks were entered: their rules write from then on.
    bool Loaded() const { return FLoaded; }
    // The party (stem "with" or "dep") or its representative changed.
    void PartyChanged(const QString& stem);
    void RepresentativeChanged(const QString& stem);
    void GuarantorClicked(const QString& stem);
    void PartyInnChanged(const QString& stem);
    // The settlement date turns red when it lies before today.
    void ValueDateLeft();

    // --- overridden ---
    // The amounts take no minus: no negative value can be typed.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString SetSqlOrder() override;
    void OnPageEnter() override;
    void OnPageExit() override;
    void UpdateEdit() override;
    bool IsModified() override;
    void CancelEdit() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    TfrmBaseOrderView* Sibling(const char* uid) const;
    void ShowPartyLocks(const QString& stem);

    int FTrztDocID = 0;
    bool FLoaded = false;
};

// The events of the agreement text page's controls and of the subject's.
const IPageRules& AgreementTextEvents();
const IPageRules& SaleSubjectEvents();

TPageDescription AgreementTextDescription();
TPageDescription SaleSubjectDescription();
TPageDescription SaleSubjectPartiesDescription();

void RegisterSaleAgreementPages();
