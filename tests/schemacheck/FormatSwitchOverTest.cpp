// The order-format switch-over offered at login and the fixed descriptor
// corrections, on the order registration tables of the initial database.
#include "SchemaCheckTestSupport.h"

#include "core/Clock.h"
#include "core/startup/FormatSwitchOver.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"

#include <QDate>

namespace {

// Closing question that tests append to the expected texts of the dated calendar entries. The
// early switches' texts are spelled out in full instead, because there the question follows a bare
// \r.
const QString Offer = QStringLiteral("Произвести переход на новые форматы?");

// Each test seeds order_descriptors, sets the day through the clock, queues answers in m_messages
// and runs a login or the descriptor fixes. It then compares the recorded questions and the ids
// left active. The clock and the parameter store are global, so TearDown has to undo both.
class FormatSwitchOverTest : public SchemaCheckDatabaseTest
{
protected:
    void SetUp() override
    {
        SchemaCheckDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        initialDatabase();
        // The clock gets the address of a fixture member. TearDown must take it back before the
        // fixture is destroyed.
        Clock::install(&m_clock);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp was skipped or failed, so these resets may
        // come with nothing installed. They come first, and the base fixture is taken down last.
        Clock::install(nullptr);
        SetParamStore(nullptr);
        SchemaCheckDatabaseTest::TearDown();
    }

    void today(int year, int month, int day) { m_clock.set(QDateTime(QDate(year, month, day), QTime(9, 30))); }

    void descriptor(int id, const QString& operation, bool active)
    {
        // Quotes are doubled for the SQL literal: 6'2 is stored through '6''2'. The copy is needed
        // because replace() changes its string in place. The last two values go in with one arg()
        // call, so a percent sign in the operation is not taken for a placeholder.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (%1, '%2', '%3')")
                 .arg(id)
                 .arg(QString(operation).replace(QLatin1Char('\''), QStringLiteral("''")), active ? "Y" : "N"));
    }
    void orderCode(const QString& operation)
    {
        // The code starts as not in use, so a 'Y' seen later through inUse() can only come from
        // the switch-over.
        Exec(QStringLiteral("insert into order_codes (order_type_id, in_use) values ('%1', 'N')")
                 .arg(QString(operation).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
    // The active ones among the descriptors, "id" joined by ",".
    QString active() const
    {
        return Column(QStringLiteral("select order_desc_id from order_descriptors where isactive = 'Y' order by 1"));
    }
    QString inUse() const
    {
        return Column(QStringLiteral("select order_type_id from order_codes where in_use = 'Y' order by 1"));
    }
    // One login's offers.
    void login() { TFormatSwitchOver().OfferFormatSwitches(); }

    // Every descriptor of the calendar in use, but those of the new formats and new
    // operations and the ones that later replace them, which are not yet; today
    // every entry is due. Each is of an operation of its own, except where a new
    // format is later replaced by a switch of the same operation: once switched,
    // the new format must not be offered again.
    void wholeCalendarPending()
    {
        // Ids that start inactive. They must match the descriptors the calendar brings in without
        // an earlier format to replace, plus their later replacements. An id missing here would
        // count as already active and its question would not come.
        const QList<int> notYet = {146, 340, 513, 158, 214, 168, 247, 178, 1147, 518, 519, 520, 217, 218,
                                   501, 503, 348, 199, 261};
        // Fills every id up to 1147, the highest one in the list above, so each switch finds its
        // rows. The types T1, T2 and so on keep the operations distinct until the next statement
        // groups a few.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                            "select i, 'T' || i, 'Y' from generate_series(1, 1147) i"));
        // Three shared operations result: 146, 501 and 503 get '62', 340, 348 and 199 get '93',
        // and 158 and 261 fall to the else branch with '530'. An active successor then shows that
        // the operation is already served.
        Exec(QStringLiteral("update order_descriptors set order_type_id = case when order_desc_id in (146, 501, 503) "
                            "then '62' when order_desc_id in (340, 348, 199) then '93' else '530' end "
                            "where order_desc_id in (146, 501, 503, 340, 348, 199, 158, 261)"));
        QStringList ids;
        for (int id : notYet)
            ids << QString::number(id);
        Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_desc_id in (%1)").arg(ids.join(',')));
        today(2030, 1, 1);
    }

    // Starts on the due date of the 16/4 entry and of the 01, 03, 05, 90 entry, so tests of those
    // two need no call of today().
    ManualClock m_clock{QDateTime(QDate(2004, 7, 19), QTime(9, 30))};
};

} // namespace

TEST_F(FormatSwitchOverTest, SingleOperationSwitchIsAskedUntilAccepted)
{
    descriptor(66, QStringLiteral("16/4"), true);
    descriptor(117, QStringLiteral("16/4"), false);

    login();
    // Fatal on purpose: the next line indexes the list. The reference taken there is used only
    // before the next login records more messages.
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    const auto& m = m_messages.Messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("С 19.07.2004 в КВБ вступает в силу новый формат 16/4 операции. ") + Offer);
    EXPECT_EQ(m.kind, TMessageKind::YesNoToAll) << "one of a series: Да для всех and Нет для всех are there too";
    EXPECT_EQ(m.flags, MB_YESNOTOALL | MB_ICONQUESTION);
    // No answer was queued for this login, and the recorder's reply then counts as a refusal.
    // Descriptor 66 stays active, which keeps the switch pending.
    EXPECT_EQ(active(), QStringLiteral("66")) << "declined: nothing changes";

    answerYes();
    login();
    EXPECT_EQ(m_messages.Messages().size(), 2u) << "asked again at the next login";
    EXPECT_EQ(active(), QStringLiteral("117"));

    login();
    EXPECT_EQ(m_messages.Messages().size(), 2u) << "accepted: not asked again";
}

TEST_F(FormatSwitchOverTest, SeveralOperationsAreListedOnALineOfTheirOwn)
{
    // Old and new descriptors are paired by operation: 118 - 22 = 96, so 96 and 118 both get
    // '096', and so on up to 99 and 121. The question still lists 01, 03, 05, 90, so those names
    // do not come from order_type_id.
    for (int id : {96, 97, 98, 99})
        descriptor(id, QStringLiteral("0%1").arg(id), true);
    for (int id : {118, 119, 120, 121})
        descriptor(id, QStringLiteral("0%1").arg(id - 22), false);
    answerYes();

    login();

    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("С 19.07.2004 в КВБ вступают в силу новые форматы для следующих "
                                                         "операций \r 01, 03, 05, 90.\r") +
                                          Offer});
    EXPECT_EQ(active(), QStringLiteral("118,119,120,121"));
}

