// The meeting bulletin and its notification report, as the viewer of form CA014
// reports loads and reads them.
#include "IsoTestSupport.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"
#include "documents/iso/ISONotificationsReports.h"
#include "documents/iso/XMLSerializer.h"

#include <QTimeZone>

namespace {

// The bulletin of a report archive ("repxml.xml"), its body in its own namespace.
const char kBulletin[] =
    "<MeetingNotification><AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><MsgDefIdr>seev.001.001.06"
    "</MsgDefIdr></AppHdr><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.001.001.06\"><MtgNtfctn>"
    "<NtfctnSts><Sts>COMP</Sts></NtfctnSts><Mtg><MtgId>MTG-0001</MtgId></Mtg>"
    "<Issr><Id><NmAndAdr><Nm>ПАО «Эмитент»</Nm></NmAndAdr><PrtryId><Issr>NSD</Issr></PrtryId></Id></Issr>"
    "<Scty><Id><Id><ISIN>RU0009029540</ISIN></Id></Id><Pos><AcctId>A-1</AcctId><HldgBal><Bal><Unit>10</Unit></Bal>"
    "</HldgBal></Pos><Pos><AcctId>A-2</AcctId></Pos><Pos><AcctId>A-3</AcctId><HldgBal><Bal><Unit>30</Unit></Bal>"
    "</HldgBal></Pos></Scty>"
    "<Rsltn><IssrLabl>1</IssrLabl><Desc>Утверждение отчёта</Desc><Tp>ORDI</Tp><ForInfOnly>false</ForInfOnly>"
    "<Sts>ACTV</Sts></Rsltn>"
    "<Scty><Id><Id><ISIN>RU0009029557</ISIN></Id></Id><Pos><AcctId>B-1</AcctId></Pos></Scty>"
    "<Rsltn><IssrLabl>2</IssrLabl><Desc>Дивиденды</Desc><SubmittdBySctyHldr>true</SubmittdBySctyHldr></Rsltn>"
    "<Vote><VoteDdln><Dt>2024-06-09T18:00:00+03:00</Dt></VoteDdln><VoteMktDdln><Dt>2024-06-08T12:00:00Z</Dt>"
    "</VoteMktDdln><RvcbltyDdln><Dt>2024-06-07</Dt></RvcbltyDdln></Vote>"
    "<Xtnsn><XtnsnEnvlp><XtnsnDt><VtAddRqrmnts><AddtlVtngRqrmnts>CUMV</AddtlVtngRqrmnts><CmltvVtngIndctr>true"
    "</CmltvVtngIndctr><MltplcFctr>7</MltplcFctr><AllwdSctyId><Id><ISIN>RU0009029540</ISIN></Id><Desc>АО</Desc>"
    "</AllwdSctyId><IssrLabl>3</IssrLabl><IssrLabl>4</IssrLabl></VtAddRqrmnts><VtAddRqrmnts><AddtlVtngRqrmnts>NONE"
    "</AddtlVtngRqrmnts></VtAddRqrmnts></XtnsnDt></XtnsnEnvlp></Xtnsn></MtgNtfctn></Document></MeetingNotification>";

// Parses the text into a DOM and deserializes that into the caller's message, so a message can be
// filled several times in a row. The text is a C string and is taken up to its terminating zero.
// The DOM lives only for this call.
void ReadBulletin(TBulletinReportMessage& message, const char* xml = kBulletin)
{
    const std::unique_ptr<TXmlDomDocument> document = TXmlDomDocument::FromText(QByteArray(xml));
    TXMLSerializer(*document).Deserialize(message);
}

// Folds the accounts of one security into "account=balance" strings in list order, so a single
// comparison checks their number, their order and which balance belongs to which account. An
// account without a balance ends at the sign, as in "A-2=".
QStringList Accounts(const TBulletinSecurity& security)
{
    QStringList accounts;
    for (int i = 0; i < security.Accounts.Count(); ++i)
        accounts << security.Accounts[i]->AccointID + QLatin1Char('=') + security.Accounts[i]->Balance;
    return accounts;
}

} // namespace

