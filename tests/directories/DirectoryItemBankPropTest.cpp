// The payment requisites editors of the settlement participants and of the
// depository: the kind a set is made of, the frame it is edited in, what the
// directory grid shows of it, the refusal of an empty code, and what reaches
// bank_props and clearing_organizations.
#include "directories/editors/DirectoryItemBankProp.h"
#include "directories/editors/DirectoryItemBankPropKVB.h"
#include "directories/editors/DirectoryItemBankPropRules.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/CodeEdit.h"

#include "../editing/CheckResultsSupport.h"
#include "../editing/EditingTestSupport.h"
#include "../testsupport/DialogAnswers.h"

#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <optional>

namespace {

using TValues_DirectoryItemBankPropTest = std::map<QString, QString>;

// A complete rouble set, enough for the editor to accept it on OK. It holds neither the requisites
// code nor the kind, which the tests or the editor supply. Being a map, it is applied in the order
// of the field names, not in the order written here.
const TValues_DirectoryItemBankPropTest kRoubleValues{{"bank_name", "ПАО Сбербанк"},
                            {"bank_city", "Москва"},
                            {"bank_bic", "044525225"},
                            {"bank_corr", "30101810400000000225"},
                            {"inn", "7707083893"},
                            {"pay_name", "ООО \"Ромашка\""},
                            {"pay_accoun", "40702810938000000001"}};
// The currency counterpart. It includes currency_c, so filling a row with it replaces a currency
// the row had before.
const TValues_DirectoryItemBankPropTest kCurrencyValues{{"currency_c", "USD"},
                              {"ow_acc", "123456789"},
                              {"ow_acc_n1", "JOHN SMITH"},
                              {"ow_addr1", "NEW YORK, USA"},
                              {"ow_b_swift", "CHASUS33XXX"}};

// What asked for the edit, as the directory window's buttons are named.
struct TSender
{
    explicit TSender(const char* name) { object.setObjectName(QString::fromLatin1(name)); }
    QObject object;
};

// Writes the values into the current row, which has to be in edit or insert already: nothing here
// starts an edit or posts it.
void Fill(TDataSet& row, const TValues_DirectoryItemBankPropTest& values)
{
    for (const auto& [field, value] : values)
        row.FieldByName(field).SetAsString(value);
}

// A rouble set gets RUB whatever currency it had, while a currency set keeps its own, even when
// that is empty or RUB. The case C/RUB also shows that IsRoubleRequisites goes by prop_curr and
// not by the currency.
TEST(BankPropKindTest, ASetOfAKindHasItsKindAndARoubleSetItsCurrency)
{
    const struct
    {
        bool rouble;
        const char* currency;
        const char* result;
    } cases[] = {{true, nullptr, "R/RUB"},
                 {true, "USD", "R/RUB"},
                 {true, "rub", "R/RUB"},
                 {false, "USD", "C/USD"},
                 {false, nullptr, "C/"},
                 {false, "RUB", "C/RUB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The row starts with the opposite kind, so the expected letter can only come from
        // MakeRequisitesOfKind.
        auto row = MakeDataSet({QStringLiteral("prop_curr"), QStringLiteral("currency_c")},
                               {{c.rouble ? QStringLiteral("C") : QStringLiteral("R"),
                                 c.currency ? QVariant(QString::fromLatin1(c.currency)) : QVariant()}});
        row->Edit();
        MakeRequisitesOfKind(*row, c.rouble);
        row->Post();
        EXPECT_EQ(row->FieldByName(QStringLiteral("prop_curr")).AsString() + QLatin1Char('/')
                      + row->FieldByName(QStringLiteral("currency_c")).AsString(),
                  QString::fromLatin1(c.result));
        EXPECT_EQ(IsRoubleRequisites(*row), c.rouble);
    }
}

// Fixture with two participants: 9101 owns the rouble set R1 and the currency set C1, and 9102
// owns X1, which serves to show that sets of different participants do not affect one another.
class BankPropEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The scope is optional so that it begins only once the base SetUp has succeeded, and can
        // be ended in TearDown ahead of the base class.
        m_scoped.emplace(messages);
        Exec(QStringLiteral("insert into trzt_contragents (trzt_contragent_id, person_code, short_name) values "
                            "(9101, 'D''ART', 'Участник'), (9102, 'OTHER', 'Другой')"));
        // The person_code of these rows is null and the owner is given by person_id and
        // person_type, so a participant's code shown in the dialog has to come from
        // trzt_contragents. R1 has no currency stored either, although the grid is expected to
        // show RUB for it.
        Exec(QStringLiteral(
            "insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, bank_name, bank_bic, "
            "pay_accoun, currency_c, ow_acc, ow_swift, ow_bn_n1, ow_bn_n2, person_id, person_type) values "
            "(990101, null, 'R1', 'R', 'ПАО Банк', '044525225', '40702810938000000001', null, null, null, null, "
            "null, 9101, 'DO'), "
            "(990102, null, 'C1', 'C', null, null, null, 'EUR', 'GB29NWBK60161331926819', 'NWBKGB2L', 'BANK ONE', "
            "'LONDON', 9101, 'DO'), "
            "(990103, null, 'X1', 'R', 'ПАО Другой', '044525226', '40702810938000000002', 'RUB', null, null, "
            "null, null, 9102, 'DO')"));
    }

