#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TCodeEdit;
class TCollapsePanel;
class TDBBCDStringEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TDBComboBox;
class TDBMemo;
class TkvbDBDateEdit;
class TkvbDBEdit;
class TkvbDBTimeEdit;

// The widgets of document pages, each made and set up by one call: captions,
// rows of captioned controls, panels that fold, and the edits bound to a
// column of the page's body (the page binds them when it opens the body).
// A control gets the object name given, by which tests, checks and the
// page's rules find it.
namespace PageBuilder {

// A widget of the class with the object name, nothing more set.
template <class Widget>
Widget* Named(QWidget* parent, const QString& name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    return widget;
}

// A caption; with a buddy the label follows its enabled state.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// A caption written with "\r\n" line breaks, shown with plain ones.
QLabel* LinedCaption(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// A caption that checks and tests find by its name.
QLabel* NamedCaption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy = nullptr);
// The bold caption of a group of rows.
QLabel* GroupCaption(QWidget* parent, const QString& text);
// A sunken horizontal line between groups.
QFrame* Separator(QWidget* parent);

// A text edit of at most length characters (0: no limit); with allowed
// characters the edit takes no other.
TkvbDBEdit* TextEdit(QWidget* parent, const QString& name, const QString& field, int length = 0,
                     const QString& allowedChars = QString());

// The edit keeps what is typed in upper case, the cursor where it was.
void KeepUpperCase(QLineEdit* edit);

// A further column of a code edit's dialog.
struct TLookupColumn
{
    const char* field = "";
    const char* caption = "";
    // Per cent of the dialog's grid when negative (as TCodeEditColumn takes it); 0 leaves it.
    int width = 0;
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
    // The edit's minimum width; 0: wide enough for a whole code.
    int minimumWidth = 0;
};
// A code edit that finds the codes as they are typed and shows "Код" and
// "Наименование" over the lookup's fields, wide enough for a whole code.
TDBCodeEdit* CodeEdit(QWidget* parent, const QString& name, const QString& field, const TCodeLookup& lookup);
// A bound code edit of at most length characters (0: no limit) with nothing
// more set: the caller gives it its own lookup.
TDBCodeEdit* BareCodeEdit(QWidget* parent, const QString& name, const QString& field, int length = 0);
// A bound code edit whose dialog of the caption lists the statement (none:
// the page gives it later) in the columns given; a column of no width of its
// own takes a quarter of the dialog's grid. At most length characters (0: no limit).
TDBCodeEdit* DialogCodeEdit(QWidget* parent, const QString& name, const QString& field, const QString& dialogCaption,
                            const QString& sql, std::initializer_list<TLookupColumn> columns, int length = 0);
// The columns of a code edit's dialog, in place of those it had; those of no
// width of their own get the width given (0: the dialog's own).
void SetLookupColumns(TCodeEdit& edit, std::initializer_list<TLookupColumn> columns, int width = 0);
// The read-only box beside a code edit that shows the name of its code; a
// minimum width (0: none) for names that run long.
QLineEdit* NameEdit(QWidget* parent, const QString& name, TCodeEdit* codeEdit, int minimumWidth = 0);
// A date edit that checks its text when left.
TkvbDBDateEdit* DateEdit(QWidget* parent, const QString& name, const QString& field);
// A time edit of hours and minutes.
TkvbDBTimeEdit* TimeEdit(QWidget* parent, const QString& name, const QString& field);
// A memo of the field.
TDBMemo* Memo(QWidget* parent, const QString& name, const QString& field);
// A decimal edit of the precision and scale.
TDBBCDStringEdit* DecimalEdit(QWidget* parent, const QString& name, const QString& field, int precision, int scale);
// A check box storing checked and unchecked in the field.
TDBCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& text, const QString& field,
                      const QString& checked, const QString& unchecked);
// A combo box of the items; with values (one per item) the field holds the value.
TDBComboBox* ComboBox(QWidget* parent, const QString& name, const QString& field, const QStringList& items,
                      const QStringList& values = QStringList());

// A row of a grid of captions and edits: the caption in the first column as
// the edit's label, the edit, and what stands beside it (a code's name); without
// it the edit spans both columns. The label.
QLabel* GridRow(QGridLayout& grid, const QString& caption, QWidget* edit, QWidget* beside = nullptr);
// The same row of a label made before.
void PlaceRow(QGridLayout& grid, QWidget* label, QWidget* edit, QWidget* beside = nullptr);
// A row of a grid of two columns: the caption as the edit's label and the edit. The label.
QLabel* GridPair(QGridLayout& grid, const QString& caption, QWidget* edit);

// A panel of no margins whose controls stand one under another.
QWidget* ColumnPanel(QWidget* parent, const QString& name);
// A panel of no margins whose controls stand in a grid: the panel; its grid is the panel's layout.
QWidget* GridPanel(QWidget* parent, const QString& name);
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
