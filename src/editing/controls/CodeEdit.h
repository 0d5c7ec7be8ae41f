#pragma once

#include "coreui/ControlUtils.h"
#include "editing/controls/CodeEditColumns.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldLink.h"
#include "editing/controls/QueryProxy.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QTimer;
class QToolButton;
class TDataSet;
class TFltPanel;
class TKVBADOQuery;
class Tfrm_SelectCode;

// Why a code edit's code changed.
enum TChangeCircumstances {
    ccAfterDialog,             // a row was chosen in the dialog
    ccDueToFastFind,           // the text changed and was looked up
    ccOnExit,                  // the edit lost the focus
    ccOnAfterRefreshDictionary // the directory query was refreshed
};
using TCodeEditChangeValue = std::function<void(QObject* sender, TChangeCircumstances circumstances)>;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The code-lookup edit: a one-line edit with an ellipsis button whose value is
// a code of its own directory query. The text is looked up in the open query
// as the user types (an exact, case-sensitive search on the client) and the
// found name shown in a linked name edit or memo; the button opens the
// selection dialog over the same query. A new edit is upper case, takes at
// most 12 characters and queries the calling thread's connection.
//
// An edit whose columns name no fields takes the code from the statement's
// first column and the name from its second.
class TCodeEdit : public QWidget, public IEditControl
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TCodeEdit(QWidget* parent = nullptr);
    ~TCodeEdit() override;

    // The directory query.
    TCodeEditDatasetType DataSetType() const { return m_query.DataSetType(); }
    // A new empty query of the kind; the columns follow it.
    void SetDataSetType(TCodeEditDatasetType type);
    QSqlDatabase Connection() const { return m_query.Connection(); }
    void SetConnection(const QSqlDatabase& connection) { m_query.SetConnection(connection); }
    TQueryProxy& QueryProxy() { return m_query; }
    // The query text as lines; writing leaves the query as it is.
    QStringList SQL() const { return m_query.SQL(); }
    void SetSQL(const QStringList& lines) { m_query.SetSQL(lines); }
    // The query text; writing closes the query and looks the text up again.
    QString SQLText() const { return m_query.SQLText(); }
    void SetSQLText(const QString& sql);
    // The directory dataset: after a lookup that found the code its current row
    // is the found one. Null while no kind is set.
    TDataSet* DictionarySQL() const;
    // Takes a query of its own in place of the directory query (its SQL too).
    void SetDictionarySQL(std::unique_ptr<TKVBADOQuery> query);
    // Points the edit at a statement whose values are bound to its parameters
    // in the order the statement names them (:p0, :p1 ...): a typed code
    // never becomes SQL text.
    void SetBoundLookup(const QString& sql, std::vector<QVariant> values);

    // The columns of the dialog; the code and name fields and captions are
    // those of columns 0 and 1.
    TCodeEditColumns Columns;
    QString FieldCode();
    void SetFieldCode(const QString& fieldName);
    QString FieldName();
    void SetFieldName(const QString& fieldName);
    QString CaptionCode();
    void SetCaptionCode(const QString& caption);
    QString CaptionName();
    void SetCaptionName(const QString& caption);

    // The dialog's title and the name shown for a code that is not found.
    QString CaptionDialog;
    QString NameNotFoundStr;
    // The names the older dialogs use for the two.
    QString& DialogCaption = CaptionDialog;
    QString& NotFoundText = NameNotFoundStr;

    // Where the found name is shown: made read-only, out of the tab order,
    // painted as read-only and cleared.
    QLineEdit* NameEdit() const { return m_nameEdit; }
    void SetNameEdit(QLineEdit* edit);
    QPlainTextEdit* NameMemo() const;
    void SetNameMemo(QPlainTextEdit* memo);

    // The code: writing puts it into the edit, which looks it up.
    QString CodeStr() const { return m_edit->text(); }
    void SetCodeStr(const QString& code);
    // The name last shown; writing shows it in the name edit and memo.
    const QString& NameStr() const { return m_name; }
    void SetNameStr(const QString& name);
    // The last lookup found the code.
    bool Found() const { return m_found; }

    bool FastFind() const { return m_fastFind; }
    void SetFastFind(bool on) { m_fastFind = on; }
    // Hides the button (and refuses the dialog).
    bool TableReadOnly() const { return m_tableReadOnly; }
    void SetTableReadOnly(bool on);
    int DialogWidth() const { return m_dialogWidth; }
    void SetDialogWidth(int width) { m_dialogWidth = width; }
    int DialogHeight() const { return m_dialogHeight; }
    void SetDialogHeight(int height) { m_dialogHeight = height; }
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    int MaxLength() const { return m_edit->maxLength(); }
    void SetMaxLength(int length) { m_edit->setMaxLength(length); }

    // Several rows chosen at once: the text is their codes joined by ", ".
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on) { m_multiSelect = on; }
    const QStringList& MultiValues() const { return m_multiValues; }

    // Told of every change of the code with its circumstances.
    TCodeEditChangeValue OnCodeChange;

    // Looks the edit's text up in the directory.
    void GetInfoWithoutDialog();
    // Opens the selection dialog.
    void GetInfoWithDialog();
    // Takes the first row of the directory as the value.
    void SubstFirst();
    // Reopens the directory, looks the text up again and tells OnCodeChange.
    void RefreshDictionary();

    // The text without blanks at its ends, the edit itself, its button.
    QString Text() const;
    void SetText(const QString& code);
    QLineEdit* Edit() const { return m_edit; }
    QToolButton* Button() const { return m_button; }
    // Looks the text up; true when found, the found name into name.
    bool Find(QString* name = nullptr);
    bool ReadOnly() const { return m_edit->isReadOnly(); }
    void SetReadOnly(bool readOnly);

    QString ShownText() const override { return m_edit->text(); }
    void ClearShown() override { m_edit->clear(); }

