#pragma once

#include <QString>
#include <QStringList>

#include <span>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TCollapsePanel;
class TDBBCDStringEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The widgets of document pages, each made and set up by one call: captions,
// rows of captioned controls, panels that fold, and the edits bound to a
// column of the page's body (the page binds them when it opens the body).
// A control gets the object name given, by which tests, checks and the
// page's rules find it.
namespace PageBuilder {

// A caption; with a buddy the label follows its enabled state.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// The bold caption of a group of rows.
QLabel* GroupCaption(QWidget* parent, const QString& text);
// A sunken horizontal line between groups.
QFrame* Separator(QWidget* parent);

// A text edit of at most length characters (0: no limit); with allowed
// characters the edit takes no other.
TkvbDBEdit* TextEdit(QWidget* parent, const QString& name, const QString& field, int length = 0,
                     const QString& allowedChars = QString());

// A further column of a code edit's dialog.
struct TLookupColumn
{
    const char* field = "";
    const char* caption = "";
};
// How a code edit looks its codes up.
struct TCodeLookup
{
    int length = 12;
    QString codeField;
    QString nameField;
    QString dialogCaption;
    // The statement; one with parameters gets its values bound later (TCodeEdit::SetBoundLookup).
    QString sql;
    QString notFound;
    QString codeCaption = QStringLiteral("Код");
    QString nameCaption = QStringLiteral("Наименование");
    // The case the user typed is kept (codes are upper case otherwise).
    bool keepCase = false;
    // The name column is left out of the dialog.
    bool hideName = false;
    std::span<const TLookupColumn> columns{};
};
// A code edit that finds the codes as they are typed and shows "Код" and
// "Наименование" over the lookup's fields, wide enough for a whole code.
TDBCodeEdit* CodeEdit(QWidget* parent, const QString& name, const QString& field, const TCodeLookup& lookup);
// The read-only box beside a code edit that shows the name of its code.
QLineEdit* NameEdit(QWidget* parent, const QString& name, TDBCodeEdit* codeEdit);
// A date edit that checks its text when left.
TkvbDBDateEdit* DateEdit(QWidget* parent, const QString& name, const QString& field);
// A decimal edit of the precision and scale.
TDBBCDStringEdit* DecimalEdit(QWidget* parent, const QString& name, const QString& field, int precision, int scale);
// A check box storing checked and unchecked in the field.
TDBCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& text, const QString& field,
                      const QString& checked, const QString& unchecked);
// A combo box of the items; with values (one per item) the field holds the value.
TDBComboBox* ComboBox(QWidget* parent, const QString& name, const QString& field, const QStringList& items,
                      const QStringList& values = QStringList());

// A panel of no margins whose controls stand one under another.
QWidget* ColumnPanel(QWidget* parent, const QString& name);
// A framed group with its caption.
QGroupBox* GroupBox(QWidget* parent, const QString& name, const QString& caption);
// A block that folds to its caption.
TCollapsePanel* CollapsePanel(QWidget* parent, const QString& name, const QString& caption);

} // namespace PageBuilder

// A row of captioned controls: each caption above its control, a control
// without caption (the name beside a code) under the caption before it.
class TCaptionedRow
{
public:
    // A row on a panel of its own.
    TCaptionedRow(QWidget* parent, const QString& name);
    // A row over the panel given (a group box).
    explicit TCaptionedRow(QWidget* panel);

    TCaptionedRow& Add(const QString& caption, QWidget* control, int span = 1);
    // A control under the caption of the one before it; it takes the room left.
    TCaptionedRow& Beside(QWidget* control);
    // When no control takes the room left, an empty column does.
    void Finish();
    QWidget* Panel() const { return m_panel; }

private:
    QWidget* m_panel;
    QGridLayout* m_grid;
    int m_column = 0;
    bool m_stretched = false;
};