    // The window's dataset of the participants' requisites, as the editor sets it up.
    std::unique_ptr<TKVBBatchQuery> Directory(TfrmDirectoryItemBankProp& editor)
    {
        // The query is set up by the editor before being attached to it, and is ready for Locate
        // on return. The caller owns it; the editor receives a plain pointer.
        auto query = std::make_unique<TKVBBatchQuery>(db());
        editor.ConstructDataSet(query.get());
        editor.SetDataSet(query.get());
        return query;
    }

    // A new row as the window appends it for the participant.
    static void AppendForParticipant(TDataSet& rows, int bankPropId)
    {
        // Leaves the new row in insert, without a code or a kind, for the test to fill in and then
        // post or cancel. The participant is fixed as 9101.
        rows.Append();
        rows.FieldByName(QStringLiteral("bank_prop_id")).SetAsInteger(bankPropId);
        rows.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("DO"));
        rows.FieldByName(QStringLiteral("person_id")).SetAsInteger(9101);
    }

    void TearDown() override
    {
        // Ends the message scope before the base teardown. After a skipped SetUp the optional is
        // empty and the reset does nothing.
        m_scoped.reset();
        EditingDatabaseTest::TearDown();
    }

    QString Stored(const QString& sql) { return Scalar(sql).toString(); }

    RecordingMessageService messages;

private:
    std::optional<ScopedMessageService> m_scoped;
};

// The four columns draw on different fields by kind. For R1 they follow bank_name, pay_accoun and
// bank_bic; for C1 they follow ow_acc and ow_swift, with the name joined from two fields, BANK ONE
// and LONDON, by a space.
TEST_F(BankPropEditorTest, TheGridShowsTheDerivedColumnsByTheKindOfTheSet)
{
    TfrmDirectoryItemBankProp editor;
    auto rows = Directory(editor);
    const struct
    {
        const char* code;
        const char* bankName;
        const char* account;
        const char* bic;
        const char* currency;
    } cases[] = {{"R1", "ПАО Банк", "40702810938000000001", "044525225", "RUB"},
                 {"C1", "BANK ONE LONDON", "GB29NWBK60161331926819", "NWBKGB2L", "EUR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), QString::fromLatin1(c.code)));
        EXPECT_EQ(rows->FieldByName(QStringLiteral("bank_nm")).DisplayText(), QString::fromUtf8(c.bankName));
        EXPECT_EQ(rows->FieldByName(QStringLiteral("account")).DisplayText(), QString::fromLatin1(c.account));
        EXPECT_EQ(rows->FieldByName(QStringLiteral("bic")).DisplayText(), QString::fromLatin1(c.bic));
        EXPECT_EQ(rows->FieldByName(QStringLiteral("currency_code")).DisplayText(), QString::fromLatin1(c.currency));
    }
    // The texts follow an edit that is not written yet, in the grid's rows too.
    ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), QStringLiteral("C1")));
    rows->Edit();
    rows->FieldByName(QStringLiteral("ow_acc")).SetAsString(QStringLiteral("NEW-ACC"));
    rows->Post();
    // The row number is remembered before the cursor moves to R1, so that DisplayTextAt is tested
    // on a row that is not the current one.
    const int currencyRow = rows->CurrentRow();
    const int account = rows->FieldByName(QStringLiteral("account")).Index();
    ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), QStringLiteral("R1")));
    EXPECT_EQ(rows->DisplayTextAt(currencyRow, account), QStringLiteral("NEW-ACC"));
    EXPECT_EQ(rows->DisplayTextAt(rows->CurrentRow(), account), QStringLiteral("40702810938000000001"));
}

