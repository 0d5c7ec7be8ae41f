/*
 * Builds a row of two date edits, each with a label before it, and passes dates straight through
 * to them. The frame keeps no dates of its own: the edits are the only state, and an invalid QDate
 * stands for an empty edit in both directions, so Clear equals SetDates with two invalid dates.
 */
#include "mainwindow/admin/DateRangeFrame.h"

#include "editing/controls/DateEdits.h"

#include <QHBoxLayout>
#include <QLabel>

TDateRangeFrame::TDateRangeFrame(QWidget* parent)
    : TFrame(parent)
{
    setObjectName(QStringLiteral("DateRangeFrame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbDateRange = new QLabel(this);
    lbDateRange->setObjectName(QStringLiteral("lbDateRange"));
    deDateRangeFrom = new TkvbDateEdit(this);
    deDateRangeFrom->setObjectName(QStringLiteral("deDateRangeFrom"));
    lbTo = new QLabel(QStringLiteral("по"), this);
    lbTo->setObjectName(QStringLiteral("lbTo"));
    deDateRangeTo = new TkvbDateEdit(this);
    deDateRangeTo->setObjectName(QStringLiteral("deDateRangeTo"));
    // A mnemonic in the caption that the host sets later moves the focus to the first edit.
    lbDateRange->setBuddy(deDateRangeFrom);
    layout->addWidget(lbDateRange);
    layout->addWidget(deDateRangeFrom);
    layout->addWidget(lbTo);
    layout->addWidget(deDateRangeTo);
    layout->addStretch(1);
}

TDateRangeFrame::~TDateRangeFrame() = default;

void TDateRangeFrame::Clear()
{
    deDateRangeFrom->SetDate(QDate());
    deDateRangeTo->SetDate(QDate());
}

QDate TDateRangeFrame::DateFrom() const
{
    return deDateRangeFrom->Date();
}

QDate TDateRangeFrame::DateTo() const
{
    return deDateRangeTo->Date();
}

void TDateRangeFrame::SetDates(const QDate& from, const QDate& to)
{
    deDateRangeFrom->SetDate(from);
    deDateRangeTo->SetDate(to);
}
