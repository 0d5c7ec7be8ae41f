#pragma once

#include "core/locks/CounterList.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;

// The user counters of the settings ("select * from s_counters where system =
// 'N'", in query order).
QList<TCounterProps> LoadUserCounters();
// Writes every counter marked modified through the program's counter list.
void SaveUserCounters(const QList<TCounterProps>& counters);

// "Параметры <caption>": a counter's prefix, current value, suffix and period.
// OK takes prefix, suffix and period; the value only when it is a whole number
// (otherwise the warning, and the old value stays); the counter is marked modified.
class TfrmCounterProps : public QDialog
{
    Q_OBJECT

public:
    TfrmCounterProps(const TCounterProps& counter, QWidget* parent = nullptr);

    const TCounterProps& Counter() const { return FCounter; }

    QLineEdit* edPrefix = nullptr;
    QLineEdit* edValue = nullptr;
    QLineEdit* edSuffix = nullptr;
    QComboBox* cbPeriod = nullptr;

public slots:
    void accept() override;

private:
    TCounterProps FCounter;
};