// In kBulletin the Scty and Rsltn elements alternate (security, resolution, security, resolution).
// Both lists must therefore be gathered from among mixed siblings, and a reader that stops at the
// first element of another name would find one of each instead of two.
TEST(BulletinTest, SecuritiesResolutionsAndRequirementsAreReadWithTheirOwnElementsInDocumentOrder)
{
    auto message = MakeObject<TBulletinReportMessage>();
    ReadBulletin(*message);
    const TBulletinBody& body = *message->Body;
    EXPECT_EQ(body.MeetingID, QStringLiteral("MTG-0001"));
    EXPECT_EQ(body.Status, QStringLiteral("COMP"));
    EXPECT_EQ(body.IssuerName, QStringLiteral("ПАО «Эмитент»"));
    EXPECT_EQ(body.IssuerCode, QStringLiteral("NSD"));

    ASSERT_EQ(body.Securities.Count(), 2);
    EXPECT_EQ(body.Securities[0]->Isin, QStringLiteral("RU0009029540"));
    // A-2 has no HldgBal. Its balance must stay empty and the 30 must stay with A-3; a reader that
    // looks for the next Unit anywhere further on would give A-2 the value 30.
    EXPECT_EQ(Accounts(*body.Securities[0]), (QStringList{"A-1=10", "A-2=", "A-3=30"}));
    EXPECT_EQ(body.Securities[1]->Isin, QStringLiteral("RU0009029557"));
    // The one position of the second security must not be added to the first, nor the first three
    // to this one.
    EXPECT_EQ(Accounts(*body.Securities[1]), QStringList{"B-1="});

    ASSERT_EQ(body.Questions.Count(), 2);
    EXPECT_EQ(body.Questions[0]->IssuerLabel, QStringLiteral("1"));
    EXPECT_EQ(body.Questions[0]->SolutionType, QStringLiteral("ORDI"));
    EXPECT_EQ(body.Questions[0]->InformationOnly, QStringLiteral("false"));
    EXPECT_EQ(body.Questions[0]->State, QStringLiteral("ACTV"));
    EXPECT_EQ(body.Questions[1]->Description, QStringLiteral("Дивиденды"));
    // Qt treats a null string and an empty one as equal, so this holds for either. What it rules
    // out is the "false" of the first resolution carried over to the second.
    EXPECT_EQ(body.Questions[1]->InformationOnly, QString()) << "no ForInfOnly, nothing read";
    EXPECT_EQ(body.Questions[1]->SubmittedBySecurityHandler, QStringLiteral("true"));

    // The first VtAddRqrmnts fills all fields, the second only its code. Both stand under the same
    // XtnsnDt, so they are two entries of one list.
    ASSERT_EQ(body.Requirements.Count(), 2);
    const TBulletinRequirement& cumulative = *body.Requirements[0];
    EXPECT_EQ(cumulative.Requirement, QStringLiteral("CUMV"));
    EXPECT_EQ(cumulative.CumulativeVote, QStringLiteral("true"));
    EXPECT_EQ(cumulative.CumulativeFactor, QStringLiteral("7"));
    // This ISIN and the description come from AllwdSctyId inside the requirement. The value equals
    // the ISIN of the first security but is read from its own place.
    EXPECT_EQ(cumulative.Isin, QStringLiteral("RU0009029540"));
    EXPECT_EQ(cumulative.Description, QStringLiteral("АО"));
    // IssrLabl also occurs in the resolutions, with 1 and 2. The requirement must collect just its
    // own two, 3 and 4.
    ASSERT_EQ(cumulative.Labels.Count(), 2);
    EXPECT_EQ(cumulative.Labels[0]->Value, QStringLiteral("3"));
    EXPECT_EQ(cumulative.Labels[1]->Value, QStringLiteral("4"));
    EXPECT_EQ(body.Requirements[1]->Labels.Count(), 0) << "a requirement without labels";
}

