#pragma once

#include "editing/controls/Frame.h"

#include <QDate>

class QLabel;
class TkvbDateEdit;

// A date range: the label lbDateRange (its caption is set by the window that uses
// the frame), the date edit deDateRangeFrom, the label "по" and deDateRangeTo.
class TDateRangeFrame : public TFrame
{
    Q_OBJECT

public:
    explicit TDateRangeFrame(QWidget* parent = nullptr);
    ~TDateRangeFrame() override;

    // Empties both date edits.
    void Clear();
    // The dates of the edits; invalid for an empty edit.
    QDate DateFrom() const;
    QDate DateTo() const;
    // Shows the dates (invalid: empty).
    void SetDates(const QDate& from, const QDate& to);

    QLabel* lbDateRange = nullptr;
    QLabel* lbTo = nullptr;
    TkvbDateEdit* deDateRangeFrom = nullptr;
    TkvbDateEdit* deDateRangeTo = nullptr;
};