TEST_F(FormatSwitchOverTest, EntriesAreOfferedFromTheirDateOn)
{
    // The active old descriptor alone is enough to raise the question; its replacement 117 need
    // not exist. The two days checked are the eve of the due date and the date itself, which is
    // included.
    descriptor(66, QStringLiteral("16/4"), true);
    today(2004, 7, 18);
    login();
    EXPECT_TRUE(m_messages.Messages().empty());
    today(2004, 7, 19);
    login();
    EXPECT_EQ(m_messages.Messages().size(), 1u);
}

TEST_F(FormatSwitchOverTest, EarlySwitchesAskTheirOwnQuestions)
{
    struct Case
    {
        const char* name;
        QDate today;
        // The one descriptor whose being active makes the switch pending. The other early switches
        // may be due by then too, but stay silent because their descriptors are absent.
        int tested;
        QString question;
        QString activeAfter;
    };
    const Case cases[] = {
        {"June text, no date filled in", QDate(2002, 7, 8), 26,
         QStringLiteral("С 8 июня в КВБ вступают в силу новые форматы для следующих операций\r16/2, 16/3, 17/0, 17/1, "
                        "17/2, 17/3, 17/6, 17/7, 17/20, 17/30.\rПроизвести переход на новые форматы?"),
         QStringLiteral("46,47,48,49,50,51,52,53,54,55")},
        {"the due date filled in", QDate(2003, 7, 28), 42,
         QStringLiteral("С 28.07.2003 в КВБ вступают в силу новые форматы для следующих операций\r01, 03, 05, 90\r"
                        "Произвести переход на новые форматы?"),
         QStringLiteral("96,97,98,99")},
        {"January 2004", QDate(2004, 1, 26), 77,
         QStringLiteral("С 26.01.2004 в КВБ вступают в силу новые форматы для следующих операций\r35, 35/1, 37\r"
                        "Произвести переход на новые форматы?"),
         QStringLiteral("114,115,116")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from order_descriptors"));
        // A fresh recorder drops the questions and unused answers of the previous case, so each
        // case compares only its own question.
        m_messages = RecordingMessageService();
        m_clock.set(QDateTime(c.today, QTime(8, 0)));
        // The tested row and its replacements get different operations, for example T26 against
        // T46 to T55. The early switches therefore have to work by descriptor id, not by a shared
        // operation.
        descriptor(c.tested, QStringLiteral("T%1").arg(c.tested), true);
        for (const QString& id : c.activeAfter.split(QLatin1Char(',')))
            descriptor(id.toInt(), QStringLiteral("T") + id, false);
        answerYes();

        login();

        EXPECT_EQ(messageTexts(), QStringList{c.question});
        // The list is exact, so it also proves that the tested descriptor was switched off: 26 is
        // gone once 46 to 55 are in.
        EXPECT_EQ(active(), c.activeAfter);
    }
}

TEST_F(FormatSwitchOverTest, OctoberSwitchHandsDescriptor17On)
{
    struct Case
    {
        const char* name;
        bool active17;
        bool active82;
    };
    for (const Case& c : {Case{"17 in use", true, true}, Case{"17 not in use", false, false}}) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from order_descriptors"));
        today(2002, 10, 14);
        // Descriptor 18 is what raises the question in both cases. The state of 17 only decides
        // what 82 becomes: active 17 gives 82 'Y', inactive 17 leaves it 'N', and 17 ends inactive
        // either way.
        descriptor(18, QStringLiteral("40"), true);
        descriptor(60, QStringLiteral("40"), false);
        descriptor(17, QStringLiteral("38/1"), c.active17);
        descriptor(82, QStringLiteral("38/1"), false);
        answerYes();

        login();

        EXPECT_EQ(Scalar(QStringLiteral("select isactive from order_descriptors where order_desc_id = 17")).toString(),
                  QStringLiteral("N"));
        EXPECT_EQ(Scalar(QStringLiteral("select isactive from order_descriptors where order_desc_id = 82")).toString(),
                  c.active82 ? QStringLiteral("Y") : QStringLiteral("N"));
        EXPECT_EQ(Scalar(QStringLiteral("select isactive from order_descriptors where order_desc_id = 60")).toString(),
                  QStringLiteral("Y"));
    }
}