// One message object is filled three times. If the lists were appended to, the second reading
// would give 4 securities, 4 resolutions and 4 requirements instead of 2 of each.
TEST(BulletinTest, ReadingAgainClearsTheListsFirst)
{
    auto message = MakeObject<TBulletinReportMessage>();
    ReadBulletin(*message);
    ReadBulletin(*message);
    EXPECT_EQ(message->Body->Securities.Count(), 2);
    EXPECT_EQ(message->Body->Questions.Count(), 2);
    EXPECT_EQ(message->Body->Requirements.Count(), 2);
    // The third text is smaller than what the message already holds. It has no Rsltn at all and an
    // empty XtnsnDt, so a list must be cleared even when its elements are absent. This text also
    // declares no namespaces, and the reader finds its elements all the same.
    ReadBulletin(*message, "<MeetingNotification><Document><MtgNtfctn><Scty><Pos/></Scty><Xtnsn><XtnsnEnvlp><XtnsnDt/>"
                           "</XtnsnEnvlp></Xtnsn></MtgNtfctn></Document></MeetingNotification>");
    ASSERT_EQ(message->Body->Securities.Count(), 1);
    // The empty Pos element still counts as one account, with nothing in it.
    EXPECT_EQ(message->Body->Securities[0]->Accounts.Count(), 1);
    EXPECT_EQ(message->Body->Questions.Count(), 0);
    EXPECT_EQ(message->Body->Requirements.Count(), 0);
}