// Runs the whole path of a new set: the sender's name picks the kind, the dialog is filled in and
// confirmed, the row is posted, and UpdateBatch writes it. The name is matched without regard to
// case, and a sender with an empty name gives a currency set.
TEST_F(BankPropEditorTest, AnAddButtonMakesASetOfItsKindThatIsWrittenToBankProps)
{
    const struct
    {
        const char* sender;
        bool rouble;
        const char* currency;
    } cases[] = {{"btnAddRoubleRequisitions", true, "RUB"},
                 {"BTNADDROUBLEREQUISITIONS", true, "RUB"},
                 {"btnAddCurrencyRequisitions", false, "USD"},
                 {"", false, "USD"}};
    // Incremented before use, so the cases take the ids 990201 to 990204.
    int id = 990200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        TfrmDirectoryItemBankProp editor;
        auto rows = Directory(editor);
        AppendForParticipant(*rows, ++id);
        // A currency left in the row by a copy does not survive a rouble set.
        rows->FieldByName(QStringLiteral("currency_c")).SetAsString(QStringLiteral("EUR"));
        TSender sender(c.sender);
        bool rubleShown = false;
        bool currencyShown = false;
        QString caption;
        QString shownCode;
        QString help;
        QString kind;
        // The state is captured while the dialog is up, and the kind is read before Fill changes
        // the row. That is why the checks below expect EUR for a currency set at this stage, while
        // USD is what finally gets stored.
        WhenShown<TfrmDirectoryItemBankProp>([&](TfrmDirectoryItemBankProp& dialog) {
            rubleShown = dialog.frmRubleRequisitions->isVisible();
            currencyShown = dialog.frmCurrencyRequisitions->isVisible();
            caption = dialog.windowTitle();
            shownCode = dialog.cePersonCode->Text();
            help = dialog.HelpIndex();
            kind = rows->FieldByName(QStringLiteral("prop_curr")).AsString() + QLatin1Char('/')
                   + rows->FieldByName(QStringLiteral("currency_c")).AsString();
            Fill(*rows, c.rouble ? kRoubleValues : kCurrencyValues);
            // The apostrophe checks that the code is written to the table correctly, and the
            // Cyrillic letter that it survives the round trip.
            rows->FieldByName(QStringLiteral("proper_cod")).SetAsString(QStringLiteral("Н'1"));
        });
        ASSERT_TRUE(editor.EditItem(&sender.object)) << messages.Texts().join(QLatin1Char('\n')).toStdString()
                                                     << ReportedTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rubleShown, c.rouble);
        EXPECT_EQ(currencyShown, !c.rouble);
        EXPECT_EQ(caption, c.rouble ? QStringLiteral("Платежные реквизиты для расчетов в рублях")
                                    : QStringLiteral("Платежные реквизиты для расчетов в валюте"));
        EXPECT_EQ(help, c.rouble ? QStringLiteral("RUB_REQV") : QStringLiteral("CUR_REQV"));
        EXPECT_EQ(shownCode, QStringLiteral("D'ART"));
        // A rouble set has already lost the EUR put in above when the dialog appears; a currency
        // set still has it.
        EXPECT_EQ(kind, c.rouble ? QStringLiteral("R/RUB") : QStringLiteral("C/EUR"));

        rows->Post();
        // Post only moves the row into the batch; this call writes it to bank_props and has to
        // leave nothing pending.
        editor.UpdateBatch(rows.get());
        EXPECT_FALSE(rows->HasPendingChanges());
        EXPECT_EQ(Stored(QStringLiteral("select concat_ws('|', person_id, person_type, proper_cod, prop_curr, "
                                        "currency_c) from bank_props where bank_prop_id = %1")
                             .arg(id)),
                  QStringLiteral("9101|DO|Н'1|%1|%2")
                      .arg(QString::fromLatin1(c.rouble ? "R" : "C"), QString::fromLatin1(c.currency)));
        // Frees the requisites code for the next case, which uses the same one for the same
        // participant.
        Exec(QStringLiteral("delete from bank_props where bank_prop_id = %1").arg(id));
    }
}

