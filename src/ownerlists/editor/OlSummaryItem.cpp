/*
 * Builds the dialog in which one security's row is edited, and keeps that row, the securities
 * lookup and the proposed rest in step. Choosing a code positions the lookup, offers to copy its
 * registration data into the row, shows the fractional details and then calls the owner's handler,
 * which may set a proposal. The proposal fills an empty rest, and later serves as the lower bound
 * that the user must confirm going below. Writes to the row first check that it can be edited and
 * put it into edit state where needed. The owner sets the handlers and the required flags from
 * outside, and validation ends by calling the owner's check.
 */
#include "ownerlists/editor/OlSummaryItem.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/log/ZeltLogFile.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "coreui/ControlUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The %1 stands between the join and the order by, so the inserted text must bring its own "where"
// keyword and may use the aliases v and i. Several selected fields are not among the lookup's
// displayed columns but are still read by name: issue_type, issue_category and state_reg_date for
// the refresh of the row, integer_part_fi_kvb_code and denominator for the fractional edits.
// Dropping one of them from the query would make its value look empty.
const char* const kSecuritiesSql =
    "select   v.SECURITY_C, v.state_regi, v.SHORT_NAME, v.rts_code, v.isin_code,   v.registrator_code, "
    "v.sec_type_07, v.issuer_code,   i.short_name as issuer_short_name, dc, v.state_reg_date, v.issue_type,   "
    "v.issue_category, v.integer_part_fi_kvb_code, v.denominator from   v_securities v left join   issuers i on "
    "v.issuer_code = i.person_code %1 order by v.security_c";

const PageBuilder::TLookupColumn kSecurityColumns[] = {
    {"state_regi", "Рег. номер"},
    {"short_name", "Краткое наименование"},
    {"rts_code", "Код РТС"},
    {"isin_code", "ISIN"},
    {"registrator_code", "Код Регистратора"},
    {"sec_type_07", "Группа ценных бумаг"},
    {"issuer_code", "Код Эмитента/УК (для инв.паев)"},
    {"issuer_short_name", "Наименование эмитента/УК (для инв.паев)"},
    {"dc", "Центр распространения данных"},
};

// The row's field and the lookup's column whose values the directory refreshes.
const struct
{
    const char* rowField;
    // The two names differ for half of the pairs: sec_class is fed from issue_type, reg_date from
    // state_reg_date and sec_cat from issue_category.
    const char* lookupField;
} kDirectoryFields[] = {
    {"short_name", "short_name"},     {"state_regi", "state_regi"},         {"isin_code", "isin_code"},
    {"sec_class", "issue_type"},      {"reg_date", "state_reg_date"},       {"sec_cat", "issue_category"},
};

// A field that the data set lacks reads as empty text, so callers need no separate test for it.
QString SummaryItemText(const TDataSet& rows, const char* name)
{
    const TField* field = rows.FindField(QLatin1String(name));
    return field ? field->AsString().trimmed() : QString();
}

// A date and a text of a date compare by the day.
QString SummaryItemComparable(const TDataSet& rows, const char* name)
{
    const TField* field = rows.FindField(QLatin1String(name));
    // A missing field and a null both become empty text, so a null in the directory equals a blank
    // in the row and raises no question.
    if (!field || field->IsNull())
        return {};
    const QVariant value = field->Value();
    // Date values are reduced to yyyy-MM-dd, which drops the time of day: 5 March 2020 10:30 and 5
    // March 2020 00:00 both give 2020-03-05. A field holding text is compared as written, apart
    // from outer spaces.
    if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime)
        return value.toDate().toString(Qt::ISODate);
    return field->AsString().trimmed();
}

} // namespace

