// The decisions of the tax disclosure notice's view, the tax disclosure
// order's page and the meeting bulletin's view, without a window: the notice
// read into its fields (split texts, long accounts and sections), the
// registered disclosures of the newest status report that is not archived,
// the order of the notices the page reads, the balance the disclosures must
// add up to, the order made from the notice (every value stored as
// received), and the bulletin's two HTML texts.
#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "documents/iso/XmlDomDocument.h"
#include "pages/corporate-actions/tax/TaxDisclosureRules.h"
#include "xml/XMLDocHelper.h"

#include "core/Clock.h"

#include "ErrorOf.h"
#include "TaxDisclosureTestSupport.h"

#include <QRegularExpression>

namespace {

// LoadStoredXml fills the helper and ReadTaxNotice cuts the fields out of it, the same two steps
// for a real message and for an empty byte array. The helper dies on return, so the tests work on
// the returned notice alone.
TTaxNotice Notice(const QByteArray& xml)
{
    TXMLDocHelper doc;
    LoadStoredXml(doc, xml);
    return ReadTaxNotice(doc);
}

// One load serves both readers: the status text is taken from the same document just before the
// account is read. A caller that wants only the account leaves the pointer null and the status is
// not read.
TTaxDisclosureAccount Status(const QByteArray& xml, QString* status = nullptr)
{
    TXMLDocHelper doc;
    LoadStoredXml(doc, xml);
    if (status)
        *status = DisclosureReportStatus(doc);
    return ReadDisclosureReport(doc);
}

// Joins the three parts of each balance line with bars, so that one list comparison checks the
// values, their order and the number of lines. An empty section shows as two bars side by side, as
// in "MS0123456789||100".
QStringList Lines(const TTaxNotice& notice)
{
    QStringList lines;
    for (const TTaxBalanceLine& line : notice.balances)
        lines << line.account + QLatin1Char('|') + line.section + QLatin1Char('|') + line.balance;
    return lines;
}

} // namespace

TEST(TaxDisclosureRules, TheNoticeIsReadIntoTheFieldsOfItsView)
{
    // The message id goes into the header's BizMsgIdr, while the reference and the balance lines
    // go into the GS642 body, so this one notice exercises both parts of the message.
    const TTaxNotice notice = Notice(DepositoryMessage(
        QStringLiteral("GS642-0001"), NoticeDocument(QStringLiteral("REF-642"), {{"MS0123456789/01/00000000000000001", "100"}})));
    EXPECT_EQ(TaxNoticeCaption(notice.messageId), QStringLiteral("Налоговое раскрытие. Номер уведомления GS642-0001"));
    EXPECT_EQ(notice.actionType, QStringLiteral("INTR"));
    EXPECT_EQ(notice.actionDesc, QStringLiteral("Выплата 'купонного' дохода"));
    EXPECT_EQ(notice.internalReference, QStringLiteral("REF-642"));
    EXPECT_EQ(notice.externalReference, QStringLiteral("EXT-642"));
    // The fixture writes 2024-05-20T18:00:00+03:00; taking off the three hours of offset gives
    // 15:00:00 on the same day.
    EXPECT_EQ(notice.closingDate, QStringLiteral("20.05.2024 15:00:00")) << "the deadline in UTC";
    EXPECT_EQ(notice.fixationDate, QDate(2024, 5, 17));
    EXPECT_EQ(notice.format, QStringLiteral("W8BEN"));
    EXPECT_EQ(notice.formatDesc, QStringLiteral("Форма W-8BEN"));
    EXPECT_EQ(notice.profitKind, QStringLiteral("Купон"));
    // The date in the heading is the record date checked above as the fixation date, here written
    // day first.
    EXPECT_EQ(notice.balanceHeading, QStringLiteral("Актуальные остатки по ценной бумаге на 17.05.2024"));
    EXPECT_EQ(notice.currencyCode, QStringLiteral("USD"));
    EXPECT_EQ(notice.isin, QStringLiteral("US0378331005"));
    // LNK-1 has no payment date in the fixture, so the search has to pass over it and take
    // 2024-06-03 from LNK-2. Stopping at the first linked event would leave the field empty.
    EXPECT_EQ(notice.planingDate, QStringLiteral("03.06.2024")) << "the first linked event with a payment date";
    // ASSERT and not EXPECT, because the next lines index into the list and must not run when it
    // is shorter.
    ASSERT_EQ(notice.linkedActions.size(), 2);
    EXPECT_EQ(notice.linkedActions[0].reference, QStringLiteral("LNK-1"));
    EXPECT_EQ(notice.linkedActions[1].comment, QStringLiteral("Купон"));

    // With no XML at all the reader must still return a notice, with empty texts and an empty
    // list, and not fail.
    const TTaxNotice empty = Notice(QByteArray());
    EXPECT_EQ(empty.internalReference, QString());
    EXPECT_TRUE(empty.balances.isEmpty());
}

