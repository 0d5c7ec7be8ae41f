/*
 * Lets a code be typed, stepped to, pasted or picked in a dialog, and shows the name that belongs
 * to it. The paths meet in LookUp, which finds the text in the directory query, moves that query's
 * current row and sets the name and the found flag. Changing the line edit's text runs TextChanged
 * at once, whether a user or a method changed it, so a single SetText can already bring a lookup
 * and a notification. The field-bound edit reuses this flow through virtual hooks, writing the
 * code to its field before the handlers of an exit or a choice are told.
 */
#include "editing/controls/CodeEdit.h"

#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/MsgDialogs.h"
#include "editing/controls/BoundLookupQuery.h"
#include "editing/controls/CodeEditRules.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/SelectCode.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QValidator>

namespace {

constexpr int kButtonWidth = 17;

// Puts typed and pasted text into the edit's character case.
class TCharCaseValidator : public QValidator
{
public:
    TCharCaseValidator(const TEditCharCase& charCase, QObject* parent) : QValidator(parent), m_charCase(charCase) {}
    State validate(QString& input, int&) const override
    {
        // The input is rewritten in place and then accepted, so a letter in the wrong case is
        // converted and not refused.
        if (m_charCase == ecUpperCase)
            input = input.toUpper();
        else if (m_charCase == ecLowerCase)
            input = input.toLower();
        return Acceptable;
    }

private:
    // Refers to the edit's own member, so a later SetCharCase reaches the validator without a new
    // one being made.
    const TEditCharCase& m_charCase;
};

// The name of the form or frame that holds a control.
QString OwnerName(const QWidget* control)
{
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (w->isWindow() || w->inherits("TFrame"))
            return w->objectName();
    return QString();
}

} // namespace

TCodeEdit::TCodeEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(12);
    m_edit->setValidator(new TCharCaseValidator(m_charCase, m_edit));
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("…"));
    m_button->setFixedWidth(kButtonWidth);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &TCodeEdit::FastFindTimer);
    connect(m_button, &QToolButton::clicked, this, &TCodeEdit::ButtonClick);
    connect(m_edit, &QLineEdit::textChanged, this, &TCodeEdit::TextChanged);
    // The forms of the system all query the workstation's database.
    SetDataSetType(cedtADO);
}

TCodeEdit::~TCodeEdit() = default;

void TCodeEdit::SetDataSetType(TCodeEditDatasetType type)
{
    m_query.SetDataSetType(type);
    Columns.SetDataSet(type == cedtUndefined ? nullptr : m_query.DataSet());
}

void TCodeEdit::SetSQLText(const QString& sql)
{
    // An edit with text reopens the query at once through the lookup; an empty one leaves it
    // closed until something needs the rows.
    m_query.SetSQLText(sql);
    m_query.Close();
    GetInfoWithoutDialog();
}

TDataSet* TCodeEdit::DictionarySQL() const
{
    return m_query.DataSetType() == cedtUndefined ? nullptr : m_query.DataSet();
}

void TCodeEdit::SetDictionarySQL(std::unique_ptr<TKVBADOQuery> query)
{
    m_query.SetDataSet(std::move(query));
    Columns.SetDataSet(m_query.DataSet());
}

void TCodeEdit::SetBoundLookup(const QString& sql, std::vector<QVariant> values)
{
    // Null when the directory is not yet a bound query; one put in by an earlier call is kept and
    // only gets new values.
    auto* query = dynamic_cast<TBoundLookupQuery*>(m_query.Query());
    if (!query) {
        SetDictionarySQL(std::make_unique<TBoundLookupQuery>());
        query = static_cast<TBoundLookupQuery*>(m_query.Query());
    }
    // Must precede SetSQLText, which can open the query at once, and opening is when Values are
    // copied into the parameters.
    query->Values = std::move(values);
    SetSQLText(sql);
}

QString TCodeEdit::FieldCode()
{
    Columns.FillUp();
    return Columns.GetColumn(0).FieldName();
}

void TCodeEdit::SetFieldCode(const QString& fieldName)
{
    Columns.FillUp();
    Columns.GetColumn(0).SetFieldName(fieldName);
}