// With no rows in the filtered window, the participant's code cannot be taken from a neighbouring
// set, yet the dialog has to show it. After saving, the new set has to be found under the
// participant's own id.
TEST_F(BankPropEditorTest, AParticipantWithoutSetsGetsItsFirstOneThroughTheFilteredWindow)
{
    Exec(QStringLiteral("insert into trzt_contragents (trzt_contragent_id, person_code, short_name) values "
                        "(9103, 'NEW''ONE', 'Новый')"));
    TfrmDirectoryItemBankProp editor;
    auto rows = std::make_unique<TKVBBatchQuery>(db());
    editor.ConstructDataSet(rows.get());
    // The window opened for one participant shows only that participant's sets.
    rows->SetFilter(QStringLiteral("person_id = 9103"));
    rows->SetFiltered(true);
    // Makes sure that the participant really starts without sets; otherwise the test would not
    // cover the empty window.
    ASSERT_TRUE(rows->IsEmpty());
    editor.SetDataSet(rows.get());
    rows->Append();
    rows->FieldByName(QStringLiteral("bank_prop_id")).SetAsInteger(990501);
    rows->FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("DO"));
    rows->FieldByName(QStringLiteral("person_id")).SetAsInteger(9103);
    TSender sender("btnAddCurrencyRequisitions");
    QString shownCode;
    WhenShown<TfrmDirectoryItemBankProp>([&](TfrmDirectoryItemBankProp& dialog) {
        shownCode = dialog.cePersonCode->Text();
        Fill(*rows, kCurrencyValues);
        // Participant 9101 already has a set with this code. It is accepted here because a code
        // has to be unique within one participant.
        rows->FieldByName(QStringLiteral("proper_cod")).SetAsString(QStringLiteral("C1"));
    });
    // The code of another participant's set is free for this one.
    ASSERT_TRUE(editor.EditItem(&sender.object)) << messages.Texts().join(QLatin1Char('\n')).toStdString()
                                                 << ReportedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shownCode, QStringLiteral("NEW'ONE"));
    rows->Post();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("account")).DisplayText(), QStringLiteral("123456789"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("currency_code")).DisplayText(), QStringLiteral("USD"));
    editor.UpdateBatch(rows.get());
    EXPECT_EQ(Stored(QStringLiteral("select concat_ws('|', proper_cod, prop_curr, currency_c, ow_acc) from "
                                    "bank_props where person_id = 9103 and person_type = 'DO'")),
              QStringLiteral("C1|C|USD|123456789"));
}

