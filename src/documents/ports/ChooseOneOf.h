#pragma once

#include <QString>
#include <QStringList>

// The choose-one-of-variants dialog as the lower subsystems use it: the
// variants as a drop-down list or a list box, a hint per variant and the
// variant chosen first. The program installs the dialog at start; until then
// every call fails naming what is missing. Tests install TFakeChooseOneOf.

// The combo box's style when the variants are not shown as a list box.
enum class TComboStyle { csDropDown, csSimple, csDropDownList };

class IChooseOneOf
{
public:
    virtual ~IChooseOneOf() = default;
    // The index of the chosen variant, or -1 when the user cancels. ItemIndex
    // out of range selects the first variant; Hints, when as many as the
    // variants, are shown under the list; SkipIfSingle answers 0 for a single
    // variant without asking.
    virtual int ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt, int ItemIndex,
                            const QStringList& Hints, TComboStyle ComboStyle, bool SkipIfSingle, bool AsListBox) = 0;
};

// Asks through the installed dialog.
int ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt, int ItemIndex,
                const QStringList& Hints, TComboStyle ComboStyle = TComboStyle::csDropDownList,
                bool SkipIfSingle = false, bool AsListBox = false);
// Installs the dialog (null: none) and answers the one installed before; the
// caller keeps ownership and keeps it alive while installed.
IChooseOneOf* SetChooseOneOf(IChooseOneOf* dialog);

// A dialog for tests: records what it was asked and answers the index given.
class TFakeChooseOneOf : public IChooseOneOf
{
public:
    explicit TFakeChooseOneOf(int answer) : Answer(answer) {}
    int ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt, int ItemIndex,
                    const QStringList& Hints, TComboStyle ComboStyle, bool SkipIfSingle, bool AsListBox) override
    {
        ++Calls;
        LastVariants = Variants;
        LastCaption = Caption;
        LastPrompt = Prompt;
        LastItemIndex = ItemIndex;
        LastHints = Hints;
        LastComboStyle = ComboStyle;
        LastSkipIfSingle = SkipIfSingle;
        LastAsListBox = AsListBox;
        return Answer;
    }

    int Answer;
    int Calls = 0;
    QStringList LastVariants;
    QString LastCaption;
    QString LastPrompt;
    int LastItemIndex = -1;
    QStringList LastHints;
    TComboStyle LastComboStyle = TComboStyle::csDropDown;
    bool LastSkipIfSingle = false;
    bool LastAsListBox = false;
};

// Installs a dialog for the lifetime of a scope, then restores the previous one.
class ScopedChooseOneOf
{
public:
    explicit ScopedChooseOneOf(IChooseOneOf& dialog) : m_previous(SetChooseOneOf(&dialog)) {}
    ~ScopedChooseOneOf() { SetChooseOneOf(m_previous); }
    ScopedChooseOneOf(const ScopedChooseOneOf&) = delete;
    ScopedChooseOneOf& operator=(const ScopedChooseOneOf&) = delete;

private:
    IChooseOneOf* m_previous;
};
