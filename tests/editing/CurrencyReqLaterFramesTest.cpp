// The currency requisites frames of the money withdrawal order's later
// formats over a body row: the depository's own banks read once per frame,
// what a payment to them asks for by currency, the checks that fail the
// frame, the payment code of the third format and the key filters.
#include "editing/frames/CurrencyReq3.h"
#include "editing/frames/CurrencyReq4.h"
#include "editing/frames/CurrencyReq5.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <map>

namespace {

// RowOf walks this list for both the column names and the values, so its order is the column order
// of the test row. A change given for a name missing here is silently dropped.
const QStringList kFields{
    QStringLiteral("pay_curr"),  QStringLiteral("Bank_acc_c"), QStringLiteral("Ow_b_swift"), QStringLiteral("Ow_bn_n1"),
    QStringLiteral("Ow_bn_n2"),  QStringLiteral("Ow_bn_a1"),   QStringLiteral("Ow_bn_a2"),   QStringLiteral("Md_b_swift"),
    QStringLiteral("Md_bn_n1"),  QStringLiteral("Md_bn_n2"),   QStringLiteral("Md_bn_a1"),   QStringLiteral("Md_bn_a2"),
    QStringLiteral("Ow_acc"),    QStringLiteral("Ow_swift"),   QStringLiteral("Ow_acc_n1"),  QStringLiteral("Ow_acc_n2"),
    QStringLiteral("Ow_addr1"),  QStringLiteral("Ow_addr2"),   QStringLiteral("Ow_Inn"),     QStringLiteral("Purp_Of_Pay"),
    QStringLiteral("VO_code"),   QStringLiteral("add_info"),   QStringLiteral("payment_code")};

using TValues = std::map<QString, QString>;

// A valid dollar payment to a foreign bank with the values given changed (an empty text: NULL).
std::unique_ptr<TKVBClientDataSet> RowOf(const TValues& changes)
{
    // Fields named neither here nor in the changes end up NULL. Bank_acc_c is one of them, which
    // the test of the first format relies on.
    TValues values{{"pay_curr", "USD"},
                   {"Ow_acc", "GB29NWBK60161331926819"},
                   {"Ow_acc_n1", "JOHN SMITH"},
                   {"Ow_addr1", "LONDON"},
                   {"Ow_b_swift", "NWBKGB2LXXX"}};
    // A change replaces the default of the same field, so an empty text is the way to blank a
    // default such as Ow_acc_n1.
    for (const auto& [field, value] : changes)
        values[field] = value;
    QVariantList row;
    // operator[] adds an empty text for a field without a value, so the row gets one entry for
    // each name of kFields and no column shifts.
    for (const QString& field : kFields)
        row << (values[field].isEmpty() ? QVariant() : QVariant(values[field]));
    return MakeDataSet(kFields, {row});
}

// Reads the edit's own background colour, so it can tell that a field is marked as required before
// any check has run.
bool MarkedRequired(const QWidget* edit)
{
    return edit->palette().color(QPalette::Base) == RequiredFieldColour();
}

// The caption must match the frame's to the last space: "Наименование/ Name " ends in one. The
// "@-1" belongs to the reported form of the text; the value rules return theirs without it.
QString Required(const char* caption)
{
    return QStringLiteral("Обязательное поле \"%1\" должно быть заполнено @-1").arg(QString::fromUtf8(caption));
}

QString NotSwift(const char* caption)
{
    return QStringLiteral("В поле \"%1\" должны быть только допустимые SWIFT символы. @-1").arg(QString::fromUtf8(caption));
}

// The depository's banks: the settlement chamber's BIK of the template, a
// currency set with both a BIK and a SWIFT code, one by SWIFT code only; and
// a bank of another participant.
class CurrencyReqLaterTest : public EditingDatabaseTest
{
protected:
    // A skip or fatal failure inside the base SetUp leaves only that function, so this one has to
    // ask for itself before it touches the database.
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The second row's BIK is two spaces, not NULL, so that a blank BIK has to give way to the
        // SWIFT code. The old values of PAYMENT_BANK_ACC_TYPE are deleted before the insert, which
        // leaves 40821 as its one value. The code 040000777 that the tests also expect is not
        // inserted here.
        Exec(QStringLiteral(
            "insert into clearing_organizations (person_code, proper_cod, prop_curr, bank_bic, ow_swift) values "
            "('KVB000000000', 'KVB_BOTH', 'C', '044525999', 'ABCDRUMMXXX'), "
            "('KVB000000000', 'KVB_SWIFT', 'C', '  ', 'QZVARUMMXXX'), "
            "('OTHER0000000', 'OTHER', 'C', null, 'OTHRRUMMXXX');"
            "insert into global_var (var_name, var_value, in_use) values ('PAYMENT_BANK_ACC_TYPE', null, 'Y') "
            "on conflict do nothing;"
            "delete from global_var_values where var_name = 'PAYMENT_BANK_ACC_TYPE';"
            "insert into global_var_values (var_name, var_value, in_use) values ('PAYMENT_BANK_ACC_TYPE', '40821', 'Y')"));
    }

