/*
 * Builds a frame with a debit and a credit group of edits and keeps its required-field checks in
 * step with the typed text. The constructor creates the controls for both groups and then wires
 * them through Levels, the one table that ties each account edit to its holder and name memo. A
 * text change leads to UpdateRequiredChecks, entering an account edit rebuilds its lookup, and a
 * found holder code writes the counterparty's name into the row. The free functions hold the rules
 * on plain strings, so they need neither widgets nor a dataset. PersonCode must be set before a
 * first-level account edit is entered, because its lookup is built at that moment.
 */
#include "editing/frames/InfoClientsND.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <QVBoxLayout>

namespace {

const QString kAccountCaption = QStringLiteral("Номер счета");
const QString kNameCaption_InfoClientsND = QStringLiteral("Наименование");
const int kMemoLength = 254;
const int kAccountLength_InfoClientsND = 35;

// Joins the group and the rest with an underscore: "exp" and "account_nd" give "exp_account_nd".
// The results have to match the names in InfoClientsNDFields, or a column would be shown but not
// cleared.
QString Field(const QString& group, const char* rest)
{
    return group + QLatin1Char('_') + QString::fromLatin1(rest);
}

TDBCodeEdit* AccountEdit(QWidget* parent, const QString& name, const QString& field)
{
    // The account columns hold 35 characters; a longer number typed here
    // would only fail when the document is saved.
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, name, field, kAccountLength_InfoClientsND);
    edit->SetCharCase(ecNormal);
    // The dialog's title as the system has always spelt it (a Latin first letter).
    edit->CaptionDialog = QStringLiteral("Cчета контрагента");
    edit->SetFieldCode(QStringLiteral("account_code"));
    edit->SetFieldName(QStringLiteral("account_type"));
    PageBuilder::SetLookupColumns(*edit, {{"account_code", "Код счета"}, {"account_type", "Тип счета"}}, -50);
    return edit;
}

// The statement selects all columns because edPersonCodeChange takes the full name from the column
// "name" of the found row, while the edit itself works with person_code and short_name.
TDBCodeEdit* HolderEdit(QWidget* parent, const QString& name, const QString& field)
{
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, name, field, 12);
    edit->SetSQLText(QStringLiteral("select * from contragents"));
    edit->SetFieldCode(QStringLiteral("person_code"));
    edit->SetFieldName(QStringLiteral("short_name"));
    edit->CaptionDialog = QStringLiteral("Контрагенты в реестрах/депозитариях");
    edit->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    return edit;
}

// A name of one line: line breaks typed or pasted are dropped and the text
// is kept within the column's length.
TDBMemo* NameMemo(QWidget* parent, const QString& name, const QString& field)
{
    TDBMemo* memo = PageBuilder::Memo(parent, name, field);
    memo->setMaximumHeight(44);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString text = memo->toPlainText();
        QString fitted = text;
        // A carriage return vanishes and a line feed becomes a space, so "A\r\nB" turns into "A
        // B". The cut comes last and therefore counts the text as it will be stored: 300
        // characters keep their first 254.
        fitted.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        fitted.truncate(kMemoLength);
        // Text that already fits is left alone, since setPlainText would throw away the cursor
        // position and the undo history at every keystroke.
        if (fitted == text)
            return;
        // Without the blocker setPlainText would emit textChanged and enter this handler again
        // from within itself.
        const QSignalBlocker blocker(memo);
        memo->setPlainText(fitted);
        // setPlainText puts the cursor at the start, so it is moved to the end to let typing go on
        // after the last character.
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    });
    return memo;
}

// Reads what the control displays rather than the field behind it, so text not yet written to the
// row counts too. A control of another kind gives an empty string.
QString ShownText(const QWidget* control)
{
    if (const auto* edit = dynamic_cast<const TCodeEdit*>(control))
        return edit->Text();
    if (const auto* memo = dynamic_cast<const TDBMemo*>(control))
        return memo->toPlainText();
    return QString();
}

} // namespace

// The list is built at the first call and shared afterwards. Within a group it runs first account,
// then holder code, name and account of each further level. DeleteInfoClientsNDBlock clears by
// this list while IsFilled reads the controls, so a new column needs a place both here and in
// Levels.
const QStringList& InfoClientsNDFields()
{
    static const QStringList fields{
        QStringLiteral("exp_account_nd"),           QStringLiteral("exp_person_code_second"),
        QStringLiteral("exp_name_second"),          QStringLiteral("exp_account_nd_second"),
        QStringLiteral("exp_person_code_tertiary"), QStringLiteral("exp_name_tertiary"),
        QStringLiteral("exp_account_nd_tertiary"),  QStringLiteral("inc_account_nd"),
        QStringLiteral("inc_person_code_second"),   QStringLiteral("inc_name_second"),
        QStringLiteral("inc_account_nd_second"),    QStringLiteral("inc_person_code_tertiary"),
        QStringLiteral("inc_name_tertiary"),        QStringLiteral("inc_account_nd_tertiary")};
    return fields;
}

