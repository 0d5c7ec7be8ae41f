#pragma once

#include "documents/ports/ChooseOneOf.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;

// How tall the list box of the choice is and how much taller that makes the
// dialog: room for at least five variants and at most ten, 22 pixels a row.
struct TChoiceListSize
{
    int listHeight;
    int dialogGrowth;
};
TChoiceListSize ChoiceListSize(int variantCount);

// The one-of-several choice: a prompt over the variants (a combo box, or a
// list box when asked), the chosen variant's hint under them, OK and cancel.
class TChooseOneOfForm : public QDialog
{
    Q_OBJECT

public:
    TChooseOneOfForm(const QStringList& variants, const QString& caption, const QString& prompt, int itemIndex,
                     const QStringList& hints, TComboStyle comboStyle, bool asListBox, QWidget* parent = nullptr);

    // The variant chosen now; -1 when none is.
    int ChosenIndex() const;
    // Makes the variant the chosen one.
    void Choose(int index);

    QLabel* lblPrompt;
    // One of the two is made, the other stays null.
    QComboBox* cbxVariants = nullptr;
    QListWidget* lbxVariants = nullptr;
    QLabel* lblHint;
    QDialogButtonBox* buttons;

    // Whether the hints are shown: only when there is one per variant.
    bool HintsShown() const { return !m_hints.isEmpty(); }

private:
    void ShowHint();

    QStringList m_hints;
};

// The choice shown modally: the chosen index, -1 on cancel.
class TChooseOneOfDialog final : public IChooseOneOf
{
public:
    int ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt, int ItemIndex,
                    const QStringList& Hints, TComboStyle ComboStyle, bool SkipIfSingle, bool AsListBox) override;
};