TfrmSummaryItem::TfrmSummaryItem(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmSummaryItem"));
    setWindowTitle(QStringLiteral("Раскрытие остатка по ЦБ"));
    QWidget* panel = PageBuilder::GridPanel(pnBody, QStringLiteral("SummaryItemPanel"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());

    edSecurityCode = PageBuilder::CodeEdit(panel, QStringLiteral("edSecurityCode"), QStringLiteral("security_code"),
                                           {.length = 12,
                                            .codeField = QStringLiteral("security_c"),
                                            .nameField = QStringLiteral("state_regi"),
                                            .dialogCaption = QStringLiteral("Ценные бумаги"),
                                            .sql = SecuritiesSql(),
                                            .codeCaption = QStringLiteral("Код ЦБ"),
                                            .hideName = true,
                                            .columns = kSecurityColumns});
    PageBuilder::GridRow(*grid, QStringLiteral("Код ЦБ"), edSecurityCode);
    edShortName = PageBuilder::TextEdit(panel, QStringLiteral("edShortName"), QStringLiteral("short_name"));
    PageBuilder::GridRow(*grid, QStringLiteral("Краткое \nнаименование"), edShortName);
    edStateRegi = PageBuilder::TextEdit(panel, QStringLiteral("edStateRegi"), QStringLiteral("state_regi"));
    PageBuilder::GridRow(*grid, QStringLiteral("Регистрационный номер"), edStateRegi);
    edIsin = PageBuilder::TextEdit(panel, QStringLiteral("edIsin"), QStringLiteral("isin_code"));
    PageBuilder::GridRow(*grid, QStringLiteral("Код ISIN"), edIsin);
    edRest = PageBuilder::DecimalEdit(panel, QStringLiteral("edRest"), QStringLiteral("rest"), 32, 14);
    lbRest = PageBuilder::GridRow(*grid, QStringLiteral("Остаток на междепози-\nтарном счете депо КВБ"), edRest);
    edRegDate = PageBuilder::DateEdit(panel, QStringLiteral("edRegDate"), QStringLiteral("reg_date"));
    PageBuilder::GridRow(*grid, QStringLiteral("Дата  регистрации"), edRegDate);
    edSecClass = PageBuilder::CodeEdit(
        panel, QStringLiteral("edSecClass"), QStringLiteral("sec_class"),
        {.length = 4,
         .codeField = QStringLiteral("partad_code"),
         .nameField = QStringLiteral("display_value"),
         .dialogCaption = QStringLiteral("Вид ценной бумаги"),
         .sql = QStringLiteral("select partad_code, display_value from v_partad_dicts where partad_dict_id = 'SCLS'")});
    edSecClassName = PageBuilder::NameEdit(panel, QStringLiteral("edSecClassName"), edSecClass);
    PageBuilder::GridRow(*grid, QStringLiteral("Вид ценной бумаги"), edSecClass, edSecClassName);
    edSecCat = PageBuilder::CodeEdit(panel, QStringLiteral("edSecCat"), QStringLiteral("Sec_cat"),
                                     {.length = 12,
                                      .codeField = QStringLiteral("field_value"),
                                      .nameField = QStringLiteral("display_value"),
                                      .dialogCaption = QStringLiteral("Категория ценной бумаги"),
                                      .sql = QStringLiteral("select field_value, display_value from display_values "
                                                            "where group_id = 'security_type' and field_name = "
                                                            "'security_type'")});
    edSecCatName = PageBuilder::NameEdit(panel, QStringLiteral("edSecCatName"), edSecCat);
    PageBuilder::GridRow(*grid, QStringLiteral("Категория ценной бумаги"), edSecCat, edSecCatName);
    // These two edits are bound to no field of the row. ShowFractionalParts fills them from the
    // lookup, hence they are read-only.
    edIntCode = PageBuilder::Named<QLineEdit>(panel, QStringLiteral("edIntCode"));
    edDenominator = PageBuilder::Named<QLineEdit>(panel, QStringLiteral("edDenominator"));
    SetControlListReadOnly({edIntCode, edDenominator}, true);
    PageBuilder::GridRow(*grid, QStringLiteral("Депозитарный код ЦБ целой части"), edIntCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Знаменатель"), edDenominator);
    Body()->addWidget(panel);
    Body()->addStretch();

    // Starting values only: the owner may switch both flags before each use, and ValidCheck reads
    // them back from the edits.
    SetCodeRequired(true);
    SetClassRequired(false);
    SetRequiredColor(edStateRegi, true);
    edSecurityCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        edSecurityCodeCodeChange(circumstances);
    };
    edSecClass->OnCodeChange = [this](QObject*, TChangeCircumstances) { edSecClassChange(); };
    resize(560, 380);
    Prepare();
}

QString TfrmSummaryItem::SecuritiesSql(const QString& where)
{
    return QString::fromUtf8(kSecuritiesSql).arg(where);
}

void TfrmSummaryItem::FormCreate()
{
    TfrmDirectoryItemBase::FormCreate();
    // Zero means no proposal, so neither the filling of an empty rest nor the question on leaving
    // the edit applies until a handler or the owner sets a value.
    RecommendRest = TBcd();
}

TDataSet* TfrmSummaryItem::Row() const
{
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

// Guards the writes made on the user's behalf. A true result also proves that Row() is not null,
// which the callers rely on when they use the row without testing it again.
bool TfrmSummaryItem::RowEditable() const
{
    TDataSet* row = Row();
    return row && row->Active() && row->CanModify() && !ReadOnly();
}

void TfrmSummaryItem::SetCodeRequired(bool required)
{
    edSecurityCode->SetRequired(required);
}

void TfrmSummaryItem::SetClassRequired(bool required)
{
    edSecClass->SetRequired(required);
}

// May be called repeatedly: the scale and the sign rule are set each time, the signals are
// connected once. A second connection would run edRestExit twice and could ask the same question
// twice.
void TfrmSummaryItem::HookRestRules()
{
    edRest->SetScale(0);
    edRest->SetPositiveOnly(true);
    if (FRestRulesHooked)
        return;
    FRestRulesHooked = true;
    connect(edRest, &QLineEdit::textEdited, this, [this] { edRestChange(); });
    connect(edRest, &TCustomBCDEdit::Exited, this, [this] { edRestExit(); });
}

void TfrmSummaryItem::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The category edit must match the class of the newly bound row, so this runs after the base
    // class has bound the data.
    edSecClassChange();
    if (TDataSet* lookup = edSecurityCode->DictionarySQL(); lookup && lookup->Active())
        ShowFractionalParts();
}

// Reads the lookup's current row, so the lookup must already stand on the chosen security. With an
// empty code or no open lookup both edits are blanked, so that the details of a previous security
// do not linger.
void TfrmSummaryItem::ShowFractionalParts()
{
    TDataSet* lookup = edSecurityCode->DictionarySQL();
    const bool on = lookup && lookup->Active() && !lookup->IsEmpty() && !edSecurityCode->Text().isEmpty();
    edIntCode->setText(on ? SummaryItemText(*lookup, "integer_part_fi_kvb_code") : QString());
    edDenominator->setText(on ? SummaryItemText(*lookup, "denominator") : QString());
}

void TfrmSummaryItem::edSecurityCodeCodeChange(TChangeCircumstances circumstances)
{
    // Only a finished choice counts. Other changes of the code are ignored, so no question
    // interrupts the user halfway through.
    if (circumstances != ccAfterDialog && circumstances != ccOnExit)
        return;
    TDataSet* row = Row();
    const QString code = edSecurityCode->Text().trimmed();
    // Find comes before any reading of the lookup, because the comparison and the copying below
    // take their values from its current row.
    const bool found = !code.isEmpty() && edSecurityCode->Find();
    TDataSet* lookup = edSecurityCode->DictionarySQL();
    if (found && lookup && RowEditable()) {
        bool differs = false;
        // One differing pair is enough to ask. If all the pairs agree, the row is left untouched
        // and the user sees no question.
        for (const auto& f : kDirectoryFields)
            differs = differs || SummaryItemComparable(*row, f.rowField) != SummaryItemComparable(*lookup, f.lookupField);
        if (differs) {
            const QString question = QStringLiteral("Обновить реквизиты бумаги из справочника?");
            LogMsg(question);
            const bool yes = MsgYesNo(question, this, MB_YESNO | MB_ICONQUESTION);
            LogMsg(yes ? QStringLiteral("Ответ: Да") : QStringLiteral("Ответ: Нет"));
            if (yes) {
                if (row->State() != dsEdit && row->State() != dsInsert)
                    row->Edit();
                for (const auto& f : kDirectoryFields) {
                    TField* target = row->FindField(QLatin1String(f.rowField));
                    const TField* source = lookup->FindField(QLatin1String(f.lookupField));
                    if (!target)
                        continue;
                    // An empty directory value clears the row's field instead of being skipped,
                    // otherwise data of the previously chosen security would stay beside the new
                    // code.
                    if (!source || source->IsNull())
                        target->Clear();
                    else
                        target->SetValue(source->Value());
                }
                // The copied class may differ from the old one, so the category is decided again.
                // The row is in edit or insert state here, which lets a category be cleared where
                // the class is not SHAR.
                edSecClassChange();
            }
        }
    }
    ShowFractionalParts();
    // Must precede the test of RecommendRest below, since the handler can set the proposal for the
    // security just chosen.
    if (OnSecurityCodeChange)
        OnSecurityCodeChange(this);
    // Only an empty rest is filled. With a proposal of 25 an empty edit gets 25, while a rest of
    // 10 already entered stays 10.
    if (!RecommendRest.isZero() && edRest->text().trimmed().isEmpty() && RowEditable()) {
        if (row->State() != dsEdit && row->State() != dsInsert)
            row->Edit();
        row->FieldByName(QStringLiteral("rest")).SetAsString(RecommendRest.toString());
    }
}

// A category belongs to class SHAR only; for any other class its edit is disabled. The stored
// category is cleared only if the row is already being edited or inserted, so merely opening a row
// for viewing does not change it.
void TfrmSummaryItem::edSecClassChange()
{
    const bool share = edSecClass->Text().trimmed() == QLatin1String("SHAR");
    if (!share) {
        TDataSet* row = Row();
        if (row && row->Active() && (row->State() == dsEdit || row->State() == dsInsert)) {
            TField* category = row->FindField(QStringLiteral("sec_cat"));
            if (category && !category->AsString().trimmed().isEmpty())
                category->Clear();
        }
    }
    SetControlEnabled(edSecCat, share);
}

// Removes minus signs however they got in, typed or pasted, and keeps the cursor beside the same
// digit. For "1-2" with the cursor at 2, one minus lies before it, so the text becomes "12" and
// the cursor moves to 1. Calling setText does not emit textEdited, so the handler does not trigger
// itself.
void TfrmSummaryItem::edRestChange()
{
    if (!edRest->PositiveOnly() || !edRest->text().contains(QLatin1Char('-')))
        return;
    const int cursor = edRest->cursorPosition();
    QString text = edRest->text();
    const int before = int(text.left(cursor).count(QLatin1Char('-')));
    text.remove(QLatin1Char('-'));
    edRest->setText(text);
    edRest->setCursorPosition(cursor - before);
}

void TfrmSummaryItem::edRestExit()
{
    bool ok = false;
    // A decimal comma is accepted as well: "12,5" is read as 12.5.
    const TBcd entered = TBcd::fromString(edRest->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // Asks only for a readable number below a positive proposal. With a proposal of 100, entering
    // 100 or 150 passes silently and 40 brings up the question.
    if (!ok || !(RecommendRest.sign() > 0) || !(RecommendRest > entered))
        return;
    const QString question =
        QStringLiteral("Вы действительно хотите ввести количество дробных бумаг меньше \"%1\", в случае если вы "
                       "введете меньшее значение, значение по нераскрытым остаткам будут не корректны")
            .arg(RecommendRest.toString());
    // Yes keeps the smaller rest. The second button is the default, so pressing Enter without
    // reading restores the proposal.
    if (MsgYesNo(question, this, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2))
        return;
    if (TDataSet* row = Row(); RowEditable()) {
        if (row->State() != dsEdit && row->State() != dsInsert)
            row->Edit();
        row->FieldByName(QStringLiteral("rest")).SetAsString(RecommendRest.toString());
    }
    // The edit is set directly too, so it shows the proposal even when the row could not be
    // written. Focus then returns to it for another try.
    edRest->setText(RecommendRest.toString());
    edRest->setFocus();
}

// Collects every problem instead of stopping at the first, one line per problem ended by \r. An
// empty result means that none of the checks objected.
QString TfrmSummaryItem::ValidCheck()
{
    QString text;
    if (edSecurityCode->Required() && edSecurityCode->Text().trimmed().isEmpty())
        text += QStringLiteral("Поле \"Код ЦБ\" должно быть заполнено\r");
    // The registration number is read from the row, not from its edit, and is required whatever
    // the flags say. Having no row at all counts as having no number.
    TDataSet* row = Row();
    if (!row || SummaryItemText(*row, "state_regi").isEmpty())
        text += QStringLiteral("Поле \"Регистрационный номер\" должно быть заполнено\r");
    if (edSecClass->Required() && edSecClass->Text().trimmed().isEmpty())
        text += QStringLiteral("Поле \"Вид ценной бумаги\" должно быть заполнено\r");
    // The owner's check runs last and receives the text by reference, so its lines follow those
    // already collected.
    if (OnValidate)
        OnValidate(this, text);
    return text;
}
