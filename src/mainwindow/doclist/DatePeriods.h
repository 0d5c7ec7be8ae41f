#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

class QComboBox;
class QDateEdit;

// A period chooser with two date fields that turns the choice into a
// condition on one column. The backward kind looks into the past (today,
// yesterday, since the start of the week or month), the forward kind into the
// future (tomorrow, to the end of the week or month). The last entry,
// "Период", leaves the dates to the user; editing a date by hand selects it.
class TDatePeriodBack : public QObject
{
    Q_OBJECT

public:
    // Fills the chooser, empties both dates, selects the first entry and hooks the events.
    TDatePeriodBack(QComboBox* period, const QString& fieldName, QDateEdit* endEdit, QDateEdit* startEdit);
    // Unhooks the events and empties the chooser.
    ~TDatePeriodBack() override;

    // The entries of the chooser.
    virtual QStringList Periods() const;
    // The dates of an entry as seen on the given day; invalid dates stand for
    // an empty field (the first entry empties both, the last keeps them).
    virtual std::pair<QDate, QDate> Range(int index, const QDate& today) const;

    // Empty for the first entry; otherwise " and (<column> between <start
    // date literal> and <end date plus 23:59:59 as a date-time literal>)", an
    // empty field counting as day 0 of the date system (30.12.1899).
    QString GetSQLString() const;
    // Applies the chosen entry to the dates (the chooser's change event).
    void ApplyPeriod();
    QString FieldName() const { return FFieldName; }

    // The date a field shows; invalid when empty.
    static QDate FieldDate(const QDateEdit* edit);
    static void SetFieldDate(QDateEdit* edit, const QDate& date);
    // Makes the edit able to show no date.
    static void PrepareDateEdit(QDateEdit* edit);

protected:
    void Init();

private:
    void DateEdited();

    QComboBox* FedPeriod;
    QDateEdit* FedStart;
    QDateEdit* FedEnd;
    QString FFieldName;
    bool FPeriodChanging = false;
};

class TDatePeriodForward : public TDatePeriodBack
{
    Q_OBJECT

public:
    TDatePeriodForward(QComboBox* period, const QString& fieldName, QDateEdit* endEdit, QDateEdit* startEdit);
    QStringList Periods() const override;
    std::pair<QDate, QDate> Range(int index, const QDate& today) const override;
};