TEST(TaxDisclosureRules, TheSecurityAndTheBalancesAreCutFromTheirSplitTexts)
{
    // The first two members are the input, the security's description and the safekeeping account
    // as written in the message; the other three are the expected code, name and flattened balance
    // line.
    struct Case
    {
        const char* description;
        const char* safekeeping;
        const char* code;
        const char* name;
        const char* line;
    };
    // The description is split at "#": item 0 is the code and item 3 the name. The safekeeping
    // text is split at "/": part 0 is the account and part 2 the section, so the "01" in the
    // middle is dropped. In the second case 15 characters of account become 12 and 20 characters
    // of section become 17.
    const Case cases[] = {
        {"037833100#X2#X3#APPLE INC#Акция", "MS0123456789/01/00000000000000001", "037833100", "APPLE INC",
         "MS0123456789|00000000000000001|100"},
        // An account of more than 12 and a section of more than 17 characters are cut.
        {"C#1#2#Имя", "MS0123456789XYZ/01/00000000000000001ABC", "C", "Имя", "MS0123456789|00000000000000001|100"},
        // Fewer than four items: no name; an account without section: no section.
        {"ONLY#ONE#TWO", "MS0123456789", "ONLY", "", "MS0123456789||100"},
        {"", "MS0123456789//", "", "", "MS0123456789||100"},
    };
    for (const Case& c : cases) {
        // Names the description in any failure message, since all the cases run through the same
        // three checks.
        SCOPED_TRACE(c.description);
        const TTaxNotice notice = Notice(DepositoryMessage(
            QStringLiteral("N"), NoticeDocument(QStringLiteral("R"), {{QString::fromUtf8(c.safekeeping), "100"}},
                                                QString::fromUtf8(c.description))));
        EXPECT_EQ(notice.securityCode, QString::fromUtf8(c.code));
        EXPECT_EQ(notice.securityName, QString::fromUtf8(c.name));
        // Comparing with a list of one also proves that a safekeeping text without a section still
        // gives its balance line and is not skipped.
        EXPECT_EQ(Lines(notice), QStringList{QString::fromUtf8(c.line)});
    }
    // "a##c" is the three items "a", "" and "c". If the empty one were dropped, "c" would move to
    // index 1 and each later item of a description would be read from the wrong place.
    EXPECT_EQ(TaxDelimitedItem(QStringLiteral("a##c"), 1, QLatin1Char('#')), QString()) << "empty items are kept";
    EXPECT_EQ(TaxDelimitedItem(QStringLiteral("a##c"), 2, QLatin1Char('#')), QStringLiteral("c"));
    // The last argument limits the length of the item: the whole of "abcdef" is item 0 and 3
    // characters of it are returned. The 12 and 17 character cuts of accounts and sections are
    // limits of this kind.
    EXPECT_EQ(TaxDelimitedItem(QStringLiteral("abcdef"), 0, QLatin1Char('#'), 3), QStringLiteral("abc"));
}

