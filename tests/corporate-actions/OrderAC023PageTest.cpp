// The page of the LEI verification request on a copy of the chain's
// database: the defaults its initiator gives (Russia: the OGRN; elsewhere:
// the registration number), and the checks of the recipient, the
// registration number, the phones and the LEI with their texts.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "coreui/HintPause.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/kvbTimeEdit.h"
#include "pages/corporate-actions/lei/IdentVerifRules.h"
#include "pages/corporate-actions/lei/OrderAC023Page.h"
#include "pages/corporate-actions/lei/OrderAC023Pages.h"

#include "../pages/OrderPageTestSupport.h"

#include <QLineEdit>

#include <memory>

namespace {

constexpr int kIdentVerifRequest = 272;

// Each test works on one order document made in SetUp. Open writes the initiator into that order
// and returns a page ready for use, and Check runs the page's checks and returns the findings as
// comparable strings.
class OrderAC023PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it must
        // be asked about here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The participants' OGRN, as a database that keeps it holds it.
        Exec(QStringLiteral("alter table persons add column if not exists ogrn_code varchar(35)"));
        // The Russian participant has both numbers, so a page that took registr_c would show
        // RU-REG instead of the OGRN. The German one has a null ogrn_code, which leaves only
        // HRB-12345.
        Exec(QStringLiteral("insert into persons (person_code, short_name, country_c, ogrn_code, registr_c) values "
                            "('AC23RU000001', 'Заявитель РФ', 'RU', '1027700000001', 'RU-REG'), "
                            "('AC23DE000001', 'Заявитель ФРГ', 'DE', null, 'HRB-12345')"));
        docId = AddEditOrder(kIdentVerifRequest, QStringLiteral("AC023"));
    }

    std::unique_ptr<TfrmOrderAC023View1> Open(const QString& initiator)
    {
        // The order row is changed before the page is opened, since the defaults and the checks
        // compare with its initiator and recipient.
        Exec(QStringLiteral("update orders set contrag_c = '%1', deposit_c = 'KVB000000000', contr_d_id = 'AC-OUT-1' "
                            "where doc_id = %2")
                 .arg(initiator)
                 .arg(docId));
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmOrderAC023View1>(OrderAC023Description());
        // The page keeps a pointer to the fixture's store, so it must not outlive the test. A
        // second Open in the same test writes over the same parameters.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->SetDefaultValue();
        page->SetChecks();
        return page;
    }

    // Returns the findings in the checker's order, each as its text and page number, for example
    // "(W) text @1" for a warning on page 1 and "text @1" for an error. The checker is not owned
    // by the page, so each run starts with BeginChecking, and the rules are set after it.
    QStringList Check(TfrmOrderAC023View1& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        QStringList found;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            found << QStringLiteral("%1%2 @%3")
                         .arg(info.ErrorType() == etWarning ? QStringLiteral("(W) ") : QString(), info.Description)
                         .arg(info.PageIndex);
        return found;
    }

    static QString Field(TfrmOrderAC023View1& page, const char* column)
    {
        return page.tblOrder().FieldByName(QLatin1String(column)).AsString().trimmed();
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages because it refers to it: members are built in this order and
    // destroyed in reverse, so the scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
};