QString TCodeEdit::FieldName()
{
    Columns.FillUp();
    return Columns.GetColumn(1).FieldName();
}

void TCodeEdit::SetFieldName(const QString& fieldName)
{
    Columns.FillUp();
    Columns.GetColumn(1).SetFieldName(fieldName);
}

QString TCodeEdit::CaptionCode()
{
    Columns.FillUp();
    return Columns.GetColumn(0).Caption();
}

void TCodeEdit::SetCaptionCode(const QString& caption)
{
    Columns.FillUp();
    Columns.GetColumn(0).SetCaption(caption);
}

QString TCodeEdit::CaptionName()
{
    Columns.FillUp();
    return Columns.GetColumn(1).Caption();
}

void TCodeEdit::SetCaptionName(const QString& caption)
{
    Columns.FillUp();
    Columns.GetColumn(1).SetCaption(caption);
}

void TCodeEdit::SetNameEdit(QLineEdit* edit)
{
    m_nameEdit = edit;
    if (!edit)
        return;
    edit->setReadOnly(true);
    SetFieldBackground(*edit, ReadOnlyFieldColour(*edit));
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->clear();
}

QPlainTextEdit* TCodeEdit::NameMemo() const
{
    return m_nameMemo;
}

void TCodeEdit::SetNameMemo(QPlainTextEdit* memo)
{
    m_nameMemo = memo;
    if (!memo)
        return;
    memo->setReadOnly(true);
    SetFieldBackground(*memo, ReadOnlyFieldColour(*memo));
    memo->setFocusPolicy(Qt::ClickFocus);
    memo->clear();
}

void TCodeEdit::SetCodeStr(const QString& code)
{
    SetText(code);
    // QLineEdit gives no change signal when the text stays the same, so the lookup is also asked
    // for here.
    GetInfoWithoutDialog();
}

void TCodeEdit::SetNameStr(const QString& name)
{
    m_name = name;
    if (m_nameEdit)
        m_nameEdit->setText(name);
    if (m_nameMemo)
        m_nameMemo->setPlainText(name);
}

void TCodeEdit::SetTableReadOnly(bool on)
{
    m_tableReadOnly = on;
    m_button->setFixedWidth(on ? 0 : kButtonWidth);
    m_button->setVisible(!on);
}

void TCodeEdit::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    if (charCase != ecNormal)
        m_edit->setText(charCase == ecUpperCase ? m_edit->text().toUpper() : m_edit->text().toLower());
}

QString TCodeEdit::Text() const
{
    return m_edit->text().trimmed();
}

void TCodeEdit::SetText(const QString& code)
{
    m_edit->setText(m_charCase == ecUpperCase   ? code.toUpper()
                    : m_charCase == ecLowerCase ? code.toLower()
                                                : code);
}

bool TCodeEdit::Find(QString* name)
{
    GetInfoWithoutDialog();
    if (name && m_found)
        *name = m_name;
    return m_found;
}

void TCodeEdit::SetReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

bool TCodeEdit::OpenDirectory()
{
    if (m_query.DataSetType() == cedtUndefined)
        return false;
    if (!m_query.Active())
        m_query.Open();
    return m_query.Active();
}

QString TCodeEdit::CodeFieldOf(const TDataSet& dataSet)
{
    const QString code = FieldCode();
    if (!code.isEmpty() || dataSet.FieldCount() == 0)
        return code;
    return dataSet.Fields(0).FieldName();
}

QString TCodeEdit::NameFieldOf(const TDataSet& dataSet)
{
    const QString name = FieldName();
    // The second field stands in only when neither column is named. An edit that names its code
    // field alone gets an empty result here, so no unrelated field is shown as the name.
    if (!name.isEmpty() || !FieldCode().isEmpty() || dataSet.FieldCount() < 2)
        return name;
    return dataSet.Fields(1).FieldName();
}

void TCodeEdit::GetInfoWithoutDialog()
{
    LookUp(m_edit->text());
}