TEST(TaxDisclosureRules, TheStatusReportGivesTheAccountWithItsDisclosuresAndNamesTheKindsOfPerson)
{
    QString status;
    const TTaxDisclosureAccount account = Status(
        DepositoryMessage(QStringLiteral("S"), StatusDocument(QStringLiteral("R"), QStringLiteral("MS0123456789/01/00000000000000001"),
                                                               {{"1", "310", "60"}, {"2", "214", "30"}, {"3", "999", "3"}})),
        &status);
    // The first and third parts of the safekeeping text are joined again with one "/", and the
    // "01" between them is left out.
    EXPECT_EQ(account.code, QStringLiteral("MS0123456789/00000000000000001"));
    // The 7 is the NotElgblBal unit that StatusDocument writes into each report. It is kept as
    // text, which TaxBalanceMatches later takes as it is.
    EXPECT_EQ(account.undisclosedCount, QStringLiteral("7"));
    // The text comes from AddtlInf, not from the code PACK that stands beside it in the same
    // element.
    EXPECT_EQ(status, QStringLiteral("Обработано депозитарием"));
    ASSERT_EQ(account.disclosures.size(), 3);
    // The columns have a fixed order: id, kind of person, country code and name, owner, then
    // article 10, point 2 and subparagraph a, then 60 units and the rate 10, and two empty
    // columns. The two tens come from different elements, so swapping columns shows up through
    // their neighbours. Kind 310 is already turned into its Russian name here.
    EXPECT_EQ(account.disclosures[0].Columns(),
              (QStringList{"1", "Юридическое лицо", "CY", "Кипр", "Владелец 1", "10", "2", "a", "60", "10", "", ""}));
    EXPECT_EQ(account.disclosures[1].individual, QStringLiteral("Физическое лицо"));
    EXPECT_EQ(account.disclosures[2].individual, QStringLiteral("999")) << "another code as received";

    EXPECT_EQ(Status(DepositoryMessage(QStringLiteral("S"), StatusDocument(QStringLiteral("R"), QStringLiteral("MS0123456789"), {})))
                  .code,
              QStringLiteral("MS0123456789"))
        << "an account without section has no \"/\"";
}