    // A frame of the sender's bank and the currency, bound to the row, as the page sets it up.
    template <class Frame>
    std::unique_ptr<Frame> FrameOver(TDataSet& row, const QString& senderBic, const QString& currency)
    {
        auto frame = std::make_unique<Frame>();
        // Decided at compile time: a frame type not derived from TFrmCurrencyReq4 leaves both
        // calls out, and its sender and currency arguments go unused. For the others the two
        // values are in place before the row is bound.
        if constexpr (std::is_base_of_v<TFrmCurrencyReq4, Frame>) {
            frame->SetSenderBic(senderBic);
            frame->SetCurrencyCode(currency);
        }
        // A child widget counts as visible only while its parents are shown, so the tests'
        // isVisible() checks would tell nothing on a frame that was not shown.
        frame->show();
        // The frame gets the address of a row that the test owns. Callers declare the row before
        // the frame, so the frame is destroyed first.
        frame->SetDataSet(&row);
        return frame;
    }

    // The frame's check: the texts it reported, a line each; its answer must agree with them.
    static std::string CheckedTexts(TFrameBaseTypeF& frame)
    {
        // The checker is shared, so each check starts a new round; otherwise the errors of an
        // earlier call would be counted with this one's.
        OrderSyntaxChecker().BeginChecking();
        const bool passed = frame.SyntaxCheck();
        // An EXPECT and not an ASSERT, since the fatal macros return without a value and cannot
        // stand in a function that returns a string.
        EXPECT_EQ(passed, OrderSyntaxChecker().ListError().Count() == 0) << "the answer follows the listed errors";
        return ReportedTexts().join(u'\n').toStdString();
    }
};

TEST_F(CurrencyReqLaterTest, TheDepositoryBanksComeFromItsRowsBikFirstReadOncePerFrame)
{
    // One frame serves all the cases, so the later ones also show that a new sender code replaces
    // the answer for the one before.
    TFrmCurrencyReq4 frame;
    struct Case
    {
        const char* sender;
        const char* kept;
        bool any;
        bool bik;
        bool bic;
    };
    // A row gives one code only. ABCDRUMMXXX is cut to ABCDRUMM and not found, because its row
    // already gave the BIK 044525999; QZVARUMMXXX is cut to QZVARUMM and found, because its row's
    // BIK is blank.
    const Case cases[] = {
        {"ABCDRUMMXXX", "ABCDRUMM", false, false, false}, // the row's SWIFT code beside its BIK
        {"044525999", "044525999", true, true, false},
        {"040000777", "040000777", true, true, false},
        {"QZVARUMMXXX", "QZVARUMM", true, false, true},
        {"OTHRRUMMXXX", "OTHRRUMM", false, false, false}, // another participant's bank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        frame.SetSenderBic(QString::fromLatin1(c.sender));
        EXPECT_EQ(frame.SenderBic(), QString::fromLatin1(c.kept));
        // btUndefined asks for a code of either kind, so it is true exactly when one of the two
        // typed questions below is.
        EXPECT_EQ(frame.IsKvbPayment(btUndefined), c.any);
        EXPECT_EQ(frame.IsKvbPayment(btBik), c.bik);
        EXPECT_EQ(frame.IsKvbPayment(btBic), c.bic);
    }

    // With the rows gone, only codes the frame already holds can answer true. The second frame
    // asks the same question after the deletion and finds nothing.
    Exec(QStringLiteral("delete from clearing_organizations where person_code = 'KVB000000000'"));
    frame.SetSenderBic(QStringLiteral("044525999"));
    EXPECT_TRUE(frame.IsKvbPayment(btUndefined)) << "the codes read first are kept";
    TFrmCurrencyReq4 another;
    another.SetSenderBic(QStringLiteral("044525999"));
    EXPECT_FALSE(another.IsKvbPayment(btUndefined)) << "each frame reads its own";
}