TEST_F(OrderAC023PageTest, TheInitiatorsCountryGivesTheDocumentTypeAndItsNumber)
{
    const struct
    {
        const char* initiator;
        const char* docType;
        const char* number;
        const char* shortName;
    } cases[] = {
        {"AC23RU000001", "OGRN", "1027700000001", "Заявитель РФ"},
        {"AC23DE000001", "ARNU", "HRB-12345", "Заявитель ФРГ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initiator);
        // Both rows use the same docId, so the request's record is removed and the page meets an
        // order without one, as it must for defaults to be given.
        Exec(QStringLiteral("delete from iso_ident_verification_request where doc_id = %1").arg(docId));
        auto page = Open(QLatin1String(c.initiator));
        EXPECT_EQ(Field(*page, "doc_type"), QLatin1String(c.docType));
        EXPECT_EQ(Field(*page, "registration_num"), QLatin1String(c.number));
        // This is the code Open writes to the order's deposit_c.
        EXPECT_EQ(Field(*page, "recipient"), QStringLiteral("KVB000000000"));
        EXPECT_FALSE(page->tblOrder().FieldByName(QStringLiteral("create_date")).IsNull());
        EXPECT_EQ(page->Control<QLineEdit>(QStringLiteral("edDeclOrganizationShortName"))->text(),
                  QString::fromUtf8(c.shortName));
        EXPECT_EQ(page->Control<QLineEdit>(QStringLiteral("edContrDId"))->text(), QStringLiteral("AC-OUT-1"));
    }
}

TEST_F(OrderAC023PageTest, TheChecksOfTheRecipientTheNumberThePhonesAndTheLei)
{
    const QString phone = QStringLiteral("Номер не соответствует формату +код страны, не более 3-х цифровых "
                                         "символов–остальная часть номера без пробелов, не более 30 символов из "
                                         "набора 0123456789()+\\- @1");
    // Here change is the SET clause applied to a valid record, and empty leaves it valid. A
    // recipient one character short gives the mismatch warning and an error, while KVB000000001
    // has the full length and gives only the warning. Spaces spoil the first phone and the absent
    // plus the second; the fax beside it is well formed, so one error is expected.
    const struct
    {
        const char* change;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"recipient = 'KVB00000000'",
         {QStringLiteral("(W) Получатель на рег. Форме не соответствует получателю на форме распоряжения @1"),
          QStringLiteral("Некорректно введен получатель распоряжения @1")}},
        {"recipient = 'KVB000000001'",
         {QStringLiteral("(W) Получатель на рег. Форме не соответствует получателю на форме распоряжения @1")}},
        {"registration_num = '1027700000002'",
         {QStringLiteral("(W) В поле  «ОГРН/ Номер Гос. регистрации» установлено значение не соответствующее "
                         "значению в анкете инициатора @1")}},
        {"contact_tel = '+7 495 1234567'", {phone}},
        {"contact_mobile_tel = '89161234567', contact_fax = '+7-495-1234567'", {phone}},
        {"lei_code = '529900T8BM49AURSDO56'", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each row starts again from a record that passes every check, so a finding can come only
        // from that row's change. The single arg call fills both places of %1.
        Exec(QStringLiteral("delete from iso_ident_verification_request where doc_id = %1;"
                            "insert into iso_ident_verification_request (doc_id, recipient, registration_num, "
                            "doc_type, lei_code, create_date, contact_tel) values (%1, 'KVB000000000', "
                            "'1027700000001', 'OGRN', '529900T8BM49AURSDO55', timestamp '2026-12-01 10:00:00', "
                            "'+7-495-1234567')")
                 .arg(docId));
        // An empty change would leave an UPDATE with nothing to set, which is a syntax error.
        if (*c.change)
            Exec(QStringLiteral("update iso_ident_verification_request set %1 where doc_id = %2")
                     .arg(QLatin1String(c.change))
                     .arg(docId));
        // This initiator's OGRN equals the number in the valid record. Open also gives the
        // defaults, and the expected warning for 1027700000002 shows that they leave a number
        // already entered alone.
        auto page = Open(QStringLiteral("AC23RU000001"));
        const QStringList found = Check(*page);
        // The changed LEI differs in its last digit, which belongs to the check digits. Its
        // finding carries page -1 and is tested by that ending alone, so the empty list in the
        // table is not compared.
        if (QLatin1String(c.change).startsWith(QLatin1String("lei_code"))) {
            // Fatal, because first() below needs a list that is not empty.
            ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(found.first().endsWith(QStringLiteral(" @-1"))) << found.first().toStdString();
        } else {
            EXPECT_EQ(found, c.expected) << found.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(OrderAC023PageTest, ThePhonesExplainTheirFormInAHintTheProgramKeepsWhileThePageIsOpen)
{
    // A value different from the page's 15000, so that both the change and the return can be seen.
    SetHintHidePause(2500);
    {
        auto page = Open(QStringLiteral("AC23RU000001"));
        for (TkvbDBEdit* phone : {page->edContactTel, page->edContactMobileTel, page->edContactFax}) {
            EXPECT_EQ(phone->toolTip(), PhoneNumberHint()) << phone->objectName().toStdString();
            // A negative duration is Qt's default and means the widget sets no time itself.
            EXPECT_LT(phone->toolTipDuration(), 0) << "the program's pause, not one of the edit's own";
        }
        EXPECT_EQ(HintHidePause(), 15000);
    }
    EXPECT_EQ(HintHidePause(), 2500) << "the earlier pause is given back with the page";
    // The pause is not part of the fixture, so the test's 2500 must not stay behind for later
    // tests.
    SetHintHidePause(-1);
}

TEST_F(OrderAC023PageTest, TheCreationTimeIsShownAndTypedToTheSecond)
{
    // The record exists before the page opens, so the time shown comes from it and not from a
    // default.
    Exec(QStringLiteral("insert into iso_ident_verification_request (doc_id, create_date) values "
                        "(%1, timestamp '2026-12-15 09:05:07')")
             .arg(docId));
    auto page = Open(QStringLiteral("AC23RU000001"));
    EXPECT_EQ(page->dteCreateTime->text(), QStringLiteral("09:05:07"));
    ASSERT_TRUE(page->BeginEditBody());
    page->dteCreateTime->setText(QStringLiteral("10:11:12"));
    // Moves the typed text into the field without waiting for the edit to lose focus.
    page->dteCreateTime->UpdateRecord();
    // Only the time part changes: 15 December stays while 09:05:07 becomes 10:11:12.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("create_date")).AsDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12)));
}

} // namespace