TEST(TaxDisclosureRules, TheDisclosuresAddUpToTheBalanceOrTheOrderIsRefused)
{
    struct Case
    {
        const char* undisclosed;
        QStringList units;
        const char* balance;
        bool matches;
    };
    // The undisclosed count and all the units are added and compared with the balance: 10 + 60 +
    // 30 = 100 matches 100 and not 101. An empty text counts as 0 on either side, so nothing
    // disclosed matches an empty balance but not a balance of 1. With commas, 0,5 + 99,5 is 100,
    // so fractions have to be added and not cut off.
    const Case cases[] = {
        {"10", {"60", "30"}, "100", true},
        {"10", {"60", "30"}, "101", false},
        {"", {"60", "40"}, "100", true},
        {"abc", {"100"}, "100", true},   // an unreadable count counts as 0
        {"10", {"60", "3 0"}, "100", true}, // a blank between digits is ignored
        {"0,5", {"99,5"}, "100", true},   // either decimal separator
        {"", {}, "", true},
        {"", {}, "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaxBalanceMatches(QLatin1String(c.undisclosed), c.units, QLatin1String(c.balance)), c.matches)
            << c.undisclosed << " + " << c.units.join(QLatin1Char('+')).toStdString() << " = " << c.balance;
    EXPECT_EQ(TaxBalanceMessage(), QStringLiteral("Количество ценных бумаг, указанных в раскрытии, не соответствует "
                                                  "количеству на счете/субсчете (разделе) депо."));
}

TEST(TaxDisclosureRules, AnEarlierNoticeKeepsTheBalanceItGaveAndTheLookupsBindTheirCodes)
{
    TTaxReportAccounts accounts;
    // Two notices go in one after the other. The second repeats the first account and section with
    // 999 in place of 100 and adds a new account, so the order of the AddNotice calls decides
    // which balance is kept.
    for (const QList<TNoticeLine>& lines :
         {QList<TNoticeLine>{{"MS0000000011/01/CA000000000000011", "100"}, {"MS0000000011/01/CA000000000000012", "20"}},
          QList<TNoticeLine>{{"MS0000000011/01/CA000000000000011", "999"}, {"MS0000000022/01/00000000000000022", "5"}}}) {
        TXMLDocHelper xml;
        LoadStoredXml(xml, DepositoryMessage(QStringLiteral("N"), NoticeDocument(QStringLiteral("R"), lines)));
        accounts.AddNotice(xml);
    }
    // Four lines were added, but the repeated account is merged: MS0000000011 with two sections
    // and MS0000000022 with one.
    ASSERT_EQ(accounts.Accounts().size(), 2);
    EXPECT_EQ(accounts.FirstSection(), QStringLiteral("CA000000000000011"));
    EXPECT_EQ(accounts.Balance(QStringLiteral("MS0000000011"), QStringLiteral("CA000000000000011")), QStringLiteral("100"));
    EXPECT_EQ(accounts.Balance(QStringLiteral("MS0000000022"), QStringLiteral("00000000000000022")), QStringLiteral("5"));
    // The section exists, but under the other account. A balance is found by account and section
    // together, and a pair that was not in a notice gives no value, which is different from a
    // balance of zero.
    EXPECT_FALSE(accounts.Balance(QStringLiteral("MS0000000022"), QStringLiteral("CA000000000000011")));

    QList<QVariant> values;
    // Once notices have given accounts, the lookup lists exactly those, one select for each, and
    // the person code D'1 appears neither in the SQL nor in the values. The codes travel as bound
    // values, so the SQL holds only placeholders.
    EXPECT_EQ(accounts.AccountLookup(QStringLiteral("D'1"), values),
              QStringLiteral("select cast(:p0 as varchar(12)) as account_code union all "
                             "select cast(:p1 as varchar(12)) as account_code"));
    EXPECT_EQ(values, (QList<QVariant>{QStringLiteral("MS0000000011"), QStringLiteral("MS0000000022")}));
    accounts.SectionLookup(QStringLiteral("MS0000000011"), values);
    // The list holds only the two sections: each lookup replaces what the call before left in it,
    // so one list can be used again without clearing.
    EXPECT_EQ(values, (QList<QVariant>{QStringLiteral("CA000000000000011"), QStringLiteral("CA000000000000012")}));
    // An account that no notice gave falls back to the sections table. Its code, apostrophe
    // included, is bound and does not enter the SQL text.
    EXPECT_EQ(accounts.SectionLookup(QStringLiteral("X'1"), values),
              QStringLiteral("select * from sections where account_code = :p0"));
    EXPECT_EQ(values, QList<QVariant>{QStringLiteral("X'1")});

    const TTaxReportAccounts none;
    // With no notices the accounts table is searched by person code. The same code is bound twice,
    // once for the test against '' and once for the comparison, so an empty person code lists all
    // accounts.
    EXPECT_EQ(none.AccountLookup(QStringLiteral("D'1"), values),
              QStringLiteral("select * from accounts where cast(:p0 as varchar) = '' or person_code = :p1"));
    EXPECT_EQ(values, (QList<QVariant>{QStringLiteral("D'1"), QStringLiteral("D'1")}));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the database run
// under a suite name of their own.
class TaxDisclosureRulesDb : public TaxDisclosureTest
{
};

TEST_F(TaxDisclosureRulesDb, OnlyTheNewestStatusReportThatIsNotArchivedCountsAndNoticesComeInTheRequestsOrder)
{
    // Before any report is added the lookup must give no value. The apostrophe in REF'1 is there
    // on purpose: it would break a statement into which the reference was pasted unquoted.
    EXPECT_FALSE(NewestDisclosureReport(QStringLiteral("REF'1")));
    const QByteArray xml = DepositoryMessage(QStringLiteral("S"), StatusDocument(QStringLiteral("REF'1"), QStringLiteral("MS1"), {}));
    const int older = AddReport(QStringLiteral("GS652"), QStringLiteral("REF'1"), QStringLiteral("S-1"), xml);
    const int newest = AddReport(QStringLiteral("GS652"), QStringLiteral("REF'1"), QStringLiteral("S-2"), xml);
    // This report is added after the newest one, so only its ARCHIVE state keeps it out of the
    // result; the next one is newer still and is kept out by its reference.
    AddReport(QStringLiteral("GS652"), QStringLiteral("REF'1"), QStringLiteral("S-3"), xml, QStringLiteral("ARCHIVE"));
    AddReport(QStringLiteral("GS652"), QStringLiteral("OTHER"), QStringLiteral("S-4"), xml);
    // AddReceived gives all documents the same doc_date, so the date cannot decide which one is
    // newest; the later id does.
    EXPECT_EQ(NewestDisclosureReport(QStringLiteral("REF'1")), newest);
    EXPECT_GT(newest, older);

    const QByteArray notice = DepositoryMessage(QStringLiteral("N"), NoticeDocument(QStringLiteral("REF'1"), {}));
    const int first = AddReport(QStringLiteral("GS642"), QStringLiteral("REF'1"), QStringLiteral("N-1"), notice);
    const int second = AddReport(QStringLiteral("GS642"), QStringLiteral("REF'1"), QStringLiteral("N-2"), notice);
    const int third = AddReport(QStringLiteral("GS642"), QStringLiteral("REF'1"), QStringLiteral("N-3"), notice);
    AddReport(QStringLiteral("GS642"), QStringLiteral("REF'1"), QStringLiteral("N-4"), notice, QStringLiteral("ARCHIVE"));
    // The one numbered like the request first, then the newest first.
    EXPECT_EQ(TaxNoticeReports(QStringLiteral("REF'1"), QStringLiteral("N-2")), (QList<int>{second, third, first}));
    // Without a request number no notice is moved to the front, and what is left is the plain
    // order from newest to oldest. The archived N-4 is missing from both lists.
    EXPECT_EQ(TaxNoticeReports(QStringLiteral("REF'1"), QString()), (QList<int>{third, second, first}));

    // The XML is read from the report's archive; a document without one gives none.
    EXPECT_EQ(StoredReportXml(third, QStringLiteral("REPORT")), notice);
    // AddReport links its archive under the relation REPORT only, so asking for the same document
    // under TAX_DISC finds no archive and gives an empty byte array.
    EXPECT_EQ(StoredReportXml(third, QStringLiteral("TAX_DISC")), QByteArray());
}

TEST_F(TaxDisclosureRulesDb, TheOrderIsMadeInOneTransactionWithTheNoticesTextsAsReceived)
{
    Exec(QStringLiteral("update control set varvalue = 'MC0001200000' where systemid = 'SYS' and varname = 'OWN_CODE'"));
    const ManualClock clock(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    // The installed pointer refers to a local object, so it has to be taken back before the test
    // ends. The clock stands still at 09:30, which makes the creation and expiry times below
    // exact.
    Clock::install(&clock);
    const TTaxNotice notice = Notice(DepositoryMessage(
        QStringLiteral("N"), NoticeDocument(QStringLiteral("REF'642"), {}, QStringLiteral("O'NEIL#X#X#Имя"))));
    // The notice's document number is passed separately from the notice: the message id is "N",
    // while GS642'7 is what must appear in notification_doc_num.
    const int doc = InsertTaxOrder(notice, QStringLiteral("GS642'7"));
    Clock::install(nullptr);
    // One text covers the three joined tables. The joins are inner, so a missing order or
    // descriptor row gives no text at all, and concat_ws leaves out nulls, so a column left null
    // shortens the text and fails the comparison. 09:29 on the next day is 23 hours and 59 minutes
    // after 09:30.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', d.doc_type, d.doc_status, o.deposit_c, (o.contr_d_id = d.doc_num)::text, "
                                    "to_char(o.createdate, 'YYYY-MM-DD HH24:MI'), to_char(o.expirat_dt, 'YYYY-MM-DD HH24:MI'), "
                                    "od.order_type_id) from documents d join orders o on o.doc_id = d.doc_id join "
                                    "order_descriptors od on od.order_desc_id = o.order_desc_id where d.doc_id = %1")
                         .arg(doc)),
              QStringLiteral("ORDER|EDIT|KVB000000000|true|2026-12-01 09:30|2026-12-02 09:29|65/2"));
    // Each value with an apostrophe, in the reference, action name, security code and notice
    // number, must come back with a single one: neither doubled by quoting nor lost.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', internal_reference, external_reference, action_type, action_name, "
                                    "to_char(fixation_date, 'YYYY-MM-DD'), format, isin, security_code, "
                                    "notification_doc_num) from tax_orders where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("REF'642|EXT-642|INTR|Выплата 'купонного' дохода|2024-05-17|W8BEN|US0378331005|O'NEIL|GS642'7"));
    // Exactly one creation entry must be logged, so a second write of the same event fails here as
    // well as a missing one.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CREATEDOC'").arg(doc)),
              QStringLiteral("1"));

    // Without an active format of the order type nothing is made.
    const QString before = Column(QStringLiteral("select count(*) from documents"));
    // The descriptor row stays in the table and is only made inactive, which must be refused just
    // like an unknown order type.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '65/2'"));
    EXPECT_EQ(ErrorOf([&] { InsertTaxOrder(notice, QStringLiteral("N")); }),
              QStringLiteral("Тип поручения \"65/2\" в базе данных не зарегистрирован либо не активен."));
    // The number of documents is the same as before the attempt, so the refusal leaves no
    // half-made order behind.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from documents")), before);
}

