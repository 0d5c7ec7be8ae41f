#pragma once

#include "editing/window/DescribedPage.h"

class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;
class TkvbDBTimeEdit;

// The page of the LEI verification request ("AC023_1") made from its
// description (OrderAC023Pages). What a table cannot say stays here: the
// time beside the creation date, the initiator's names and registration
// number read when the page opens, and the defaults they give. The decisions
// are IdentVerifRules'; the rules object (OrderAC023PageRules) checks.
class TfrmOrderAC023View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrderAC023View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrderAC023View1() override;

    TkvbDBTimeEdit* dteCreateTime = nullptr;
    TDBCodeEdit* edRecipient = nullptr;
    TkvbDBEdit* edRegistrationNum = nullptr;
    TkvbDBEdit* edLEICode = nullptr;
    TkvbDBEdit* edContactTel = nullptr;
    TkvbDBEdit* edContactMobileTel = nullptr;
    TkvbDBEdit* edContactFax = nullptr;

    // The initiator's participant code, its country and the registration number its questionnaire holds.
    const QString& Contrag() const { return contrag; }
    const QString& Country() const { return country; }
    const QString& RegistrationNum() const { return registrationNum; }
    // The receiver of the document's orders row.
    QString OrderReceiver() const;
    // The initiator (as the registration page publishes it, else as stored),
    // its short name, country and registration number read again.
    void ReadInitiator();
    // The trimmed text of a control of the page.
    QString Text(QWidget* control) const;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString contrag;
    QString country;
    QString registrationNum;
    // The program's hint pause before the page opened, given back when it goes.
    int FHintHidePause = -1;
};