std::vector<TInfoClientsNDRequirement> InfoClientsNDRequirements(const QString& group, const QString& nameSecond,
                                                                 const QString& accountSecond,
                                                                 const QString& nameTertiary,
                                                                 const QString& accountTertiary)
{
    // Joining before trimming lets one test cover both texts. A third level with any text also
    // sets the flag below, even when the second level is blank: an account "7" typed only at the
    // third level yields all five requirements, while a name typed only at the second level yields
    // the first three.
    const bool tertiary = !(nameTertiary + accountTertiary).trimmed().isEmpty();
    const bool below = tertiary || !(nameSecond + accountSecond).trimmed().isEmpty();
    std::vector<TInfoClientsNDRequirement> required;
    if (below) {
        required.push_back({Field(group, "account_nd"), kAccountCaption});
        required.push_back({Field(group, "name_second"), kNameCaption_InfoClientsND});
        required.push_back({Field(group, "account_nd_second"), kAccountCaption});
    }
    if (tertiary) {
        required.push_back({Field(group, "name_tertiary"), kNameCaption_InfoClientsND});
        required.push_back({Field(group, "account_nd_tertiary"), kAccountCaption});
    }
    return required;
}

bool InfoClientsNDTextsFilled(const QStringList& texts)
{
    // Blank texts stay blank when joined: " " and "" give " ", which trims to nothing and counts
    // as not filled.
    return !texts.join(QString()).trimmed().isEmpty();
}

TBoundSql InfoClientsNDAccountsLookup(const QString& holderCode)
{
    if (holderCode.isEmpty())
        return {};
    // The holder's code travels as the value of :p0 and not inside the text, so a quote in it
    // needs no escaping.
    return {QStringLiteral("select ca.* from ContragentAccounts ca inner join contragents c on "
                           "ca.contragent_id=c.contragent_id where c.person_code = :p0 "),
            {holderCode}};
}