void TCodeEdit::LookUp(const QString& text)
{
    if (m_query.DataSetType() == cedtUndefined)
        return;
    TDataSet& directory = *m_query.DataSet();
    // A filter left on the directory would hide rows from Locate and make an existing code look
    // missing.
    if (directory.Active()) {
        directory.SetFilter(QString());
        directory.SetFiltered(false);
    }
    // Remembered before the lookup replaces it, for Exit to put back; with both controls linked
    // the memo's text counts.
    if (m_nameEdit)
        m_prevName = m_nameEdit->text();
    if (m_nameMemo)
        m_prevName = m_nameMemo->toPlainText();
    // No code is not a wrong code: the name is cleared instead of showing NameNotFoundStr, and a
    // closed directory stays closed.
    if (text.isEmpty()) {
        m_found = false;
        SetNameStr(QString());
        return;
    }
    if (!OpenDirectory())
        return;
    const QString codeField = CodeFieldOf(directory);
    // A hit also moves the directory's current row, and Step goes on from that row.
    if (!codeField.isEmpty() && directory.Locate(codeField, text)) {
        const QString nameField = NameFieldOf(directory);
        if (!nameField.isEmpty())
            SetNameStr(directory.FieldByName(nameField).AsString());
        m_found = true;
    } else {
        SetNameStr(NameNotFoundStr);
        m_found = false;
    }
}

void TCodeEdit::TextChanged()
{
    // Comes before the test for a directory, so TDBCodeEdit reports a change even when there is
    // nothing to look up in.
    TextChangeStarts();
    if (m_query.DataSetType() == cedtUndefined)
        return;
    m_timer->stop();
    GetInfoWithoutDialog();
    if (NotifiesChanges())
        DoCodeChange(ccDueToFastFind);
}

void TCodeEdit::FastFindTimer()
{
    // The timer repeats by default; stopping it makes each start good for one lookup.
    m_timer->stop();
    GetInfoWithoutDialog();
}

void TCodeEdit::DoCodeChange(TChangeCircumstances circumstances)
{
    if (OnCodeChange)
        OnCodeChange(this, circumstances);
}

void TCodeEdit::SubstFirst()
{
    if (!OpenDirectory())
        return;
    TDataSet& directory = *m_query.DataSet();
    if (directory.IsEmpty())
        return;
    // The plain edit shows the code and looks it up, while TDBCodeEdit writes it to its field and
    // shows the field's text.
    TakeFirstRow(directory.FieldByName(CodeFieldOf(directory)).AsString());
    const QString nameField = FieldName();
    if (!nameField.isEmpty())
        SetNameStr(directory.FieldByName(nameField).AsString());
    m_found = true;
}

void TCodeEdit::TakeFirstRow(const QString& code)
{
    SetCodeStr(code);
}

void TCodeEdit::RefreshDictionary()
{
    // Closing makes the lookup fetch the rows anew; with an empty edit the directory stays closed,
    // but the handler is still told.
    m_query.Close();
    GetInfoWithoutDialog();
    DoCodeChange(ccOnAfterRefreshDictionary);
}