TEST_F(FormatSwitchOverTest, NewOperationsSkipThoseAlreadyActive)
{
    today(2014, 9, 22);
    // The codes must exist beforehand, as the switch is expected to flip in_use on them.
    for (const char* code : {"35/2", "36/2", "36/35"})
        orderCode(QString::fromLatin1(code));
    descriptor(518, QStringLiteral("35/2"), false);
    descriptor(519, QStringLiteral("36/2"), false);
    descriptor(520, QStringLiteral("36/35"), false);
    // An active descriptor outside the calendar already serves 36/2. So 519 must stay inactive and
    // the code 36/2 must stay not in use, while 518 and 520 go in.
    descriptor(900, QStringLiteral("36/2"), true);
    answerYes();

    login();

    // The question is a fixed list: it still names 36/2, although that operation is skipped on
    // acceptance.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("С 22.09.2014 в КВБ вступают в силу новые форматы 35/2, 36/2, "
                                                         "36/35 операций. Произвести переход на новые форматы?")});
    EXPECT_EQ(active(), QStringLiteral("518,520,900"));
    EXPECT_EQ(inUse(), QStringLiteral("35/2,36/35"));

    // Every operation now has its active descriptor: skipped silently.
    login();
    EXPECT_EQ(m_messages.Messages().size(), 1u);
}

TEST_F(FormatSwitchOverTest, NewFormatNamesItsOperationFromTheDatabase)
{
    today(2006, 4, 18);
    // An operation code with an apostrophe goes into the statements as a literal.
    const QString operation = QStringLiteral("6'2");
    orderCode(operation);
    descriptor(146, operation, false);
    answerYes();

    login();

    // The name appears with its single apostrophe, so the doubling must be confined to the SQL and
    // not leak into the message.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("С 18.04.2006 в КВБ вступают в силу новый формат 6'2 операции. "
                                                         "Произвести переход на новые форматы?")});
    EXPECT_EQ(active(), QStringLiteral("146"));
    EXPECT_EQ(inUse(), operation);
}