// The kind comes from the stored row: C1 opens in the currency frame although the sender is the
// button for adding a rouble set. R1, stored without a currency, has RUB after the editor has run,
// and C1 keeps EUR.
TEST_F(BankPropEditorTest, AnExistingSetOpensInTheFrameOfItsKind)
{
    const struct
    {
        const char* code;
        bool rouble;
        const char* kind;
    } cases[] = {{"C1", false, "C/EUR"}, {"R1", true, "R/RUB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TfrmDirectoryItemBankProp editor;
        auto rows = Directory(editor);
        ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), QString::fromLatin1(c.code)));
        // The edit button does not decide the kind of an existing set.
        TSender sender(c.rouble ? "btEdit" : "btnAddRoubleRequisitions");
        bool currencyShown = false;
        bool rubleShown = false;
        QString shownCode;
        WhenShown<TfrmDirectoryItemBankProp>(
            [&](TfrmDirectoryItemBankProp& dialog) {
                currencyShown = dialog.frmCurrencyRequisitions->isVisible();
                rubleShown = dialog.frmRubleRequisitions->isVisible();
                shownCode = dialog.cePersonCode->Text();
            },
            false);
        editor.EditItem(&sender.object);
        EXPECT_EQ(rubleShown, c.rouble);
        EXPECT_EQ(currencyShown, !c.rouble);
        EXPECT_EQ(editor.RubleRequisitions(), c.rouble);
        EXPECT_EQ(shownCode, QStringLiteral("D'ART"));
        // The kind's values are posted before the dialog: the window puts back
        // what the row held when the editor is cancelled.
        EXPECT_EQ(rows->State(), dsBrowse);
        EXPECT_EQ(rows->FieldByName(QStringLiteral("prop_curr")).AsString() + QLatin1Char('/')
                      + rows->FieldByName(QStringLiteral("currency_c")).AsString(),
                  QString::fromLatin1(c.kind));
    }
}

