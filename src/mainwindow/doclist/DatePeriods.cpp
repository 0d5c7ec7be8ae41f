#include "mainwindow/doclist/DatePeriods.h"

#include "core/Clock.h"
#include "core/data/SqlDialect.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>

namespace {

// The date an empty field stands for in a condition.
const QDate kDayZero(1899, 12, 30);
// The lowest date of an edit, shown as no date at all.
const QDate kNoDate(1752, 9, 14);

} // namespace

TDatePeriodBack::TDatePeriodBack(QComboBox* period, const QString& fieldName, QDateEdit* endEdit, QDateEdit* startEdit)
    : FedPeriod(period), FedStart(startEdit), FedEnd(endEdit), FFieldName(fieldName)
{
    PrepareDateEdit(FedStart);
    PrepareDateEdit(FedEnd);
    // The derived class fills the chooser: Init runs from its constructor too.
    Init();
}

void TDatePeriodBack::Init()
{
    FPeriodChanging = true;
    FedPeriod->disconnect(this);
    FedStart->disconnect(this);
    FedEnd->disconnect(this);
    FedPeriod->clear();
    FedPeriod->addItems(Periods());
    SetFieldDate(FedStart, QDate());
    SetFieldDate(FedEnd, QDate());
    FedPeriod->setCurrentIndex(0);
    FPeriodChanging = false;
    connect(FedPeriod, &QComboBox::currentIndexChanged, this, &TDatePeriodBack::ApplyPeriod);
    connect(FedStart, &QDateEdit::dateChanged, this, &TDatePeriodBack::DateEdited);
    connect(FedEnd, &QDateEdit::dateChanged, this, &TDatePeriodBack::DateEdited);
}

TDatePeriodBack::~TDatePeriodBack()
{
    FedPeriod->disconnect(this);
    FedStart->disconnect(this);
    FedEnd->disconnect(this);
    FedPeriod->clear();
}

QStringList TDatePeriodBack::Periods() const
{
    return {QStringLiteral("Весь период"),     QStringLiteral("Сегодня"),         QStringLiteral("Вчера"),
            QStringLiteral("Сегодня и вчера"), QStringLiteral("С начала недели"), QStringLiteral("С начала месяца"),
            QStringLiteral("Период")};
}

std::pair<QDate, QDate> TDatePeriodBack::Range(int index, const QDate& today) const
{
    switch (index) {
    case 1:
        return {today, today};
    case 2:
        return {today.addDays(-1), today.addDays(-1)};
    case 3:
        return {today.addDays(-1), today};
    case 4:
        // The Monday of the current week, also on its Sunday.
        return {today.addDays(1 - today.dayOfWeek()), today};
    case 5:
        return {QDate(today.year(), today.month(), 1), today};
    default:
        return {};
    }
}

TDatePeriodForward::TDatePeriodForward(QComboBox* period, const QString& fieldName, QDateEdit* endEdit, QDateEdit* startEdit)
    : TDatePeriodBack(period, fieldName, endEdit, startEdit)
{
    Init();
}

QStringList TDatePeriodForward::Periods() const
{
    return {QStringLiteral("Весь период"),      QStringLiteral("Сегодня"),         QStringLiteral("Завтра"),
            QStringLiteral("Сегодня и завтра"), QStringLiteral("До конца недели"), QStringLiteral("До конца месяца"),
            QStringLiteral("Период")};
}

std::pair<QDate, QDate> TDatePeriodForward::Range(int index, const QDate& today) const
{
    switch (index) {
    case 1:
        return {today, today};
    case 2:
        return {today.addDays(1), today.addDays(1)};
    case 3:
        return {today, today.addDays(1)};
    case 4: {
        // Day of the week counted from Sunday = 1.
        const int day = today.dayOfWeek() % 7 + 1;
        return {today, today.addDays(8 - day)};
    }
    case 5:
        // The last day of the current month.
        return {today, QDate(today.year(), today.month(), today.daysInMonth())};
    default:
        return {};
    }
}

void TDatePeriodBack::ApplyPeriod()
{
    const int index = FedPeriod->currentIndex();
    if (index == FedPeriod->count() - 1)
        return;
    const auto [start, end] = Range(index, Clock::now().date());
    FPeriodChanging = true;
    SetFieldDate(FedStart, start);
    SetFieldDate(FedEnd, end);
    FPeriodChanging = false;
}

void TDatePeriodBack::DateEdited()
{
    if (FPeriodChanging)
        return;
    QDateEdit* edit = qobject_cast<QDateEdit*>(sender());
    if (edit && FieldDate(edit).isValid())
        FedPeriod->setCurrentIndex(FedPeriod->count() - 1);
}

QString TDatePeriodBack::GetSQLString() const
{
    if (FedPeriod->currentIndex() <= 0)
        return QString();
    QDate start = FieldDate(FedStart);
    QDate end = FieldDate(FedEnd);
    if (!start.isValid())
        start = kDayZero;
    if (!end.isValid())
        end = kDayZero;
    return QStringLiteral(" and (%1 between %2 and %3)")
        .arg(FFieldName, DateToSQL(start), DateTimeToSQL(QDateTime(end, QTime(23, 59, 59))));
}

QDate TDatePeriodBack::FieldDate(const QDateEdit* edit)
{
    return edit->date() == edit->minimumDate() ? QDate() : edit->date();
}

void TDatePeriodBack::SetFieldDate(QDateEdit* edit, const QDate& date)
{
    edit->setDate(date.isValid() ? date : edit->minimumDate());
}

void TDatePeriodBack::PrepareDateEdit(QDateEdit* edit)
{
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
}
