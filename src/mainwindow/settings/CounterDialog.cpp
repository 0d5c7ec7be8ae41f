/*
 * Reads the non-system counters from the database, lets the user edit one in a dialog and writes
 * the edited ones back. The dialog works on its own copy, which accept() fills and marks as
 * modified; the caller fetches it through Counter(). Nothing reaches the program's counter list
 * until SaveUserCounters() gets a list holding that copy.
 */
#include "mainwindow/settings/CounterDialog.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

QList<TCounterProps> LoadUserCounters()
{
    QList<TCounterProps> counters;
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select * from s_counters where system = 'N'"), {});
    for (query->First(); !query->Eof(); query->Next()) {
        TCounterProps counter;
        counter.Caption = query->FBNS(QStringLiteral("caption"));
        counter.Suffix = query->FBNS(QStringLiteral("suffix"));
        counter.Prefix = query->FBNS(QStringLiteral("prefix"));
        const int period = query->FBNI(QStringLiteral("period"));
        // A stored period outside cpDay..cpYear becomes cpDay, so the cast stays within the enum
        // and the dialog can use the number as a combo box index.
        counter.Period = period >= cpDay && period <= cpYear ? TCounterPeriod(period) : cpDay;
        counter.Value = query->FBNI(QStringLiteral("counter_value"));
        counter.counterID = query->FBNS(QStringLiteral("counter_id"));
        counters << counter;
    }
    return counters;
}

// Unmarked counters are skipped, so a value read at loading does not overwrite one that has moved
// on since. An exception from SetCounter() ends the loop; the counters after it are not written.
void SaveUserCounters(const QList<TCounterProps>& counters)
{
    for (const TCounterProps& counter : counters)
        if (counter.Modified)
            GetCounterList()->SetCounter(counter.counterID, counter.Value, counter.Period, counter.Prefix,
                                         counter.Suffix);
}

TfrmCounterProps::TfrmCounterProps(const TCounterProps& counter, QWidget* parent)
    : QDialog(parent)
    , FCounter(counter)
{
    setObjectName(QStringLiteral("frmCounterProps"));
    setWindowTitle(QStringLiteral("Параметры ") + counter.Caption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edPrefix = new QLineEdit(counter.Prefix, this);
    edPrefix->setObjectName(QStringLiteral("edPrefix"));
    form->addRow(QStringLiteral("Префикс"), edPrefix);
    edValue = new QLineEdit(QString::number(counter.Value), this);
    edValue->setObjectName(QStringLiteral("edValue"));
    form->addRow(QStringLiteral("Текущее \r\nзначение счетчика"), edValue);
    edSuffix = new QLineEdit(counter.Suffix, this);
    edSuffix->setObjectName(QStringLiteral("edSuffix"));
    form->addRow(QStringLiteral("Суффикс"), edSuffix);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    // An item's position is the number of its period: the index is set from the enum below and
    // cast back in accept(). The order must therefore follow TCounterPeriod.
    cbPeriod->addItems({QStringLiteral("День"), QStringLiteral("Месяц"), QStringLiteral("Квартал"), QStringLiteral("Год")});
    cbPeriod->setCurrentIndex(int(counter.Period));
    form->addRow(QStringLiteral("Периодичность"), cbPeriod);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmCounterProps::accept()
{
    FCounter.Prefix = edPrefix->text();
    FCounter.Suffix = edSuffix->text();
    FCounter.Period = TCounterPeriod(cbPeriod->currentIndex());
    bool whole = false;
    const int value = edValue->text().trimmed().toInt(&whole);
    // " 42 " is trimmed and gives 42; an empty text, "4a", "1.5" or a number too large for int
    // fails. The other fields are kept even then and the dialog still closes.
    if (whole)
        FCounter.Value = value;
    else
        MsgWarning(QStringLiteral("\"Текущее значение счетчика\" должно быть заполнено"));
    // Set on OK even when no field differs, so SaveUserCounters() writes this counter in either
    // case.
    FCounter.Modified = true;
    QDialog::accept();
}