// The check of the code comes first: OK on a row without one gives a single refusal, and the
// frame's checks have not reported anything by then. The second part calls ValidCheck directly
// with several codes.
TEST_F(BankPropEditorTest, AnEmptyRequisitesCodeIsRefusedOnItsOwnLineBeforeTheFramesMessages)
{
    TfrmDirectoryItemBankProp editor;
    auto rows = Directory(editor);
    AppendForParticipant(*rows, 990301);
    TSender sender("btnAddRoubleRequisitions");
    QStringList reportedAfterCodeLine;
    WhenShown<TfrmDirectoryItemBankProp>(
        [&](TfrmDirectoryItemBankProp& dialog) {
            dialog.btOk->click();
            // Read straight after the click, so the list shows what had been reported by the time
            // the code was refused.
            reportedAfterCodeLine = ReportedTexts();
        },
        false);
    EXPECT_FALSE(editor.EditItem(&sender.object));
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_EQ(messages.Texts().first(),
              QStringLiteral("Невозможно сохранить изменения - \r\rПоле «Код реквизитов» должно быть заполнено"));
    // The frame's own checks did not run yet.
    EXPECT_TRUE(reportedAfterCodeLine.isEmpty()) << reportedAfterCodeLine.join(QLatin1Char('\n')).toStdString();

    // The code's line comes before anything else ValidCheck has to say, and a
    // code is unique for its participant only.
    const struct
    {
        // A code of blanks counts as empty, and r1 collides with the stored R1 because case is
        // ignored. X1 belongs to participant 9102 and R2 is not used, so both pass with an empty
        // text.
        const char* code;
        const char* text;
    } cases[] = {{"", "\rПоле «Код реквизитов» должно быть заполнено"},
                 {"  ", "\rПоле «Код реквизитов» должно быть заполнено"},
                 {"r1", "Неуникальные значения в ключевых полях.\r"},
                 {"X1", ""},
                 {"R2", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        rows->FieldByName(QStringLiteral("proper_cod")).SetAsString(QString::fromLatin1(c.code));
        // The expected texts are Cyrillic and need fromUtf8, whereas the codes in the table above
        // are plain ASCII.
        EXPECT_EQ(editor.ValidCheck(), QString::fromUtf8(c.text));
    }
    rows->Cancel();
}

// With the code filled in, what SyntaxCheck reports has to come from the currency frame. The new
// set has no currency yet, so the missing currency code is among the messages, and none of them
// mentions the requisites code.
TEST_F(BankPropEditorTest, TheFramesCheckIsTheOnlyCheckOnceTheCodeIsThere)
{
    TfrmDirectoryItemBankProp editor;
    auto rows = Directory(editor);
    AppendForParticipant(*rows, 990302);
    TSender sender("btnAddCurrencyRequisitions");
    QStringList reported;
    WhenShown<TfrmDirectoryItemBankProp>(
        [&](TfrmDirectoryItemBankProp& dialog) {
            rows->FieldByName(QStringLiteral("proper_cod")).SetAsString(QStringLiteral("C2"));
            OrderSyntaxChecker().BeginChecking();
            EXPECT_FALSE(dialog.SyntaxCheck());
            reported = ReportedTexts();
        },
        false);
    editor.EditItem(&sender.object);
    EXPECT_TRUE(reported.contains(QStringLiteral("Обязательное поле \"Код валюты\" должно быть заполнено @-1")))
        << reported.join(QLatin1Char('\n')).toStdString();
    // Goes through the whole list, since a complaint about the code could stand beside the
    // expected message.
    for (const QString& text : reported)
        EXPECT_FALSE(text.contains(QStringLiteral("Код реквизитов"))) << text.toStdString();
    // Banks are given by name and address in these requisites.
    EXPECT_TRUE(editor.frmCurrencyRequisitions->NeedDisableSwiftRequisites());
    rows->Cancel();
}

// Puts a deletion, a change and a new row into one batch and writes them with a single
// UpdateBatch. Apostrophes in the changed name and in the new code check that the values reach the
// table unharmed.
TEST_F(BankPropEditorTest, ClosingWithSavingWritesDeletionsChangesAndNewSetsIntoBankProps)
{
    TfrmDirectoryItemBankProp editor;
    auto rows = Directory(editor);
    ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), QStringLiteral("C1")));
    editor.DeleteCurRecord();
    ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), QStringLiteral("R1")));
    rows->Edit();
    rows->FieldByName(QStringLiteral("pay_name")).SetAsString(QStringLiteral("ООО 'Ромашка'"));
    rows->Post();
    AppendForParticipant(*rows, 990401);
    Fill(*rows, kRoubleValues);
    rows->FieldByName(QStringLiteral("proper_cod")).SetAsString(QStringLiteral("R'2"));
    // This row does not go through EditItem, which would give it a kind, so the kind is set by
    // hand.
    rows->FieldByName(QStringLiteral("prop_curr")).SetAsString(QStringLiteral("R"));
    rows->Post();

    editor.UpdateBatch(rows.get());

    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from bank_props where bank_prop_id = 990102")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("select pay_name from bank_props where bank_prop_id = 990101")),
              QStringLiteral("ООО 'Ромашка'"));
    // Joining with || gives NULL if either part is NULL, so this also proves that the
    // participant's id was stored.
    EXPECT_EQ(Stored(QStringLiteral("select proper_cod || '|' || person_id from bank_props where bank_prop_id = 990401")),
              QStringLiteral("R'2|9101"));
    // Another participant's set and the participants themselves are untouched.
    EXPECT_EQ(Stored(QStringLiteral("select proper_cod from bank_props where bank_prop_id = 990103")),
              QStringLiteral("X1"));
    // The save concerns bank_props; the participant's own record has to keep its code and name.
    EXPECT_EQ(Stored(QStringLiteral("select person_code || '|' || short_name from trzt_contragents where "
                                    "trzt_contragent_id = 9101")),
              QStringLiteral("D'ART|Участник"));
    EXPECT_FALSE(rows->HasPendingChanges());
}

