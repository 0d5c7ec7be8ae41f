// The creator of new transit documents and the working-day calendar.
#include "documents/transit/TranzitCreation.h"
#include "documents/transit/WorkingDayCalendar.h"

#include "core/Clock.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// Runs each creation test with the clock held at the time of m_clock, so that values taken from
// the current date can be compared as fixed text.
class TranzitCreation : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // Leaves m_scoped null when the base set-up was skipped or failed; the reset in TearDown
        // accepts that.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scoped = std::make_unique<ScopedClock>(m_clock);
    }

    void TearDown() override
    {
        m_scoped.reset();
        DocumentsTest::TearDown();
    }

    // Gives a request with the fields the tests have in common; a test then sets the further ones
    // it is about. The date is in the day.month.year form the creator reads, and the same day
    // written as 2024-03-15 is refused in a later test.
    static TNewTranzitDoc Doc(const QString& type, const QString& recipient)
    {
        TNewTranzitDoc doc;
        doc.RecipientCode = recipient;
        doc.OriginatorCode = QStringLiteral("MC0001200000");
        doc.OrderType = type;
        doc.DateText = QStringLiteral("15.03.2024");
        doc.Number = QStringLiteral("T-7");
        return doc;
    }

    // The columns of the document's rows, "|"-separated.
    QString DocumentRow(int docId)
    {
        // concat_ws leaves out nulls together with their separator, so a null column shows up as a
        // shorter text and not as an empty place between two bars.
        return Scalar(QStringLiteral("select concat_ws('|', doc_type, doc_status, keep_status, doc_read, user_created, "
                                     "doc_num, to_char(doc_date, 'YYYY-MM-DD HH24:MI')) from documents where doc_id = %1")
                          .arg(docId))
            .toString();
    }

    QString VersionRow(int tranzitDocId)
    {
        // The columns that may be null are written out as 'null', as concat_ws would otherwise
        // drop them and shift the rest. Of conversation_id only the length is taken, because the
        // test does not know its value.
        return Scalar(QStringLiteral("select concat_ws('|', doc_id, is_current, originator_code, recipient_code, "
                                     "order_desc_id, store_in_kvb, delivery_timed_out, "
                                     "to_char(max_delivery_time, 'YYYY-MM-DD HH24:MI'), currency_control, "
                                     "coalesce(doc_version_id::text, 'null'), coalesce(doc_code, 'null'), "
                                     "length(conversation_id), coalesce(subject, 'null')) from tranzit_docs where tranzit_doc_id = %1")
                          .arg(tranzitDocId))
            .toString();
    }

    // A time late in the evening, on another day than the 15.03.2024 of the documents. The
    // expected delivery time of 2024-03-20 00:00 thus shows that the day comes from the clock and
    // that its hours are dropped.
    ManualClock m_clock{QDateTime(QDate(2024, 3, 20), QTime(23, 40))};

private:
    // Declared after m_clock, so it would also be destroyed before the clock it refers to.
    std::unique_ptr<ScopedClock> m_scoped;
};

