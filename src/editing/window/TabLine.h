#pragma once

#include "documents/codes/ZeltUtils.h"
#include "editing/forms/BaseDialog.h"

#include <QString>

#include <array>
#include <memory>

class QLineEdit;
class TDataSet;
class TDataSource;
class TDBCodeEdit;
class TkvbDBEdit;

// A code list of an order page: its caption, the longest code it takes and
// the directory its codes are chosen from (none for a plain edit).
struct TTabTypeInfo
{
    const char* caption;
    int maxLength;
    // The lookup (code first, name second); null: the code is typed.
    const char* sql;
    const char* codeField;
    const char* nameField;
    const char* dialogCaption;
};

const TTabTypeInfo& TabTypeInfo(TTabType type);
// The caption of the list of that type ("Типы счетов" ...).
QString TabTypeCaption(TTabType type);

// The editor of one line of a code list: one panel per list type, of which
// only the type's own is shown and bound to the line's "tab_value". OK needs a
// value, and an account (ttAccCode) must be a valid depo account.
class TformTabLine : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TformTabLine(QWidget* parent = nullptr);
    ~TformTabLine() override;

    QWidget* pnlAccType = nullptr;
    QWidget* pnlSecType = nullptr;
    QWidget* pnlDeponent = nullptr;
    QWidget* pnlAccCode = nullptr;
    QWidget* pnlSecCode = nullptr;
    QWidget* pnlDeposit = nullptr;
    TDBCodeEdit* edAccType = nullptr;
    TDBCodeEdit* edSecType = nullptr;
    TDBCodeEdit* edDeponent = nullptr;
    TkvbDBEdit* edAccCode = nullptr;
    TkvbDBEdit* edSecCode = nullptr;
    TDBCodeEdit* edDeposit = nullptr;

    TDataSource& ds() const { return *m_ds; }
    TTabType TabType() const { return FTabType; }
    // The panel and the editor of a list type.
    QWidget* Panel(TTabType type) const { return m_panels[type]; }
    QWidget* Editor(TTabType type) const { return m_editors[type]; }

    // Shows the type's panel with its editor on the dataset's current line and
    // takes the type's caption.
    void SetTabLine(TDataSet* dataSet, TTabType tabType);

protected:
    // For an account also the depo-account check of its edit; then the base's.
    bool SyntaxCheck() override;
    // "Поле должно быть заполнено" while the line has no value.
    QString ValidCheck() override;

private:
    // A panel holding the editor (and the name beside a code edit).
    QWidget* AddPanel(const char* name, QWidget* editor, QLineEdit* nameEdit);
    TDBCodeEdit* MakeCodeEdit(TTabType type, const char* name, QLineEdit*& nameEdit);
    TkvbDBEdit* MakePlainEdit(TTabType type, const char* name);

    std::unique_ptr<TDataSource> m_ds;
    TTabType FTabType = ttAccType;
    std::array<QWidget*, TabTypeCount> m_panels{};
    std::array<QWidget*, TabTypeCount> m_editors{};
};

// Lets the user edit the dataset's current line as a line of the list type.
// Cancel leaves the line as it was: a line the dialog put into edit goes back
// to what it held, a line being inserted or edited already gets its values
// back. True for OK.
bool ShowTabLine(TDataSet& dataSet, TTabType tabType);