TEST(TaxDisclosureRules, TheCreatedOrderExpiresTwentyThreeHoursAndFiftyNineMinutesOn)
{
    // The last day of the year is chosen so that the day, month and year all have to roll over:
    // 10:00 plus 23:59 is 09:59 on 1 January 2027.
    EXPECT_EQ(TaxOrderExpiry(QDateTime(QDate(2026, 12, 31), QTime(10, 0))), QDateTime(QDate(2027, 1, 1), QTime(9, 59)));
}

namespace {

// A bulletin: two securities, the first with a denominator in the extension
// whose description starts with its 12-character code, and one question with
// a requirement of its label.
const char kBulletinXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MeetingNotification>"
    "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><MsgDefIdr>seev.001.001.06</MsgDefIdr></AppHdr>"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.001.001.06\"><MtgNtfctn><Mtg><MtgId>MTG-7</MtgId></Mtg>"
    "<Scty><Id><Id><ISIN>RU0009029540</ISIN></Id><Desc>1-02-01481-B Сбербанк ао</Desc></Id>"
    "<Pos><AcctId>MS0000000011</AcctId><HldgBal><Bal><Unit>150</Unit></Bal></HldgBal></Pos></Scty>"
    "<Scty><Id><Id><ISIN>RU0009029557</ISIN></Id><Desc>2-02-01481-B Сбербанк ап</Desc></Id>"
    "<Pos><AcctId>MS0000000022</AcctId><HldgBal><Bal><Unit>30</Unit></Bal></HldgBal></Pos></Scty>"
    "<Rsltn><IssrLabl>1</IssrLabl><Desc>Утверждение годового отчёта</Desc><Tp>ORDI</Tp><ForInfOnly>false</ForInfOnly>"
    "<Sts>ACTV</Sts></Rsltn>"
    "<Rsltn><IssrLabl>2</IssrLabl><Desc>Избрание совета</Desc></Rsltn>"
    "<Vote><VoteDdln><Dt>2024-06-09T18:00:00</Dt></VoteDdln></Vote>"
    "<Xtnsn><XtnsnEnvlp><XtnsnDt>"
    "<ShrDnomntr><FinInstrmId><Desc>1-02-01481-B#другое</Desc></FinInstrmId><Dnomntr>1000</Dnomntr></ShrDnomntr>"
    "<ShrDnomntr><FinInstrmId><Desc>9-99-99999-Z</Desc></FinInstrmId><Dnomntr>7</Dnomntr></ShrDnomntr>"
    "<VtAddRqrmnts><AddtlVtngRqrmnts>CUMV</AddtlVtngRqrmnts><CmltvVtngIndctr>true</CmltvVtngIndctr>"
    "<MltplcFctr>9</MltplcFctr><AllwdSctyId><Id><ISIN>RU0009029540</ISIN></Id><Desc>Акции обыкновенные</Desc>"
    "</AllwdSctyId><IssrLabl>2</IssrLabl></VtAddRqrmnts>"
    "</XtnsnDt></XtnsnEnvlp></Xtnsn></MtgNtfctn></Document></MeetingNotification>";

// Each tag becomes a blank and not nothing, so the texts of neighbouring cells do not run
// together; simplified() then reduces every run of white space to one blank. The expected texts
// can therefore ignore the markup and its line breaks.
QString Plain(const QString& html)
{
    QString text = html;
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    return text.simplified();
}

} // namespace