// A bulletin of a large issuer: one security with 16 000 positions (about a
// megabyte). Reading it takes a fraction of a second; a reader that searches
// the security's children again for every position takes many seconds.
TEST(BulletinTest, ALongListOfPositionsIsReadWholeAndInOrder)
{
    constexpr int kPositions = 16000;
    QByteArray xml = "<MeetingNotification><Document><MtgNtfctn><Scty><Id><Id><ISIN>RU0009029540</ISIN></Id></Id>";
    for (int k = 0; k < kPositions; ++k) {
        // Balances are ten times the index, which makes a shifted value visible: A-1 has 10, A-2
        // has 20, A-3 has none, A-4 has 40.
        xml += "<Pos><AcctId>A-" + QByteArray::number(k) + "</AcctId>";
        // Every third position without a balance: no value runs into the next.
        if (k % 3 != 0)
            xml += "<HldgBal><Bal><Unit>" + QByteArray::number(k * 10) + "</Unit></Bal></HldgBal>";
        xml += "</Pos>";
    }
    xml += "</Scty><Rsltn><IssrLabl>1</IssrLabl></Rsltn></MtgNtfctn></Document></MeetingNotification>";

    auto message = MakeObject<TBulletinReportMessage>();
    ReadBulletin(*message, xml.constData());
    const TBulletinBody& body = *message->Body;
    ASSERT_EQ(body.Securities.Count(), 1);
    const TBulletinSecurity& security = *body.Securities[0];
    EXPECT_EQ(security.Isin, QStringLiteral("RU0009029540"));
    // The count must be asserted before the loop below, which indexes up to kPositions - 1.
    ASSERT_EQ(security.Accounts.Count(), kPositions);
    // The samples cover both ends and the middle, with and without a balance: 7999 leaves 1 when
    // divided by 3 and expects 79990, 15998 leaves 2 and expects 159980, while 0 and 15999 are
    // multiples of 3 and expect an empty balance.
    for (int k : {0, 1, 2, 7999, kPositions - 2, kPositions - 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(security.Accounts[k]->AccointID, QStringLiteral("A-%1").arg(k));
        EXPECT_EQ(security.Accounts[k]->Balance, k % 3 != 0 ? QString::number(k * 10) : QString());
    }
    ASSERT_EQ(body.Questions.Count(), 1) << "the list after the long one is read too";
    EXPECT_EQ(body.Questions[0]->IssuerLabel, QStringLiteral("1"));
}

// An offset after the time gives the local time of that instant; "Z" is no
// offset here, so such a time and a bare date read as written.
TEST(BulletinTest, DeadlinesAreConvertedOnlyWhenTheirTimeCarriesAnOffset)
{
    // The local zone is fixed at UTC+5, so the expected values do not depend on the machine. It
    // differs from the +03:00 in the texts, otherwise a converted time and an unconverted one
    // would look the same.
    const ScopedTimeZone yekaterinburg(QTimeZone(5 * 3600));
    struct Case
    {
        const char* text;
        QDateTime local;
    };
    // With local time at UTC+5, 18:00+03:00 is 15:00 UTC and so 20:00 local, and 18:00-02:00 is
    // 20:00 UTC and so 01:00 of the next day. In "2024-06-07+03:00" the offset follows a date
    // without a time and changes nothing. An empty text gives an invalid QDateTime and does not
    // raise.
    const Case cases[] = {
        {"2024-06-09T18:00:00+03:00", QDateTime(QDate(2024, 6, 9), QTime(20, 0))},
        {"2024-06-09T18:00:00-02:00", QDateTime(QDate(2024, 6, 10), QTime(1, 0))},
        {"2024-06-08T12:00:00Z", QDateTime(QDate(2024, 6, 8), QTime(12, 0))},
        {"2024-06-08T12:00:00", QDateTime(QDate(2024, 6, 8), QTime(12, 0))},
        {"2024-06-07", QDateTime(QDate(2024, 6, 7), QTime(0, 0))},
        {"2024-06-07+03:00", QDateTime(QDate(2024, 6, 7), QTime(0, 0))},
        {"", QDateTime()},
    };
    // The three deadlines follow one rule, so each text goes through all three getters. A fresh
    // body is used for each case, and the text is printed with a failure to tell the cases apart.
    for (const Case& c : cases) {
        TBulletinBody body;
        body.VotingDeadline = QLatin1String(c.text);
        body.ReceiveDeadline = QLatin1String(c.text);
        body.ChangeDeadline = QLatin1String(c.text);
        EXPECT_EQ(body.GetVotingDateTime(), c.local) << c.text;
        EXPECT_EQ(body.GetReceiveDateTime(), c.local) << c.text;
        EXPECT_EQ(body.GetChangeDateTime(), c.local) << c.text;
    }
    TBulletinBody body;
    body.VotingDeadline = QStringLiteral("9 июня");
    // Text that is present but is no date raises, unlike the empty text above, which means no
    // deadline.
    EXPECT_THROW(body.GetVotingDateTime(), EConvertError);

    // The setter writes the local time together with the local offset, +05:00 here. The getter
    // then converts from that offset to the same zone, so the value comes back unchanged.
    body.SetVotingDateTime(QDateTime(QDate(2024, 6, 9), QTime(18, 0)));
    EXPECT_EQ(body.VotingDeadline, QStringLiteral("2024-06-09T18:00:00+05:00"));
    EXPECT_EQ(body.GetVotingDateTime(), QDateTime(QDate(2024, 6, 9), QTime(18, 0)));
}

// Fixes local time at UTC+3 for the database test below. The member is constructed after the base
// fixture and destroyed before it, so the zone holds during the test body and is given up first.
class BulletinDatabaseTest : public IsoDocumentsTest
{
protected:
    ScopedTimeZone moscow{QTimeZone(3 * 3600)};
};

// The viewer's way: the bulletin with its document row and its link, the
// notification report the link names, and the bulletin's XML read into its message.
TEST_F(BulletinDatabaseTest, TheBulletinIsLoadedWithItsLinkAndReportAndItsRowKeepsTheDeadlines)
{
    // Two separate documents: the notification report, whose number is R-1, and the bulletin, B-1.
    // Their keys tie together all the rows inserted below.
    const int reportDoc = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("WORK"), QStringLiteral("R-1"));
    const int bulletinDoc = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("WORK"), QStringLiteral("B-1"));
    // The link runs from the report (doc1_id) to the bulletin (doc2_id). The relation type is
    // taken from dd_rel_types, and an aggregate without grouping returns exactly one row, so one
    // link is inserted.
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) select %1, %2, min(relation_type) from "
                        "dd_rel_types")
             .arg(reportDoc)
             .arg(bulletinDoc));
    Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, order_t_id) values (%1, 501, 'CA014', 'CA012')")
             .arg(reportDoc));
    Exec(QStringLiteral("insert into meeting_notifications (doc_id, iso_notify_type, notify_id, reference, action_date, "
                        "action_type, action_class, issuer_code, isin) values (%1, 'seev.001.001.06', 'N-1', 'MTG-0001', "
                        "'2024-06-20 11:00', 'GMET', 'AMET', 'ISS-1', 'RU0009029540')")
             .arg(reportDoc));
    // Only the key is stored at first. The other columns are filled by the Save at the end, from
    // the XML.
    Exec(QStringLiteral("insert into iso_meeting_bulletin_info (doc_id) values (%1)").arg(bulletinDoc));

    TRepository repository(db());
    std::unique_ptr<TISOBulletinDocument> bulletin =
        repository.First<TISOBulletinDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), bulletinDoc));
    ASSERT_NE(bulletin, nullptr);
    ASSERT_NE(bulletin->Document, nullptr);
    EXPECT_EQ(bulletin->Document->Number, QStringLiteral("B-1"));
    ASSERT_NE(bulletin->RelationDocument, nullptr);
    EXPECT_EQ(bulletin->RelationDocument->ID, reportDoc);

    // The key for the second lookup comes from the link loaded with the bulletin, not from the
    // local reportDoc. A wrong link would therefore show here as well.
    const auto report = repository.First<TMeetingNotificationReport>(
        TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), bulletin->RelationDocument->ID));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->ISOMessage->Header->MsgDefIdr, QStringLiteral("seev.001.001.06"));
    // Refers into the object that report owns, so it is valid only as long as report lives.
    const TMeetingNotificationBody& notification = *report->ISOMessage->Body;
    EXPECT_EQ(notification.NotifyID, QStringLiteral("N-1"));
    EXPECT_EQ(notification.NotifyType, QStringLiteral("GMET"));
    EXPECT_EQ(notification.GetDateTime(), QVariant(QDateTime(QDate(2024, 6, 20), QTime(11, 0))));
    ASSERT_NE(report->Document, nullptr);
    // This is the report_id 501 of the reports row, not the doc_id under which the row was looked
    // up.
    EXPECT_EQ(report->Document->GetID(), 501);
    EXPECT_EQ(report->Document->Details->OutForm, QStringLiteral("CA014"));

    // The XML is read into an object already loaded from its row, so Save has the key of that row
    // and writes the message's values to it.
    ReadBulletin(*bulletin->ISOMessage);
    EXPECT_EQ(bulletin->ISOMessage->Body->Securities.Count(), 2);
    repository.Save(*bulletin);
    // Local time is UTC+3, so the voting deadline of 18:00+03:00 stays 18:00. The receive deadline
    // of 12:00Z is stored as written, and the bare date becomes midnight. The whole row is
    // compared, so a column added to the table has to be added here too.
    const QMap<QString, QString> expected = {
        {"doc_id", QString::number(bulletinDoc)}, {"meeting_ident", "MTG-0001"}, {"notify_status", "COMP"},
        {"issuer_name", "ПАО «Эмитент»"}, {"issuer_code_type", "NSD"}, {"voting_deadline", "2024-06-09T18:00:00"},
        {"receive_deadline", "2024-06-08T12:00:00"}, {"change_deadline", "2024-06-07T00:00:00"},
    };
    EXPECT_EQ(TableRow(db(), QStringLiteral("iso_meeting_bulletin_info"), QStringLiteral("doc_id"), bulletinDoc), expected);
}