bool TCodeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        emit Entered();
        break;
    case QEvent::FocusOut: {
        // Another window taking the focus (the dialog, a menu) is no exit from the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Exit();
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Taken from the line edit so that the virtual Paste decides; returning true keeps the
        // text from being pasted twice.
        if (key == QKeySequence::Paste) {
            Paste();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !ReadOnly()) {
            Step(key->key() == Qt::Key_Down);
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Starting a running timer begins its 100 ms again, so the lookup waits for a pause after
        // the last such key. Releases from a held key's auto-repeat do not count.
        if (m_fastFind && !key->isAutoRepeat() && KeyRestartsFastFind(key->key()))
            m_timer->start();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TCodeEdit::Step(bool down)
{
    if (!BeforeStep() || !OpenDirectory())
        return;
    TDataSet& directory = *m_query.DataSet();
    if (directory.IsEmpty())
        return;
    if (down)
        directory.Next();
    else
        directory.Prior();
    SetCodeStr(directory.FieldByName(CodeFieldOf(directory)).AsString());
}

void TCodeEdit::Paste()
{
    m_edit->paste();
}

void TCodeEdit::Exit()
{
    BeforeExit();
    GetInfoWithoutDialog();
    if (m_query.DataSetType() != cedtUndefined && NotifiesChanges()) {
        // Copied, because a lookup started by the handler would overwrite m_prevName.
        const QString previous = m_prevName;
        try {
            DoCodeChange(ccOnExit);
        } catch (...) {
            // A handler that fails on leaving must not keep the user in the edit.
            SetNameStr(previous);
        }
    }
    emit CodeExit();
}

void TCodeEdit::ButtonClick()
{
    // The button takes no focus itself. Moving it to the edit means that leaving later still
    // brings a FocusOut and with it Exit.
    if (!m_edit->hasFocus() && m_edit->focusPolicy() != Qt::NoFocus && m_edit->isEnabled())
        m_edit->setFocus();
    if (!m_tableReadOnly)
        GetInfoWithDialog();
}

void TCodeEdit::GetInfoWithDialog()
{
    // Told first: a handler may point the edit at another directory.
    emit Entered();
    if (!OpenDirectory())
        return;
    TDataSet& directory = *m_query.DataSet();
    directory.SetFilter(QString());
    directory.SetFiltered(false);
    Tfrm_SelectCode dialog(this);
    dialog.CurDataSetType = m_query.DataSetType();
    // Looser than the lookup while typing: with "AB" the dialog can open on a code that merely
    // begins so, in either case. A miss is no error here.
    if (!m_edit->text().isEmpty())
        directory.Locate(CodeFieldOf(directory), m_edit->text(), TLocateOptions(loCaseInsensitive | loPartialKey));
    dialog.setWindowTitle(CaptionDialog);
    const QWidget* active = QApplication::activeWindow();
    dialog.SetLayoutSection(SelectCodeSection(active ? active->objectName() : QString(), OwnerName(this),
                                              objectName()));
    dialog.SetQueryProxy(&m_query);
    if (const QScreen* screen = dialog.screen()) {
        const QSize size = screen->geometry().size();
        dialog.resize(CodeDialogExtent(m_dialogWidth, size.width(), dialog.width()),
                      CodeDialogExtent(m_dialogHeight, size.height(), dialog.height()));
    }
    Columns.SetDataSet(&directory);
    Columns.FillUp();
    // Columns without a field name get the field at the same position. The names stay in Columns,
    // so FieldCode and FieldName answer them from then on, also in DialogAccepted.
    for (int i = 0; i < Columns.Count() && i < directory.FieldCount(); ++i)
        if (Columns.GetColumn(i).FieldName().isEmpty())
            Columns.GetColumn(i).SetFieldName(directory.Fields(i).FieldName());
    dialog.AddColumns(Columns);
    PrepareDialog(dialog);
    // Runs on each way out, an exception or a cancelled dialog included. Declared after the
    // dialog, it is destroyed before it, so no filter handler set while choosing outlives the
    // dialog.
    struct TCleanUp
    {
        TDataSet& directory;
        ~TCleanUp() { directory.OnFilterRecord = nullptr; }
    } cleanUp{directory};
    if (dialog.exec() != QDialog::Accepted)
        return;
    DialogAccepted(dialog);
}

void TCodeEdit::PrepareDialog(Tfrm_SelectCode& dialog)
{
    dialog.SetMultiSelect(m_multiSelect);
}

void TCodeEdit::DialogAccepted(Tfrm_SelectCode& dialog)
{
    if (m_multiSelect) {
        AfterMultiSelect(dialog);
        return;
    }
    TDataSet& directory = *m_query.DataSet();
    const QString nameField = FieldName();
    // Name and found flag are set by hand, since SetText brings no lookup when the chosen code is
    // already in the edit.
    if (!nameField.isEmpty())
        SetNameStr(directory.FieldByName(nameField).AsString());
    m_found = true;
    SetText(directory.FieldByName(CodeFieldOf(directory)).AsString());
    // The handlers of the choice read the chosen code from the row, as they do
    // when the user leaves the edit.
    StoreChosenCode();
    DoCodeChange(ccAfterDialog);
    emit CodeExit();
}

void TCodeEdit::AfterMultiSelect(Tfrm_SelectCode& dialog)
{
    TDataSet& directory = *m_query.DataSet();
    const QString codeField = CodeFieldOf(directory);
    QStringList codes;
    for (const QModelIndex& row : dialog.Grid->selectionModel()->selectedRows()) {
        // Grid rows count from 0 and record numbers from 1, so the top row is record 1.
        directory.SetRecNo(row.row() + 1);
        codes << directory.FieldByName(codeField).AsString();
    }
    // The text changes below run TextChanged at once; a handler called from there finds the list
    // empty, because the codes are stored last.
    m_multiValues.clear();
    m_edit->clear();
    m_edit->setText(codes.join(QLatin1String(", ")));
    m_multiValues = codes;
}

// ---------------------------------------------------------------------------

TDBCodeEdit::TDBCodeEdit(QWidget* parent) : TCodeEdit(parent) {}

TDBCodeEdit::~TDBCodeEdit() = default;

void TDBCodeEdit::DataChange()
{
    const TField* field = m_link.Field();
    SetText(field ? field->Text() : QString());
}

void TDBCodeEdit::SetRequired(bool required)
{
    m_required = required;
    SetFieldBackground(*Edit(), required ? RequiredFieldColour() : EditableFieldColour(*Edit()));
}

bool TDBCodeEdit::SetOnChange(std::function<void()> handler)
{
    m_onChange = std::move(handler);
    return true;
}

bool TDBCodeEdit::NotifiesChanges() const
{
    return m_link.DataSet() && m_link.DataSet()->Active();
}

void TDBCodeEdit::TextChangeStarts()
{
    if (m_onChange)
        m_onChange();
}

void TDBCodeEdit::ButtonClick()
{
    if (!Edit()->hasFocus() && Edit()->isEnabled())
        Edit()->setFocus();
    TDataSet* dataSet = m_link.DataSet();
    // The link is asked last, so the dataset is not put into edit state when the edit would refuse
    // anyway.
    if (!dataSet || !dataSet->Active() || TableReadOnly() || ReadOnly() || !m_link.Edit()) {
        QApplication::beep();
        return;
    }
    GetInfoWithDialog();
}

bool TDBCodeEdit::BeforeStep()
{
    if (!TableReadOnly())
        m_link.Edit();
    return true;
}

void TDBCodeEdit::Paste()
{
    const QString before = Edit()->text();
    Edit()->paste();
    const QString cleaned = StripControlChars(Edit()->text());
    // Three cases: control characters are removed by a second change of the text, which is looked
    // up by itself; a paste that changed nothing gives no signal, so TextChanged is called by
    // hand; otherwise the paste has already run it.
    if (cleaned != Edit()->text())
        Edit()->setText(cleaned);
    else if (Edit()->text() == before)
        TextChanged();
}

void TDBCodeEdit::PrepareDialog(Tfrm_SelectCode& dialog)
{
    // The dialog is held to one row here, whatever MultiSelect says.
    dialog.SetMultiSelect(false);
    for (const QString& line : FilterList) {
        if (line.isEmpty())
            continue;
        // Splits at the first equals sign: "A=B=1" gives field "A" and value "B=1". Without one,
        // left(-1) returns the whole line, which becomes the field with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        dialog.FltPanel->SetFilterValue(line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
}

void TDBCodeEdit::TakeFirstRow(const QString& code)
{
    const TField* field = m_link.Field();
    if (!field || field->ReadOnly() || ReadOnly())
        return;
    // The edit is filled again from the field only when Write answers true, so a refused code is
    // not shown.
    if (m_link.Write([&](TField& f) { f.SetText(code); }))
        DataChange();
}

void TDBCodeEdit::Write()
{
    const TField* field = m_link.Field();
    // An unchanged code is not written, so merely passing through the edit leaves the record
    // alone. The comparison uses the text without blanks at its ends.
    if (ReadOnly() || !field || field->Text() == Text())
        return;
    try {
        const QString code = Text();
        m_link.Write([&](TField& f) { f.SetText(code); });
    } catch (const Exception& e) {
        // The failure ends here as a message, so Exit and DialogAccepted carry on with their
        // handlers.
        MsgWarning(e.message(), this);
    }
}