// Reuses the participants' fixture for the editor of the depository's own requisites, which are
// kept in clearing_organizations.
class BankPropKVBEditorTest : public BankPropEditorTest
{
protected:
    std::unique_ptr<TKVBBatchQuery> Depository(TfrmDirectoryItemBankPropKVB& editor)
    {
        auto query = std::make_unique<TKVBBatchQuery>(db());
        // The test supplies the query text itself here, while the participants' dataset is set up
        // by the editor's ConstructDataSet.
        query->SetSQLText(QStringLiteral("select * from clearing_organizations"));
        query->Open();
        editor.SetDataSet(query.get());
        return query;
    }
};

// The test does not set person_code on the rows it appends, so the code found in the table
// afterwards has to come from the editor. The existing set runs through the same steps to show
// that editing keeps it.
TEST_F(BankPropKVBEditorTest, TheDepositorysRequisitesAlwaysCarryItsCode)
{
    Exec(QStringLiteral("insert into clearing_organizations (person_code, proper_cod, prop_curr, currency_c, ow_acc) "
                        "values ('KVB000000000', 'KVB_C1', 'C', 'USD', 'US-1') on conflict do nothing"));
    const struct
    {
        // Null means that a row is appended, and the code is then made from the sender's name, so
        // the two new sets do not collide.
        const char* existing; // the code of an existing set, or a new one
        const char* sender;
        const char* kind;
    } cases[] = {{nullptr, "btnAddRoubleRequisitions", "R/RUB"},
                 {nullptr, "btnAddCurrencyRequisitions", "C/USD"},
                 {"KVB_C1", "btEdit", "C/USD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        TfrmDirectoryItemBankPropKVB editor;
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Платежные реквизиты КВБ"));
        auto rows = Depository(editor);
        const QString code = c.existing ? QString::fromLatin1(c.existing) : QStringLiteral("KVB'%1").arg(QString::fromLatin1(c.sender));
        if (c.existing)
            ASSERT_TRUE(rows->Locate(QStringLiteral("proper_cod"), code));
        else
            rows->Append();
        TSender sender(c.sender);
        QString shownCode;
        // Starts with a text of its own, so that an empty value later proves the dialog was shown
        // and really has no help topic.
        QString help = QStringLiteral("unset");
        WhenShown<TfrmDirectoryItemBankPropKVB>([&](TfrmDirectoryItemBankPropKVB& dialog) {
            shownCode = dialog.cePersonCode->Text();
            help = dialog.HelpIndex();
            // The row may be in browse when the dialog appears, and Fill needs an open edit.
            if (rows->State() == dsBrowse)
                rows->Edit();
            // The dialog itself tells which kind it settled on, so the values match the visible
            // frame. The code is set separately because neither list of values contains it.
            Fill(*rows, dialog.RubleRequisitions() ? kRoubleValues : kCurrencyValues);
            rows->FieldByName(QStringLiteral("proper_cod")).SetAsString(code);
        });
        ASSERT_TRUE(editor.EditItem(&sender.object)) << messages.Texts().join(QLatin1Char('\n')).toStdString()
                                                     << ReportedTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shownCode, sKVBPersonCode);
        EXPECT_TRUE(help.isEmpty());
        // Whether the row is still in edit after the dialog depends on the path taken, so it is
        // posted only if needed before the batch is written.
        if (rows->State() != dsBrowse)
            rows->Post();
        editor.UpdateBatch(rows.get());
        // The quote in the new codes is doubled for the SQL text. The expected kind is turned into
        // the same form as the query result, so C/USD becomes KVB000000000|C|USD.
        EXPECT_EQ(Stored(QStringLiteral("select person_code || '|' || prop_curr || '|' || currency_c from "
                                        "clearing_organizations where proper_cod = '%1'")
                             .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''")))),
                  QStringLiteral("KVB000000000|%1").arg(QString::fromLatin1(c.kind).replace(QLatin1Char('/'),
                                                                                           QLatin1Char('|'))));
    }
}

} // namespace
