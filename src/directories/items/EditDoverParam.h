#pragma once

#include "editing/forms/AbstractForm.h"

#include <QDate>
#include <QString>

class QPushButton;
class TkvbDateEdit;
class QLineEdit;

// What OK of the power-of-attorney dialog does with what was typed.
enum class TDoverOkStep {
    Close,        // the dialog closes
    WarnAllEmpty, // nothing was given at all: warned, the dialog stays
    AskEndDate,   // no end date: the user is asked whether to go back to it
};
// Texts count as empty once trimmed; a date text that is the empty date too.
TDoverOkStep DoverOkStep(const QString& number, bool dateEmpty, bool endDateEmpty);

extern const QString sDoverAllEmpty;
extern const QString sDoverNoEndDate;

// The number and dates of a power of attorney.
class TfrmEditDoverParam : public TAbstract_Form
{
    Q_OBJECT

public:
    explicit TfrmEditDoverParam(QWidget* parent = nullptr);
    ~TfrmEditDoverParam() override;

    // OK's check: closes with OK unless the check keeps the dialog open.
    void btOkClick();

    QLineEdit* edDoverNum = nullptr;
    TkvbDateEdit* edDoverDate = nullptr;
    TkvbDateEdit* edDoverEndDate = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

// Shows the dialog filled with the values; on OK True with the values as the
// edits hold them (an empty date invalid), else False with the values untouched.
bool EditDoverParams(QString& number, QDate& date, QDate& endDate);
