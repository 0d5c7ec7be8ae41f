#pragma once

#include "editing/forms/AbstractForm.h"

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// Asks the user to pick one of a few variants laid out in columns under a
// bold prompt; OK is enabled only while a variant is picked.
class TOneOfChoiceForm : public TAbstract_Form
{
    Q_OBJECT

public:
    explicit TOneOfChoiceForm(QWidget* parent = nullptr);
    ~TOneOfChoiceForm() override;

    void SetVariants(const QStringList& Variants, int Columns);
    void SetPrompt(const QString& Prompt);
    QString Prompt() const;
    // The zero-based index of the picked variant, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int Index);

    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateOk();

    QLabel* m_prompt = nullptr;
    QWidget* m_group = nullptr;
    QGridLayout* m_grid = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QStringList m_variants;
    int m_columns = 1;
};

// Shows the choice dialog; the zero-based index of the chosen variant, or -1
// when the dialog was cancelled.
int SelectOneOf(const QStringList& Variants, int Columns, const QString& Prompt, QWidget* parent = nullptr);
// The same for a list of variants.
int SelectOneOfList(const QStringList& Variants, int Columns, const QString& Prompt, QWidget* parent = nullptr);