TEST_F(FormatSwitchOverTest, WholeCalendarAcceptedOnceAsksNothingAfterwards)
{
    wholeCalendarPending();
    // More answers than the 50 questions expected, so that no offer falls back to a refusal for
    // want of an answer.
    answerYes(60);

    login();

    // Five early switches and 45 entries: each once. The formats of 01, 03, 05, 90
    // come twice at the same login: in by the third early switch, out by entry 2.
    const QStringList texts = messageTexts();
    EXPECT_EQ(texts.size(), 50);
    // The two texts for 01, 03, 05, 90 differ in their date and in the spaces around \r, so each
    // exact lookup finds its own question.
    const int early = texts.indexOf(QStringLiteral("С 28.07.2003 в КВБ вступают в силу новые форматы для следующих "
                                                   "операций\r01, 03, 05, 90\rПроизвести переход на новые форматы?"));
    const int entry2 = texts.indexOf(QStringLiteral("С 19.07.2004 в КВБ вступают в силу новые форматы для следующих "
                                                    "операций \r 01, 03, 05, 90.\r") +
                                     Offer);
    EXPECT_GE(early, 0);
    // Also fails when the second text is missing, since indexOf then gives -1.
    EXPECT_GT(entry2, early);
    // The letters follow the id order, not the order of the list: 17 N, 96 N, 118 Y, 1147 Y.
    // Descriptor 96 was switched on by the early switch and off again when 118 replaced it.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(isactive, '' order by order_desc_id) from order_descriptors "
                                    "where order_desc_id in (96, 118, 1147, 17)"))
                  .toString(),
              QStringLiteral("NNYY"))
        << "17 is off the switches' lists but for the October hand-over";

    m_messages = RecordingMessageService();
    login();
    EXPECT_TRUE(m_messages.Messages().empty()) << messageTexts().join(QLatin1Char('|')).toStdString();
}

// One answer for the rest of the series: the offers after a "для всех" answer are
// not asked, and end as if each had been answered so (each logged with the answer).
// A new database is asked once for the whole calendar.
TEST_F(FormatSwitchOverTest, OneAnswerForTheWholeSeries)
{
    wholeCalendarPending();
    answerYes(60);
    login();
    // The reference state, reached by answering each question separately. A single answer for the
    // series has to end in exactly the same set.
    const QString allAccepted = active();

    struct Case
    {
        const char* name;
        bool newDatabase;
        QList<int> answers;
        QStringList asked; // the first words of each question
        bool accepted;     // the whole calendar taken, else nothing changed
        const char* logged;
    };
    const QString early = QStringLiteral("С 8 июня");
    const QString second = QStringLiteral("С 14 октября");
    // Taken from the production text, so rewording the question does not break the cases below.
    const QString once = NewDatabaseSwitchQuestion().left(12);
    const Case cases[] = {
        {"Да для всех at the first", false, {IDYESTOALL}, {early}, true, "Ответ: Да для всех"},
        {"Нет для всех at the first", false, {IDNOTOALL}, {early}, false, "Ответ: Нет для всех"},
        {"Нет, then Нет для всех", false, {IDNO, IDNOTOALL}, {early, second}, false, "Ответ: Нет для всех"},
        {"a new database, Да", true, {IDYES}, {once}, true, "Ответ: Да для всех"},
        {"a new database, Нет", true, {IDNO}, {once}, false, "Ответ: Нет"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // wholeCalendarPending() inserts ids 1 to 1147 anew, so the rows of the previous case must
        // go first.
        Exec(QStringLiteral("delete from order_descriptors"));
        wholeCalendarPending();
        const QString before = active();
        m_messages = RecordingMessageService();
        for (int answer : c.answers)
            m_messages.Answer(answer);
        // The log keeps growing from case to case. Searching only past this position keeps an
        // earlier case's answer from satisfying the check.
        const qsizetype logStart = logText().size();

        TFormatSwitchOver switchOver;
        if (c.newDatabase)
            switchOver.OfferFormatSwitchesAtOnce();
        else
            switchOver.OfferFormatSwitches();

        // Each question is cut down to its opening: "С 8 июня в КВБ..." becomes "С 8 июня". If " в
        // КВБ" is not found, left(-1) keeps the whole text, and a mismatch then shows it in full.
        QStringList asked;
        for (const QString& text : messageTexts())
            asked << text.left(c.newDatabase ? 12 : text.indexOf(QStringLiteral(" в КВБ")));
        EXPECT_EQ(asked, c.asked);
        if (c.newDatabase)
            EXPECT_EQ(m_messages.Messages().front().kind, TMessageKind::YesNo) << "one question, not one of a series";
        EXPECT_EQ(active(), c.accepted ? allAccepted : before);
        EXPECT_TRUE(logText().mid(logStart).contains(QString::fromUtf8(c.logged)));
    }

    // A new database with nothing pending is not asked.
    m_messages.Answer(IDYESTOALL);
    // The last case refused everything, so the calendar is still pending here. This login accepts
    // it with one answer, and the assertion makes sure nothing is left before the silent call is
    // tested.
    login();
    ASSERT_EQ(active(), allAccepted);
    m_messages = RecordingMessageService();
    TFormatSwitchOver().OfferFormatSwitchesAtOnce();
    EXPECT_TRUE(m_messages.Messages().empty()) << messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FormatSwitchOverTest, DepositoryActivatesItsLatestDescriptors)
{
    struct Case
    {
        const char* ownCode;
        QString activeAfter;
    };
    // The own code must match in full and in case: QX0000700001 differs in one digit and kvb0001
    // only in case, and both leave every descriptor inactive. On a match only the higher id of
    // each pair goes in, 31 of 30 and 31, and 131 of 130 and 131.
    const Case cases[] = {
        {"QX0000700000", QStringLiteral("31,131")},
        {"KVB0001", QStringLiteral("31,131")},
        {"QX0000700001", QString()},
        {"kvb0001", QString()},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownCode);
        Exec(QStringLiteral("delete from order_descriptors"));
        descriptor(30, QStringLiteral("31"), false);
        descriptor(31, QStringLiteral("31"), false);
        descriptor(130, QStringLiteral("13/1"), false);
        descriptor(131, QStringLiteral("13/1"), false);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QString::fromLatin1(c.ownCode));

        TFormatSwitchOver().ApplyDescriptorFixes();

        EXPECT_EQ(active(), c.activeAfter);
    }
}