TEST_F(CurrencyReqLaterTest, EveryErrorTheSecondFormatListsFailsItsCheck)
{
    struct Case
    {
        const char* what;
        const char* sender;
        const char* currency;
        TValues changes;
        QStringList reported;
    };
    // The sender and currency go to the frame's setters, the changes to the row. In the depository
    // case the INN, account, purpose and operation code are filled in so that only the BIC in
    // place of a BIK is left to report. The four letters of "СБЕР" break two rules, the length and
    // the character set, and both texts are expected, in that order.
    const Case cases[] = {
        {"a valid foreign payment", "SABRRUMM", "USD", {}, {}},
        {"a valid rouble payment by BIK in Cyrillic",
         "SABRRUMM",
         "RUB",
         {{"pay_curr", "RUB"},
          {"Ow_b_swift", "044525225"},
          {"Ow_acc", "40702810000000000001"},
          {"Ow_acc_n1", "ООО Ромашка"},
          {"Ow_addr1", "Москва, ул. Тверская"}},
         {}},
        {"an account that is no account of the bank's BIK",
         "SABRRUMM",
         "RUB",
         {{"Ow_b_swift", "044525225"}, {"Ow_acc", "4070281"}},
         {QStringLiteral("При заполнении номера счета \"4070281\" необходимо указать 20 цифр @-1")}},
        {"a Cyrillic beneficiary in dollars", "SABRRUMM", "USD", {{"Ow_acc_n1", "ИВАНОВ"}},
         {NotSwift("Наименование/ Name ")}},
        {"a rouble payment to the depository by BIC",
         "044525999",
         "RUB",
         {{"Ow_b_swift", "QZVARUMMXXX"},
          {"Ow_Inn", "7707083893"},
          {"Bank_acc_c", "30101810400000000225"},
          {"Purp_Of_Pay", "ВОЗВРАТ"},
          {"VO_code", "{1234567}"},
          {"Ow_swift", ""}},
         {QStringLiteral("Значение поля \"Код SWIFT/ BIC\" должно быть БИК. @-1")}},
        {"a Cyrillic intermediary address in dollars", "SABRRUMM", "USD", {{"Md_bn_a2", "Лондон"}},
         {NotSwift("Адрес/ Address")}},
        {"a Cyrillic intermediary code", "SABRRUMM", "USD", {{"Md_b_swift", "СБЕР"}},
         {QStringLiteral("Поле \"Код SWIFT/ BIC\" должно содержать 8 или 9 или 11 символов @-1"),
          NotSwift("Код SWIFT/ BIC")}},
        {"an operation code without braces", "SABRRUMM", "USD", {{"VO_code", "1234567"}},
         {QStringLiteral("Значение поля \"Код валютной операции\" должно состоять из 7 символов в фигурных скобках @-1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = RowOf(c.changes);
        auto frame = FrameOver<TFrmCurrencyReq4>(*row, QString::fromLatin1(c.sender), QString::fromLatin1(c.currency));
        // The whole joined text is compared, so a missing error, an additional one and a changed
        // order all fail the case.
        EXPECT_EQ(CheckedTexts(*frame), c.reported.join(u'\n').toStdString());
    }
}

TEST_F(CurrencyReqLaterTest, APaymentToTheDepositoryAsksForWhatItsCurrencyNeeds)
{
    // Ow_acc stays filled, so the "Номер счета/ Account" expected for roubles below is about
    // Bank_acc_c. Ow_swift is not among the defaults and is NULL as well.
    const TValues empty{{"pay_curr", ""}, {"Ow_acc", "40702810000000000001"}, {"Ow_acc_n1", ""}, {"Ow_addr1", ""},
                        {"Ow_b_swift", ""}};
    struct Case
    {
        const char* currency;
        QStringList reported;
        bool intermediaryNamesOpen;
    };
    // Four fields are asked for in each of the three cases. Roubles add the INN and the bank
    // account, the others add the address. An empty currency gives the same list as EUR, so it is
    // not treated as roubles.
    const Case cases[] = {
        {"RUB",
         {Required("Код SWIFT/ BIC"), Required("Назначение платежа"), Required("Наименование/ Name "),
          Required("Код валютной операции"), Required("ИНН получателя"), Required("Номер счета/ Account")},
         true},
        {"EUR",
         {Required("Код SWIFT/ BIC"), Required("Назначение платежа"), Required("Наименование/ Name "),
          Required("Код валютной операции"), Required("Адрес/ Address")},
         false},
        {"",
         {Required("Код SWIFT/ BIC"), Required("Назначение платежа"), Required("Наименование/ Name "),
          Required("Код валютной операции"), Required("Адрес/ Address")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        auto row = RowOf(empty);
        auto frame = FrameOver<TFrmCurrencyReq4>(*row, QStringLiteral("044525999"), QString::fromLatin1(c.currency));
        EXPECT_TRUE(frame->edOwSwift->ReadOnly()) << "the beneficiary's SWIFT code is not given";
        EXPECT_EQ(!frame->edMdBnN1->ReadOnly(), c.intermediaryNamesOpen);
        // These three edits are marked whatever the currency of the case, and already before the
        // check runs.
        for (const QWidget* edit : {frame->edPurpOfPay, frame->edVoCode, frame->edOwAccN1})
            EXPECT_TRUE(MarkedRequired(edit)) << edit->objectName().toStdString();
        EXPECT_EQ(CheckedTexts(*frame), c.reported.join(u'\n').toStdString());
    }

    // Paid elsewhere, nothing of that is asked for.
    auto row = RowOf(empty);
    // The same empty row and roubles, but a sender code that is not the depository's. The purpose,
    // the operation code, the INN and the bank account drop out; the bank's code remains, and
    // either the beneficiary's SWIFT code or the name is enough for the last rule.
    auto frame = FrameOver<TFrmCurrencyReq4>(*row, QStringLiteral("SABRRUMM"), QStringLiteral("RUB"));
    EXPECT_FALSE(frame->edOwSwift->ReadOnly());
    EXPECT_EQ(CheckedTexts(*frame),
              (Required("Код SWIFT/ BIC") + QLatin1Char('\n') +
               QStringLiteral("Необходимо чтобы одно из полей \"Код SWIFT (BIC/BEI)\" или \"Наименование/Name\" было "
                              "заполнено @-1"))
                  .toStdString());
}

TEST_F(CurrencyReqLaterTest, TheFirstFormatRequiresTheBankAccountAndKeepsTheAdditionalInformation)
{
    // Bank_acc_c is left NULL, which makes the first format fail its check and the later one pass
    // over the same row.
    auto row = RowOf({{"add_info", "FOR INVOICE 12"}, {"Ow_Inn", "7707083893"}});
    auto third = FrameOver<TFrmCurrencyReq3>(*row, QString(), QString());
    EXPECT_TRUE(third->pnAddInfo->isVisible());
    EXPECT_EQ(third->edAddInfo->text(), QStringLiteral("FOR INVOICE 12"));
    EXPECT_EQ(third->edAddInfo->maxLength(), 128);
    // The currency edit is hidden yet still bound to pay_curr.
    EXPECT_FALSE(third->ceCurrencyCode->isVisible());
    EXPECT_EQ(third->ceCurrencyCode->DataField(), QStringLiteral("pay_curr"));
    // These edits have no field in the first format. Each must be both unbound and hidden, so that
    // nobody fills in a value with no place in the row.
    for (TkvbDBEdit* edit : {third->edOwBBic, third->edOwnerINN, third->edOwnerIIN}) {
        EXPECT_TRUE(edit->DataField().isEmpty()) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->isVisible()) << edit->objectName().toStdString();
    }
    EXPECT_EQ(CheckedTexts(*third), Required("Номер счета/ Account").toStdString());

    // A second frame on the same row while the first is still bound to it. The Ow_Inn that had no
    // edit there is shown here.
    auto fourth = FrameOver<TFrmCurrencyReq4>(*row, QStringLiteral("SABRRUMM"), QStringLiteral("USD"));
    EXPECT_EQ(CheckedTexts(*fourth), "") << "the later formats do not ask for it";
    EXPECT_TRUE(fourth->edOwnerINN->isVisible());
    EXPECT_EQ(fourth->edOwnerINN->text(), QStringLiteral("7707083893"));
}

TEST_F(CurrencyReqLaterTest, TheSecondFormatsBlockCountsTheInnThePurposeAndTheOperationCode)
{
    // Every field is blanked by name, because RowOf would otherwise put its dollar defaults back
    // and no block would be empty.
    TValues empty;
    for (const QString& field : kFields)
        empty[field] = QString();
    // The additional information and the currency do not count as content; the other four fields
    // do, each on its own.
    const struct
    {
        const char* field;
        bool empty;
    } cases[] = {{nullptr, true},       {"add_info", true},     {"pay_curr", true}, {"Ow_Inn", false},
                 {"Purp_Of_Pay", false}, {"VO_code", false},     {"Md_bn_a2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "nothing");
        TValues values = empty;
        // The text has the form of an operation code but goes into any field, since only whether
        // the field is filled matters here.
        if (c.field)
            values[c.field] = QStringLiteral("{1234567}");
        auto row = RowOf(values);
        auto frame = FrameOver<TFrmCurrencyReq4>(*row, QStringLiteral("SABRRUMM"), QStringLiteral("USD"));
        EXPECT_EQ(frame->IsBlockEmpty(), c.empty);
    }
}

TEST_F(CurrencyReqLaterTest, TheThirdFormatAsksForThePaymentCodeOfAPaymentAccountFollowingTheEdits)
{
    // Its first five characters, 40821, are the account type that SetUp stores.
    const QString account = QStringLiteral("40821810000000000001");
    // Exactly 25 characters; left(24) of it gives the shortest miss for the length rule.
    const QString code25 = QStringLiteral("0123456789012345678901234");
    const QString needed = QStringLiteral("Для счета <%1> поле «Код» обязательно для заполнения @-1").arg(account);
    const QString length = QStringLiteral("Поле «Код» должно содержать строго 25 символов @-1");
    struct Case
    {
        const char* what;
        const char* currency;
        TValues changes;
        QStringList reported;
    };
    const TValues roubles{{"pay_curr", "RUB"}, {"Ow_b_swift", "044525225"}, {"Ow_acc", account}};
    // std::map::insert keeps a key that is already there, so the changes win and the rouble values
    // fill in the rest. With Ow_acc given as 40702810000000000001, the account from roubles is
    // ignored.
    const auto with = [&roubles](TValues changes) {
        changes.insert(roubles.begin(), roubles.end());
        return changes;
    };
    // Each case after the third takes away one condition: the account type, the bank given by BIK,
    // the currency. In the dollar case the row still says RUB in pay_curr, so the currency set on
    // the frame is what decides.
    const Case cases[] = {
        {"a payment account without its code", "RUB", roubles, {needed}},
        {"with a code of 24", "RUB", with({{"payment_code", code25.left(24)}}), {length}},
        {"with a code of 25", "RUB", with({{"payment_code", code25}}), {}},
        {"another account type", "RUB", with({{"Ow_acc", "40702810000000000001"}}), {}},
        {"a bank by BIC", "RUB", with({{"Ow_b_swift", "SABRRUMM"}}), {}},
        {"in dollars", "USD", roubles, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = RowOf(c.changes);
        auto frame = FrameOver<TFrmCurrencyReq5>(*row, QStringLiteral("SABRRUMM"), QString::fromLatin1(c.currency));
        // A code of 24 characters is wrong but present, so the field is not marked as required and
        // only the length is reported.
        EXPECT_EQ(MarkedRequired(frame->edPaymentCode), c.reported.contains(needed)) << "as the frame is bound";
        EXPECT_EQ(CheckedTexts(*frame), c.reported.join(u'\n').toStdString());
        // The page declares the frame's checks again on many of its changes.
        frame->SetChecks(row.get());
        // Declaring the checks again must replace them; if they were added to the old ones, each
        // error would be listed twice.
        EXPECT_EQ(CheckedTexts(*frame), c.reported.join(u'\n').toStdString()) << "after the checks were declared again";
    }

    // Typing the account and the code: the requirement follows each at once.
    auto row = RowOf(with({{"Ow_acc", "40702810000000000001"}}));
    // Starts from an account of type 40702, for which no code is asked, so the mark below can come
    // only from the edit of the account.
    auto frame = FrameOver<TFrmCurrencyReq5>(*row, QStringLiteral("SABRRUMM"), QStringLiteral("RUB"));
    EXPECT_FALSE(MarkedRequired(frame->edPaymentCode));
    frame->edOwAcc->setText(account);
    EXPECT_TRUE(MarkedRequired(frame->edPaymentCode));
    EXPECT_EQ(row->FieldByName(QStringLiteral("Ow_acc")).AsString(), account) << "the typed account is kept";
    EXPECT_EQ(CheckedTexts(*frame), needed.toStdString());
    frame->edPaymentCode->setText(code25);
    EXPECT_FALSE(MarkedRequired(frame->edPaymentCode));
    EXPECT_EQ(CheckedTexts(*frame), "");
}

// Whether a key typed into the edit reaches its text.
bool Typed(QLineEdit& edit, QChar key)
{
    // Without this the text of the key before would remain and the comparison below would fail
    // even for an accepted key.
    edit.clear();
    // The key code is 0 because QLineEdit inserts the event's text; this works for Cyrillic
    // without a keyboard layout.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    // sendEvent returns after the event is handled and runs the edit's event filters, so a
    // swallowed key leaves the text empty by the next line.
    QCoreApplication::sendEvent(&edit, &press);
    return edit.text() == QString(key);
}

TEST_F(CurrencyReqLaterTest, TheEditsSwallowNonSwiftKeysAsTheCurrencyAndTheDestinationBankAsk)
{
    TFrmCurrencyReq4 frame;
    frame.show();
    struct Case
    {
        const char* currency;
        const char* sender;
        TkvbDBEdit* edit;
        bool cyrillicTaken;
    };
    // With dollars the names and the bank's code refuse Cyrillic, and the bank's code takes it
    // only when the sender is the depository by SWIFT code, as QZVARUMMXXX is; the depository by
    // BIK, 044525999, does not open it. Ow_acc stays filtered in roubles too, and edBankAccC takes
    // Cyrillic in both of its cases.
    const Case cases[] = {
        {"", "SABRRUMM", frame.edOwAccN1, true},      {"", "SABRRUMM", frame.edMdBnA2, true},
        {"", "SABRRUMM", frame.edOwBSwift, false},    {"", "SABRRUMM", frame.edOwAcc, false},
        {"", "SABRRUMM", frame.edOwSwift, false},     {"", "SABRRUMM", frame.edMdBSwift, false},
        {"", "SABRRUMM", frame.edBankAccC, true},     {"RUB", "SABRRUMM", frame.edOwAddr1, true},
        {"RUB", "SABRRUMM", frame.edOwBSwift, true},  {"RUB", "SABRRUMM", frame.edOwAcc, false},
        {"USD", "SABRRUMM", frame.edOwAccN1, false},  {"USD", "SABRRUMM", frame.edOwBnN2, false},
        {"USD", "SABRRUMM", frame.edOwBSwift, false}, {"USD", "QZVARUMMXXX", frame.edOwBSwift, true},
        {"USD", "044525999", frame.edOwBSwift, false}, {"USD", "SABRRUMM", frame.edBankAccC, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.currency + " " + c.sender);
        frame.SetCurrencyCode(QString::fromLatin1(c.currency));
        frame.SetSenderBic(QString::fromLatin1(c.sender));
        // A payment to the depository can lock edits, and a read-only edit takes no keys at all,
        // which would look like a filter at work.
        c.edit->SetReadOnly(false);
        EXPECT_EQ(Typed(*c.edit, u'Ж'), c.cyrillicTaken);
        // A letter allowed in SWIFT texts must still arrive, which shows that a refused Cyrillic
        // key was filtered and the edit itself was not dead.
        EXPECT_TRUE(Typed(*c.edit, u'Q'));
    }
}

} // namespace
