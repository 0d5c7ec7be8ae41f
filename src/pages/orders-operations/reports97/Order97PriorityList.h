#pragma once

#include "directories/requisites/CustomList.h"

#include <QHash>
#include <QString>

#include <span>

class QToolButton;

// A rule list of order 97 ordered by its priority column: beside the list's
// own buttons, up and down (the selected row exchanges its priority and its
// place with its neighbour; keys never move, so rows that reference a rule
// stay with it), "Установить приоритет" (1..n in list order) and
// "Копировать". The editor opens also on a read-only list (read-only then),
// and the check adds the duplicate priorities to the rows' own errors.
class TOrder97PriorityList : public TfrmCustomList
{
    Q_OBJECT

public:
    TOrder97PriorityList(QWidget* parent, const QString& priorityField);
    ~TOrder97PriorityList() override;

    QToolButton* btUp = nullptr;
    QToolButton* btDown = nullptr;
    QToolButton* btSetPriority = nullptr;
    QToolButton* btCopy = nullptr;

    // The participant whose accounts and sections the editors offer.
    QString FInitiatorCode;

    const QString& PriorityField() const { return FPriorityField; }

    // The selected row one place up or down: priorities and places exchanged.
    void MoveUp();
    void MoveDown();
    // Priorities 1, 2, 3 ... in list order; the list counts as modified.
    void SetPriorities();
    // A new row with every value of the selected one but its key (and its dependent rows).
    void CopyRecord();
    // The current row moved to the list's last place (a row just added).
    void MoveCurrentToEnd();
    // The priorities of the rows in list order.
    QStringList Priorities() const;

    void UpdateButtons() override;
    bool IsEditDisabled() override { return false; }
    void AfterChange() override;
    bool SyntaxCheck() override;

protected:
    // A text column of the list: its field, caption and width in characters.
    struct TColumnDesc
    {
        const char* field;
        const char* caption;
        int width;
    };
    // The columns in order, fitted to their captions.
    void AddColumns(std::span<const TColumnDesc> columns);
    // The copy's dependent rows (none here).
    virtual void CopyDependents(int sourceKey, int copyKey);
    // A name looked up once per code for the frame's life; blank when none.
    QString CachedName(QHash<QString, QString>& cache, const QString& sql, const QString& code) const;

private:
    bool MayChangeRows() const;
    void Exchange(int distance);

    QString FPriorityField;
};