TEST_F(FormatSwitchOverTest, MistypedTransitDocumentsOfApril2006AreRetyped)
{
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_date) values "
                        "(1, 'TRZTERR', timestamp '2006-04-25 00:00:00'), (2, 'TRZTERR', timestamp '2006-04-26 00:00:00'), "
                        "(3, 'TRZTERR', timestamp '2006-04-25 00:00:00'), (4, 'TRZTERR', timestamp '2006-04-25 00:00:00'), "
                        "(5, 'ORDER', timestamp '2006-04-25 00:00:00')"));
    // Document 1 meets every condition. Each of the others breaks just one: 2 has the next day's
    // date, 3 is not current, 4 has another originator and 5 is of another type. Only 1 may become
    // TRANZIT.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, originator_code, is_current) values "
                        "(1, 'QX0000700000', 'Y'), (2, 'QX0000700000', 'Y'), (3, 'QX0000700000', 'N'), "
                        "(4, 'AB0000100000', 'Y'), (5, 'QX0000700000', 'Y')"));

    TFormatSwitchOver().ApplyDescriptorFixes();

    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || doc_type from documents order by doc_id")),
              QStringLiteral("1:TRANZIT,2:TRZTERR,3:TRZTERR,4:TRZTERR,5:ORDER"));
    EXPECT_FALSE(m_du->Control().Active()) << "the control accessor is closed";
}

TEST_F(FormatSwitchOverTest, SettlementOrderDescriptorsOnlyWithTheSetting)
{
    // The store is handed over with its ownership, and TearDown drops it again so that the setting
    // does not reach other tests.
    SetParamStore(std::make_unique<TZELTParamStore>(m_dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    descriptor(270, QStringLiteral("18/4"), false);
    descriptor(276, QStringLiteral("19/5"), false);
    descriptor(264, QStringLiteral("18/5"), false); // not the pair of 264
    // Already active and unrelated to the setting: it shows that the fixes add descriptors without
    // clearing others.
    descriptor(250, QStringLiteral("18/CAR"), true);

    TFormatSwitchOver().ApplyDescriptorFixes();
    EXPECT_EQ(active(), QStringLiteral("250")) << "setting off";

    ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), true);
    TFormatSwitchOver().ApplyDescriptorFixes();
    // 270 and 276 join 250, but 264 stays out even with the setting on, because its row carries an
    // operation other than the one expected for that id.
    EXPECT_EQ(active(), QStringLiteral("250,270,276"));
}