TEST(TaxDisclosureRules, TheBulletinsStylesheetsMakeItsSecuritiesAndQuestionsInReadableCyrillic)
{
    const std::unique_ptr<TXmlDomDocument> dom = TXmlDomDocument::FromText(QByteArray(kBulletinXml));
    // The libxml2 document is borrowed from dom, which has to stay alive until both stylesheets
    // have run.
    auto* doc = static_cast<xmlDocPtr>(dom->Handle());
    // The denominator is found by the first 12 characters of the description: "1-02-01481-B" also
    // starts the first extension entry, which gives 1000. The entry 9-99-99999-Z belongs to
    // neither security, so its 7 is not expected anywhere.
    const QString securities = TransformBulletin(doc, BulletinSecuritiesStylesheet());
    const QString text = Plain(securities);
    EXPECT_TRUE(text.contains(QStringLiteral("Код ценной бумаги: RU0009029540 Депозитарный код ценной бумаги: "
                                             "1-02-01481-B Знаменатель: 1000")))
        << text.toStdString();
    // The second security's code starts no extension entry: no denominator.
    EXPECT_TRUE(text.contains(QStringLiteral("Код ценной бумаги: RU0009029557 Депозитарный код ценной бумаги: "
                                             "2-02-01481-B Знаменатель: Счет депо")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MS0000000011 150"))) << text.toStdString();
    // U+FFFD is what a decoder puts in place of bytes it cannot read, so its absence shows that
    // the Cyrillic came through the transformation whole. The raw HTML is checked, not the
    // stripped text.
    EXPECT_FALSE(securities.contains(QChar(0xFFFD)));

    const QString questions = Plain(TransformBulletin(doc, BulletinQuestionsStylesheet()));
    // The requirement carries label 2 and is matched to the question with the same IssrLabl. The
    // part that starts with label 2 runs on into its description, which ties the two together in
    // the output.
    for (const char* part : {"Вопрос, отметка эмитента: 1", "Описание вопроса/кандидата: Утверждение годового отчёта",
                             "Тип решения: ORDI", "Для информации: false", "Статус: ACTV",
                             "Вопрос, отметка эмитента: 2 Описание вопроса/кандидата: Избрание совета",
                             "Особенности по вопросу: Дополнительные требования по вопросу: CUMV",
                             "Разрешенная ценная бумага: RU0009029540", "Описание ценной бумаги: Акции обыкновенные",
                             "Кумулятивное голосование: true", "Коэффициент умножения: 9"})
        EXPECT_TRUE(questions.contains(QString::fromUtf8(part))) << part << "\n" << questions.toStdString();
    // The requirement of question 2 is not shown under question 1.
    EXPECT_LT(questions.indexOf(QStringLiteral("Избрание совета")), questions.indexOf(QStringLiteral("CUMV")));

    // Without a document there is nothing to transform, and the result is an empty text and not an
    // error. The deadline below follows the same rule for an invalid date and time.
    EXPECT_EQ(TransformBulletin(nullptr, BulletinQuestionsStylesheet()), QString());
    EXPECT_EQ(BulletinDeadlineText(QDateTime()), QString());
    EXPECT_EQ(BulletinDeadlineText(QDateTime(QDate(2024, 6, 9), QTime(18, 0))), QStringLiteral("09.06.2024 18:00:00"));
}
