#pragma once

#include <QDialog>

class QLineEdit;

// The filter of one field: the condition typed into one edit. OK accepts,
// "&Все фильтры..." ends the dialog with AllFiltersResult.
class TFilterForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AllFiltersResult = 3;

    explicit TFilterForm(QWidget* parent = nullptr);

    // The caption becomes "Фильтр по: " and the field's caption.
    void DisplayFilteredFieldName(const QString& caption);
    QLineEdit* FilterEdit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};