TfrmInfoClientsND::TfrmInfoClientsND(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmInfoClientsND"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Builds one group and stores its controls in the members of that side. It has to run for both
    // sides before Levels is used, because Levels only copies those member pointers.
    const auto group = [&](bool debit) {
        const QString prefix = debit ? QStringLiteral("exp") : QStringLiteral("inc");
        auto* box = new QGroupBox(
            debit ? QStringLiteral("Информация о клиенте номинального держателя, по счету которого в реестре "
                                   "проводится операция по списанию ценных бумаг")
                  : QStringLiteral("Информация о клиенте номинального держателя, по счету которого в реестре "
                                   "проводится операция по зачислению ценных бумаг"),
            this);
        box->setObjectName(debit ? QStringLiteral("gbExp") : QStringLiteral("gbInc"));
        auto* grid = new QGridLayout(box);
        const QString cap = debit ? QStringLiteral("Exp") : QStringLiteral("Inc");
        TDBCodeEdit* first = AccountEdit(box, QStringLiteral("ce") + cap + QStringLiteral("Account"), Field(prefix, "account_nd"));
        grid->addWidget(new QLabel(kAccountCaption, box), 0, 0);
        grid->addWidget(first, 0, 1);
        grid->setColumnStretch(2, 1);
        // Index 0 is the second level and index 1 the third, in these arrays as well as in the
        // name parts below.
        TDBCodeEdit* accounts[2];
        TDBCodeEdit* holders[2];
        TDBMemo* names[2];
        const char* levels[] = {"Second", "Tertiary"};
        const char* fields[] = {"second", "tertiary"};
        for (int i = 0; i < 2; ++i) {
            auto* level = new QGroupBox(i == 0 ? QStringLiteral("Информация о номинальном держателе (депозитарии) "
                                                                "второго уровня")
                                               : QStringLiteral("Информация о номинальном держателе (депозитарии) "
                                                                "третьего уровня"),
                                        box);
            auto* levelGrid = new QGridLayout(level);
            // Object name and column are put together from the same parts: for debit and i = 0
            // they are "edExpPersonCodeSecond" and "exp_person_code_second".
            holders[i] = HolderEdit(level, QStringLiteral("ed") + cap + QStringLiteral("PersonCode") + QLatin1String(levels[i]),
                                    Field(prefix, "person_code_") + QLatin1String(fields[i]));
            names[i] = NameMemo(level, QStringLiteral("m") + cap + QStringLiteral("Name") + QLatin1String(levels[i]), Field(prefix, "name_") + QLatin1String(fields[i]));
            accounts[i] = AccountEdit(level, QStringLiteral("ce") + cap + QStringLiteral("Account") + QLatin1String(levels[i]),
                                      Field(prefix, "account_nd_") + QLatin1String(fields[i]));
            levelGrid->addWidget(new QLabel(kNameCaption_InfoClientsND, level), 0, 0);
            levelGrid->addWidget(holders[i], 0, 1);
            levelGrid->addWidget(names[i], 0, 2);
            levelGrid->addWidget(new QLabel(kAccountCaption, level), 1, 0);
            levelGrid->addWidget(accounts[i], 1, 1);
            levelGrid->setColumnStretch(2, 1);
            // Row 0 holds the first-level account, so the level boxes take rows 1 and 2 and span
            // the three columns.
            grid->addWidget(level, 1 + i, 0, 1, 3);
        }
        layout->addWidget(box);
        if (debit) {
            gbExp = box;
            ceExpAccount = first;
            ceExpAccountSecond = accounts[0];
            ceExpAccountTertiary = accounts[1];
            edExpPersonCodeSecond = holders[0];
            edExpPersonCodeTertiary = holders[1];
            mExpNameSecond = names[0];
            mExpNameTertiary = names[1];
        } else {
            gbInc = box;
            ceIncAccount = first;
            ceIncAccountSecond = accounts[0];
            ceIncAccountTertiary = accounts[1];
            edIncPersonCodeSecond = holders[0];
            edIncPersonCodeTertiary = holders[1];
            mIncNameSecond = names[0];
            mIncNameTertiary = names[1];
        }
    };
    group(true);
    group(false);
    layout->addStretch();

    // Wiring comes after both groups exist. A loop over Levels gives the two sides the same
    // behaviour without naming the controls again.
    for (bool debit : {true, false})
        for (const TLevel& level : Levels(debit)) {
            TDBCodeEdit* account = level.account;
            // The lookup is rebuilt at each entry because the holder's code or PersonCode may have
            // changed since the last one.
            connect(account, &TCodeEdit::Entered, this, [this, account] { InitializeAccountEdit(account); });
            // The typed text is followed through the line edit inside the code edit, so the
            // requirements react while typing and not only once a code is accepted.
            if (auto* line = account->findChild<QLineEdit*>())
                connect(line, &QLineEdit::textChanged, this, [this] { UpdateRequiredChecks(); });
            if (level.name)
                connect(level.name, &QPlainTextEdit::textChanged, this, [this] { UpdateRequiredChecks(); });
            // A plain callback, unlike the connections above, is not dropped by Qt when the frame
            // goes; the destructor has to reset it.
            if (TDBCodeEdit* holder = level.holder)
                holder->OnCodeChange = [this, holder](QObject*, TChangeCircumstances) { edPersonCodeChange(holder); };
        }
}

// The edits are children and are deleted by the base class after this body has run. A code change
// reported in between would otherwise call into a frame that is already partly destroyed.
TfrmInfoClientsND::~TfrmInfoClientsND()
{
    for (bool debit : {true, false})
        for (const TLevel& level : Levels(debit))
            if (level.holder)
                level.holder->OnCodeChange = nullptr;
}

// The order is part of the contract: UpdateRequiredChecks takes index 1 as the second level and
// index 2 as the third. Index 0 has no holder and no name, so loops must test those pointers
// before use.
std::vector<TfrmInfoClientsND::TLevel> TfrmInfoClientsND::Levels(bool debit) const
{
    if (debit)
        return {{ceExpAccount, nullptr, nullptr},
                {ceExpAccountSecond, edExpPersonCodeSecond, mExpNameSecond},
                {ceExpAccountTertiary, edExpPersonCodeTertiary, mExpNameTertiary}};
    return {{ceIncAccount, nullptr, nullptr},
            {ceIncAccountSecond, edIncPersonCodeSecond, mIncNameSecond},
            {ceIncAccountTertiary, edIncPersonCodeTertiary, mIncNameTertiary}};
}

// Gives seven controls for each group: one for the first level and three for each of the other
// two.
QList<QWidget*> TfrmInfoClientsND::Controls() const
{
    QList<QWidget*> controls;
    for (bool debit : {true, false})
        for (const TLevel& level : Levels(debit)) {
            controls << level.account;
            if (level.holder)
                controls << level.holder << level.name;
        }
    return controls;
}

bool TfrmInfoClientsND::IsFilled() const
{
    // Without a current row the answer is false, whatever text the controls may still show.
    const TDataSet* d = ds()->DataSet();
    if (!d || !d->Active() || d->IsEmpty())
        return false;
    QStringList texts;
    for (const QWidget* control : Controls())
        texts << ShownText(control);
    return InfoClientsNDTextsFilled(texts);
}

