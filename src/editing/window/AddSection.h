#pragma once

#include "editing/forms/AbstractForm.h"

#include <QString>
#include <QVariant>

class QGridLayout;
class QLineEdit;
class QPushButton;
class TCodeEdit;
class TDataSet;
class TDBCodeEdit;
class TDBRadioGroup;
class TfrmOrderAnketBaseView;
class TkvbDBEdit;

// The dialog "Открытие раздела": one section of an account order and the
// questionnaire it is tied to: none ("Без анкеты"), a new one entered with
// the order ("Новая", edited through "Анкета >>"), or an existing one named
// by its code ("Существующая"). It works on three datasets of the order
// page: the section rows, the joined view of the sections with their
// questionnaires, and the page's questionnaires (dsAnkets). OK ties the
// section to its questionnaire (ApplyAnketChoice); whatever it finds amiss
// keeps the dialog open.
class TAddSectionBaseForm : public TAbstract_Form
{
    Q_OBJECT

public:
    explicit TAddSectionBaseForm(QWidget* parent = nullptr);
    ~TAddSectionBaseForm() override;

    QLineEdit* ceDepoAccCode = nullptr;
    TCodeEdit* edPersonCod = nullptr;
    TDBRadioGroup* rgAnketType = nullptr;
    TDBRadioGroup* rgAction = nullptr;
    QPushButton* btnAnketa = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    // Ties the dialog to the order page, the section row, the view row and
    // the depo account, and shows the section's questionnaire.
    void SetSection(TfrmOrderAnketBaseView* orderView, TDataSet* sectionDataSet, TDataSet* fullInfoDataSet,
                    const QString& depoAccount);

    bool RdOnly() const { return FReadOnly; }
    // Stores the flag and sets the controls' states.
    void SetRdOnly(bool readOnly);
    bool ActionEnabled() const { return FActionEnabled; }
    // The action group can be changed only with the flag set in an editable dialog.
    void SetActionEnabled(bool enabled);
    // The questionnaire id of the section, 0 for none.
    int AnketID() const { return FAnketID; }

    // The states of the controls by the read-only flag.
    virtual void SetControlsState();
    // The section's own check before the questionnaire's; False keeps the dialog open.
    virtual bool CheckSection() = 0;

    // The states of the controls by the chosen action, code and kind.
    void rgActionChange();
    // Edits the section's questionnaire (a new one when it has none) in the
    // page's questionnaire editor and ties the section to it.
    void btnAnketaClick();
    // The questionnaire part of OK; False (after a message) keeps the dialog open.
    bool ApplyAnketChoice();

    // OK in an editable dialog closes only when ApplyAnketChoice passes.
    void done(int r) override;

protected:
    // A row of the grid: the caption and the control.
    void AddRow(const QString& caption, QWidget* control);
    // Posts what the section controls hold and have not yet written.
    virtual void FixChanges() {}
    // The section row and the depo account are known: the section control
    // binds to the row (and may follow the account).
    virtual void SectionBound(const QString& depoAccount) = 0;
    // The section check that the two variants share: a warning for an empty
    // section, the length question for one that is not 17 characters long.
    bool CheckSectionText(QWidget* edit, const QString& text);

    TfrmOrderAnketBaseView* FOrderView = nullptr;
    TDataSet* FSectionDataSet = nullptr;
    TDataSet* FFullInfoDataSet = nullptr;
    int FAnketID = 0;
    bool FReadOnly = false;
    bool FActionEnabled = true;

private:
    QString Action() const;
    QString Code() const;
    // Sets and posts the fields of a row ("name", value, ...).
    static void SetRow(TDataSet& dataSet, const QVariantList& namesAndValues);
    // Moves the page's questionnaires to the row of the id; False when it is not there.
    bool LocateAnket(int anketId) const;

    QGridLayout* m_grid = nullptr;
};

// The dialog of order 90: the section as free text.
class TAddSectionSimpleForm : public TAddSectionBaseForm
{
    Q_OBJECT

public:
    explicit TAddSectionSimpleForm(QWidget* parent = nullptr);
    ~TAddSectionSimpleForm() override;

    TkvbDBEdit* ceSection = nullptr;

    void SetControlsState() override;
    bool CheckSection() override;

protected:
    void FixChanges() override;
    void SectionBound(const QString& depoAccount) override;
};

// The dialog with the section chosen among the depo account's sections.
class TAddSectionCodeEditForm : public TAddSectionBaseForm
{
    Q_OBJECT

public:
    explicit TAddSectionCodeEditForm(QWidget* parent = nullptr);
    ~TAddSectionCodeEditForm() override;

    TDBCodeEdit* ceSection = nullptr;

    void SetControlsState() override;
    bool CheckSection() override;

protected:
    void FixChanges() override;
    // The lookup offers the sections of the account.
    void SectionBound(const QString& depoAccount) override;
};

// Edits the current section row (of the section rows and of the view) in the
// dialog. Cancel, or a read-only dialog, leaves both rows as they were (a new
// section goes again, with any questionnaire the dialog added); OK writes the
// section's values into the view row and posts both.
void EditSectionInDialog(TDataSet& fullInfoDataSet, TDataSet& sectionDataSet, TfrmOrderAnketBaseView& orderView,
                         const QString& depoAccount, bool readOnly, TAddSectionBaseForm& dialog);
// EditSectionInDialog in a TAddSectionSimpleForm of its own.
void ShowAddSectionSimple(TDataSet& fullInfoDataSet, TDataSet& sectionDataSet, TfrmOrderAnketBaseView& orderView,
                          const QString& depoAccount, bool readOnly);