TEST_F(TranzitCreation, TheDocumentAndItsCurrentVersionCarryTheGivenValues)
{
    const int descriptor = ActiveDescriptor(QStringLiteral("5RESTR10"));
    // The version is read from the database, so the test depends on no fixed number, only on the
    // order type having at least one schema version.
    const QString version = Scalar(QStringLiteral("select max(xs.version) from doc_versions dv join xml_schemas xs "
                                                  "on xs.xml_schema_id = dv.xml_schema_id where dv.order_desc_id = %1")
                                       .arg(descriptor))
                                .toString();
    // max over no rows gives null, which arrives here as an empty text; going on would only
    // produce misleading failures further down.
    ASSERT_FALSE(version.isEmpty());
    const int versionId = Scalar(QStringLiteral("select dv.doc_version_id from doc_versions dv join xml_schemas xs "
                                                "on xs.xml_schema_id = dv.xml_schema_id where dv.order_desc_id = %1 "
                                                "and xs.version = '%2'")
                                     .arg(descriptor)
                                     .arg(version))
                              .toInt();

    TNewTranzitDoc versioned = Doc(QStringLiteral("5RESTR10"), QStringLiteral("REG000000001"));
    versioned.WithFormatVersion = true;
    versioned.FormatVersion = version;
    // The apostrophe must come back unchanged in the version row, which a value pasted into a
    // quoted SQL literal would not manage.
    versioned.DocCode = QStringLiteral("Код д'окумента");
    const TCreatedTranzitDoc first = CreateTranzitDoc(versioned);
    // The text 15.03.2024 is stored as midnight of that day.
    EXPECT_EQ(DocumentRow(first.DocId), QStringLiteral("TRANZIT|EDIT|WORK|N|Y|T-7|2024-03-15 00:00"));
    // Currency control was not asked for and gives N, and the subject that was never set is stored
    // as null.
    EXPECT_EQ(VersionRow(first.TranzitDocId),
              QStringLiteral("%1|Y|MC0001200000|REG000000001|%2|Y|Y|2024-03-20 00:00|N|%3|Код д'окумента|36|null")
                  .arg(first.DocId)
                  .arg(descriptor)
                  .arg(versionId));

    // Without a format version the version names none, whatever text is given.
    TNewTranzitDoc plain = Doc(QStringLiteral("KVB0STND"), QStringLiteral("KVB000MOS000"));
    plain.CurrencyControl = true;
    plain.FormatVersion = QStringLiteral("no such version");
    plain.Subject = QStringLiteral("CA_Instr__");
    const TCreatedTranzitDoc second = CreateTranzitDoc(plain);
    EXPECT_EQ(VersionRow(second.TranzitDocId),
              QStringLiteral("%1|Y|MC0001200000|KVB000MOS000|%2|Y|Y|2024-03-20 00:00|Y|null|null|36|CA_Instr__")
                  .arg(second.DocId)
                  .arg(ActiveDescriptor(QStringLiteral("KVB0STND"))));
    // One version row for each of the two documents: creation adds no second version beside the
    // current one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_docs where doc_id in (%1, %2)")
                         .arg(first.DocId)
                         .arg(second.DocId))
                  .toInt(),
              2);
}