void TfrmInfoClientsND::DeleteInfoClientsNDBlock()
{
    TDataSet* d = ds()->DataSet();
    if (!d || !d->Active() || d->IsEmpty())
        return;
    // If the row cannot be put into editing, nothing is cleared and the requirements are merely
    // worked out again.
    if (TryEdit(*d)) {
        d->DisableControls();
        try {
            // An empty QVariant clears the column. A column that the dataset does not have is
            // skipped, so the frame also copes with a body holding fewer of them.
            for (const QString& field : InfoClientsNDFields())
                if (TField* f = d->FindField(field))
                    f->SetValue(QVariant());
        } catch (...) {
            // DisableControls must be paired with EnableControls, so a failing write restores the
            // controls before the exception goes on.
            d->EnableControls();
            throw;
        }
        d->EnableControls();
    }
    // Comes after EnableControls because the requirements are read from the controls and not from
    // the row.
    UpdateRequiredChecks();
}

void TfrmInfoClientsND::SetChecks(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetChecks(DataSet);
    // The update compares the rule with what Checks() already holds, so it has to start from the
    // state the base call leaves behind.
    UpdateRequiredChecks();
}

void TfrmInfoClientsND::FixChanges()
{
}

// Compares the fields the rule wants now with those that carry a required check, and touches only
// the differences. If all is blank and "7" is typed as the third-level debit account, five checks
// are added; the next digit changes nothing and the edits are not marked again.
void TfrmInfoClientsND::UpdateRequiredChecks()
{
    bool changed = false;
    for (bool debit : {true, false}) {
        const QString group = debit ? QStringLiteral("exp") : QStringLiteral("inc");
        const std::vector<TLevel> levels = Levels(debit);
        const std::vector<TInfoClientsNDRequirement> needed = InfoClientsNDRequirements(
            group, levels[1].name->toPlainText(), levels[1].account->Text(), levels[2].name->toPlainText(),
            levels[2].account->Text());
        // Every field the rule may require, with its caption.
        const std::vector<TInfoClientsNDRequirement> all =
            InfoClientsNDRequirements(group, QString(), QString(), QStringLiteral("x"), QString());
        // The placeholder "x" stands as a third-level name, which satisfies both conditions of the
        // rule and so yields all five fields of the group. The search below compares field and
        // caption, and these agree because both lists come from the same function.
        for (const TInfoClientsNDRequirement& field : all) {
            const bool wanted = std::find(needed.begin(), needed.end(), field) != needed.end();
            // Testing for a present check keeps a field from getting the same requirement twice,
            // as this runs at each change of text.
            const bool present = Checks().CheckIsDefine(field.field, ctRequired);
            if (wanted && !present) {
                AddCheck(field.field, field.caption, ctRequired);
                changed = true;
            } else if (!wanted && present) {
                Checks().DelChecks(field.field, nullptr);
                changed = true;
            }
        }
    }
    if (changed)
        MarkEdits();
}

// A first-level account has no holder edit and takes PersonCode instead. An edit that belongs to
// no level leaves the holder empty, and the lookup then offers nothing.
void TfrmInfoClientsND::InitializeAccountEdit(TDBCodeEdit* accountEdit)
{
    QString holder;
    for (bool debit : {true, false})
        for (const TLevel& level : Levels(debit))
            if (level.account == accountEdit)
                holder = level.holder ? level.holder->Text() : PersonCode;
    SetBoundLookup(*accountEdit, InfoClientsNDAccountsLookup(holder));
}

void TfrmInfoClientsND::edPersonCodeChange(TDBCodeEdit* personEdit)
{
    // isVisible is also false when a parent is hidden, so a code that changes on a page not being
    // shown does not overwrite the stored name.
    if (ReadOnly() || !personEdit->Found() || !personEdit->isVisible())
        return;
    const TDataSet* counterparty = personEdit->DictionarySQL();
    TDataSet* d = ds()->DataSet();
    if (!counterparty || !d || !d->Active())
        return;
    TDBMemo* memo = nullptr;
    for (bool debit : {true, false})
        for (const TLevel& level : Levels(debit))
            if (level.holder == personEdit)
                memo = level.name;
    const TField* name = counterparty->FindField(QStringLiteral("name"));
    if (!memo || !name)
        return;
    // The code is written before the row is touched for the name, because putting the row into
    // editing can bring the field's old code back into the edit.
    WriteShownCode(*personEdit);
    if (!TryEdit(*d))
        return;
    // The name goes into the column the memo is bound to, not into the memo's text, so the row
    // holds the value.
    d->FieldByName(memo->DataField()).SetAsString(name->AsString());
}