signals:
    // The user left the edit or chose a code.
    void CodeExit();
    void Entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Calls OnCodeChange with the edit as sender.
    virtual void DoCodeChange(TChangeCircumstances circumstances);
    // Whether the text change and the exit tell OnCodeChange.
    virtual bool NotifiesChanges() const { return true; }
    // Runs first on every change of the text.
    virtual void TextChangeStarts() {}
    virtual void ButtonClick();
    // What the arrow keys do before they step through the directory: false stops them.
    virtual bool BeforeStep() { return true; }
    virtual void Paste();
    virtual void BeforeExit() {}
    // A code chosen in the dialog is stored where the edit keeps it, before
    // the handlers hear of the choice.
    virtual void StoreChosenCode() {}
    // The dialog set up for this edit before it is shown.
    virtual void PrepareDialog(Tfrm_SelectCode& dialog);
    // The dialog was closed with OK.
    virtual void DialogAccepted(Tfrm_SelectCode& dialog);
    // The first directory row taken as the value.
    virtual void TakeFirstRow(const QString& code);

    // Opens the directory query when it is closed; true when it is open.
    bool OpenDirectory();
    // Looks a text up in the directory.
    void LookUp(const QString& text);
    // Runs the change handling now.
    void TextChanged();
    // The code and name fields of the open directory.
    QString CodeFieldOf(const TDataSet& dataSet);
    QString NameFieldOf(const TDataSet& dataSet);
    void Exit();

private:
    void Step(bool down);
    void FastFindTimer();
    void AfterMultiSelect(Tfrm_SelectCode& dialog);

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QTimer* m_timer = nullptr;
    TQueryProxy m_query;
    QPointer<QLineEdit> m_nameEdit;
    QPointer<QPlainTextEdit> m_nameMemo;
    QString m_name;
    QString m_prevName;
    bool m_found = false;
    bool m_fastFind = true;
    bool m_tableReadOnly = false;
    int m_dialogWidth = 0;
    int m_dialogHeight = 0;
    TEditCharCase m_charCase = ecUpperCase;
    bool m_multiSelect = false;
    QStringList m_multiValues;
};

// The code edit over a field of a dataset: it shows the field's text and
// writes the code back when the user leaves the edit or chooses a code. Its
// required mark is its own flag, which paints the edit. It tells
// OnCodeChange only while its dataset is open.
class TDBCodeEdit : public TCodeEdit, public TFieldDataControl
{
    Q_OBJECT

public:
    explicit TDBCodeEdit(QWidget* parent = nullptr);
    ~TDBCodeEdit() override;

    // Shows the field's text again.
    void DataChange() override;
    // Looks a given text up instead of the edit's.
    void GetInfoWithoutDialogByText(const QString& text) { LookUp(text); }
    // Opens the directory query when it is closed.
    void DictionarySQLOpen() { OpenDirectory(); }

    // Lines "field=value" put into the dialog's filter boxes before it opens.
    QStringList FilterList;

    bool Required() const { return m_required; }
    void SetRequired(bool required);

    TRequiredMark RequiredMark() const override { return TRequiredMark::Flag; }
    void SetRequiredFlag(bool required) override { SetRequired(required); }
    void ClearShown() override {}
    bool SetOnChange(std::function<void()> handler) override;

protected:
    bool NotifiesChanges() const override;
    void TextChangeStarts() override;
    void ButtonClick() override;
    bool BeforeStep() override;
    void Paste() override;
    void BeforeExit() override { Write(); }
    void PrepareDialog(Tfrm_SelectCode& dialog) override;
    void StoreChosenCode() override { Write(); }
    void TakeFirstRow(const QString& code) override;

private:
    void Write();

    bool m_required = false;
    std::function<void()> m_onChange;
};