// An envelope asked for is taken as it is; otherwise the order type's entry
// decides, then a registrar working through the transfer agent (closed),
// then the recipient's own setting.
TEST_F(TranzitCreation, TheEnvelopeIsTheOneAskedForOrTheOneTheTypeOrRecipientGives)
{
    // The results are not needed. The calls are here because the creator refuses an order type
    // without an active descriptor, as it does with ZT_NONE in the next test.
    ActiveDescriptor(QStringLiteral("ZT_OPN"));
    ActiveDescriptor(QStringLiteral("ZT_FREE"));
    // ZTREG has an open envelope as its own setting, so a closed result for it can come only from
    // the registrar rule. ZTNOBODY, used below, has no row at all.
    Exec(QStringLiteral("insert into tedics (ident_code, envelope, in_use) values ('ZT_OPN', 'OPN', 'Y');"
                        "insert into persons (person_code, is_registrator, via_ta, ta_agreement, agr_of_sign) values "
                        "('ZTREG', 'Y', 'Y', 'Y', 'Y');"
                        "insert into tranzit_contragents (person_code, encrypted_type) values ('ZTREG', 'OPN'), "
                        "('ZTCLOSED', 'CLS'), ('ZTOPEN', 'OPN')"));
    // Worked through for ZTREG: with ZT_OPN the type's entry opens the envelope, N, before the
    // registrar rule is reached, yet the agent flag is still Y. With ZT_FREE no entry applies and
    // the rule closes it, Y|Y, even when the recipient's setting is not asked for. For ZTCLOSED
    // that same switch turns Y into N, as nothing else closes the envelope.
    const struct
    {
        int envelope;
        const char* type;
        const char* recipient;
        // Y before the bar means a closed envelope, N an open one; after the bar stands whether
        // the transfer agent contract applies.
        const char* encryptedAndAgent;
        // False for a voting document, which does not ask the recipient's setting.
        bool recipientEnvelope = true;
    } cases[] = {
        {etClosed, "ZT_FREE", "ZTOPEN", "Y|N"},       {etOpen, "ZT_FREE", "ZTCLOSED", "N|N"},
        {etInDocument, "ZT_OPN", "ZTREG", "N|Y"},     {etInDocument, "ZT_FREE", "ZTREG", "Y|Y"},
        {etInDocument, "ZT_FREE", "ZTCLOSED", "Y|N"}, {etInDocument, "ZT_FREE", "ZTOPEN", "N|N"},
        {etInDocument, "ZT_FREE", "ZTNOBODY", "N|N"},
        {etInDocument, "ZT_FREE", "ZTCLOSED", "N|N", false}, {etInDocument, "ZT_FREE", "ZTREG", "Y|Y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.envelope).arg(QLatin1String(c.type), QLatin1String(c.recipient)).toStdString());
        TNewTranzitDoc doc = Doc(QLatin1String(c.type), QLatin1String(c.recipient));
        doc.Envelope = c.envelope;
        doc.RecipientEnvelope = c.recipientEnvelope;
        const TCreatedTranzitDoc created = CreateTranzitDoc(doc);
        // Here || gives null as soon as either column is null, so a value that was not filled in
        // cannot match any expected text.
        EXPECT_EQ(Scalar(QStringLiteral("select encrypted || '|' || transfer_agent_contract from tranzit_docs "
                                        "where tranzit_doc_id = %1")
                             .arg(created.TranzitDocId))
                      .toString(),
                  QLatin1String(c.encryptedAndAgent));
    }
}

// Bad input raises before anything is written; a failure after the
// documents row takes that row back.
TEST_F(TranzitCreation, AFailedCreationLeavesNothing)
{
    ActiveDescriptor(QStringLiteral("ZT_FREE"));
    TNewTranzitDoc badDate = Doc(QStringLiteral("ZT_FREE"), QStringLiteral("ZTOPEN"));
    badDate.DateText = QStringLiteral("2024-03-15");
    TNewTranzitDoc badVersion = Doc(QStringLiteral("ZT_FREE"), QStringLiteral("ZTOPEN"));
    // Needed for the version to be looked up at all; without the flag an unknown version text is
    // ignored.
    badVersion.WithFormatVersion = true;
    badVersion.FormatVersion = QStringLiteral("9.9");
    const struct
    {
        const char* name;
        TNewTranzitDoc doc;
        // A part of the expected message. Empty accepts any message, as every text contains the
        // empty one; it is used where the database words the error.
        QString error;
    } cases[] = {
        {"date", badDate, QStringLiteral("Неверная дата документа: 2024-03-15")},
        {"version", badVersion,
         QStringLiteral("GetDocVersionId: не найдена версия [9.9] документа [%1]")
             .arg(ActiveDescriptor(QStringLiteral("ZT_FREE")))},
        {"type", Doc(QStringLiteral("ZT_NONE"), QStringLiteral("ZTOPEN")),
         QStringLiteral("Тип поручения \"ZT_NONE\" в базе данных не зарегистрирован либо не активен.")},
        // The version row fails after the documents row was written.
        {"version row", Doc(QStringLiteral("ZT_FREE"), QStringLiteral("ZT_A_RECIPIENT_CODE_TOO_LONG")),
         QString()},
    };
    // Counted once before the loop, so rows that were there already do not matter and a row left
    // by an earlier case would fail the later ones too.
    const int documents = Scalar(QStringLiteral("select count(*) from documents")).toInt();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = ErrorOf([&] { CreateTranzitDoc(c.doc); });
        // Needed beside the next check, which the "(no error)" text would pass when the expected
        // part is empty.
        EXPECT_NE(error, QStringLiteral("(no error)"));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), documents);
        // The failed creation must also close the transaction it opened, or the thread's next work
        // would run inside it.
        EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    }
}

TEST(WorkingDays, TheNextWorkingDayIsTheNextWeekday)
{
    // The given date is never the answer, even when it is a working day itself: Tuesday 5 March
    // gives the 6th. Friday 27 December moves on by three days to Monday the 30th.
    const struct
    {
        QDate date;
        QDate next;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 4)},    // Friday: Monday
        {QDate(2024, 3, 2), QDate(2024, 3, 4)},    // Saturday: Monday
        {QDate(2024, 3, 3), QDate(2024, 3, 4)},    // Sunday: Monday
        {QDate(2024, 3, 5), QDate(2024, 3, 6)},    // Tuesday: Wednesday
        {QDate(2024, 12, 27), QDate(2024, 12, 30)}, // a Friday at the year's end, over the weekend
        {QDate(2024, 12, 31), QDate(2025, 1, 1)},  // no holidays: New Year's Day is a working day
    };
    TWeekdayCalendar calendar;
    for (const auto& c : cases) {
        EXPECT_EQ(NextWorkingDay(c.date), c.next) << c.date.toString(Qt::ISODate).toStdString();
        // The calendar object, asked through its interface, must agree with the free function.
        EXPECT_EQ(static_cast<IWorkingDays&>(calendar).NextWorkingDay(c.date), c.next);
    }
}

} // namespace
