// The check results of a transit document: their status, where they are
// written, their round trip through tranzit_doc_checkings and the document
// model's port that prints them.

#include "core/data/DU.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/checks/RegistrarDocChecks.h"
#include "documents/checks/RegistrarDocErrorList.h"
#include "editing/checks/RegistrarDocErrorsPort.h"
#include "xml/XMLDocHelper.h"

#include "ChainTemplates.h"
#include "ErrorOf.h"
#include "ProgramLogCapture.h"
#include "QStringPrinter.h"
#include "ThreadModule.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <memory>
#include <optional>
#include <thread>

namespace {

// A results list of (message, severity, checking type) in order.
TRegistrarDocErrors Results(std::initializer_list<TRegistrarDocError> items)
{
    TRegistrarDocErrors errors;
    // The braces in the tests give severity, message and checking type, while Add takes the
    // message first, hence the changed order here.
    for (const TRegistrarDocError& item : items)
        errors.Add(item.Message, item.Severity, item.CheckingType);
    return errors;
}

// Each result as "<severity>|<checking type>|<message>".
QStringList Rows(const TRegistrarDocErrors& errors)
{
    // The types print as numbers too: 0 is ctKVB and 1 is ctRecepient, so "1|0|первое" is a
    // warning of ctKVB.
    QStringList rows;
    for (int i = 0; i < errors.Count(); ++i) {
        const TRegistrarDocError& item = errors.Items(i);
        // The message is filled in last, so a percent sign followed by a digit inside it cannot be
        // taken for a place still to be filled.
        rows << QStringLiteral("%1|%2|%3").arg(int(item.Severity)).arg(int(item.CheckingType)).arg(item.Message);
    }
    return rows;
}

// Only the ends are trimmed; blanks or line breaks between elements would stay and make the
// comparison fail.
QString Written(TXMLDocHelper& xml)
{
    // Without the declaration, which is no concern of the results.
    QString text = xml.AsString().trimmed();
    // Cuts through the end of the declaration and trims again, because a line break may follow it.
    // A text without a declaration is left whole.
    if (text.startsWith(QLatin1String("<?")))
        text = text.mid(text.indexOf(QLatin1String("?>")) + 2).trimmed();
    return text;
}

} // namespace

// The status is the highest severity among the results looked at. With a checking type given,
// results of the other type are passed over, so a list holding only a ctKVB warning has no error
// for ctRecepient. An empty list has none either.
TEST(RegistrarDocErrorList, TheStatusIsTheGravestSeverityOverallAndByCheckingType)
{
    EXPECT_EQ(TRegistrarDocErrors().OverallStatus(), rdeNoError);
    const TRegistrarDocErrors errors = Results({{rdeNoError, QString(), ctRecepient},
                                                {rdeWarning, QStringLiteral("w"), ctRecepient},
                                                {rdeError, QStringLiteral("e"), ctKVB}});
    EXPECT_EQ(errors.OverallStatus(), rdeError);
    EXPECT_EQ(errors.OverallStatus(ctRecepient), rdeWarning);
    EXPECT_EQ(errors.OverallStatus(ctKVB), rdeError);
    EXPECT_EQ(Results({{rdeWarning, QStringLiteral("w"), ctKVB}}).OverallStatus(ctRecepient), rdeNoError);
}

TEST(RegistrarDocErrorList, AddErrorsAppendsCopiesInOrderAndKeepsDuplicates)
{
    TRegistrarDocErrors errors = Results({{rdeWarning, QStringLiteral("первое"), ctKVB}});
    // Add returns the position of the new item, here 1 for the second, even though the same
    // message, severity and type are already in the list.
    EXPECT_EQ(errors.Add(QStringLiteral("первое"), rdeWarning, ctKVB), 1);
    // The list is its own source here. Copying has to stop at the two items present at the start,
    // which gives four, instead of following the growing end.
    errors.AddErrors(errors);
    TRegistrarDocErrors more = Results({{rdeError, QStringLiteral("второе"), ctRecepient}});
    errors.AddErrors(more);
    // Added after the copying, so it must not show up in the first list: four copies of the first
    // message and one of the second make the five rows expected.
    more.Add(QStringLiteral("позже"), rdeError, ctRecepient);
    EXPECT_EQ(Rows(errors), (QStringList{QStringLiteral("1|0|первое"), QStringLiteral("1|0|первое"),
                                         QStringLiteral("1|0|первое"), QStringLiteral("1|0|первое"),
                                         QStringLiteral("2|1|второе")}));
}

// The lines come in the order of the results, each with its severity in brackets in front. The
// result without error is skipped, and its formatted message is the bare text.
TEST(RegistrarDocErrorList, TheLogGetsTheFormattedMessagesOfWarningsAndErrorsOnly)
{
    const TRegistrarDocErrors errors = Results({{rdeWarning, QStringLiteral("нет ОГРН"), ctRecepient},
                                                {rdeNoError, QStringLiteral("всё верно"), ctRecepient},
                                                {rdeError, QStringLiteral("чужой счет"), ctKVB}});
    QStringList logged;
    errors.WriteToLog([&](const QString& line) { logged << line; });
    EXPECT_EQ(logged, (QStringList{QStringLiteral("[Предупреждение] нет ОГРН"), QStringLiteral("[Ошибка] чужой счет")}));
    EXPECT_EQ(errors.Items(1).FormattedMessage(), QStringLiteral("всё верно"));
}

// The descriptions are appended behind the child that is already there, in the order of the
// results, with the severity as an attribute. The result without error in the middle leaves no
// empty element, and the special characters of the messages arrive escaped.
TEST(RegistrarDocErrorList, TheErrorXmlGetsADescriptionOfEachWarningAndError)
{
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<error><time/></error>"));
    Results({{rdeWarning, QStringLiteral("А & Б"), ctRecepient},
             {rdeNoError, QString(), ctRecepient},
             {rdeError, QStringLiteral("<нет>"), ctKVB}})
        .WriteTo(xml);
    EXPECT_EQ(Written(xml), QStringLiteral("<error><time/><description type=\"warning\">А &amp; Б</description>"
                                           "<description type=\"error\">&lt;нет&gt;</description></error>"));
}

// For the letter a warning counts as success and its text is not passed on, so a list of warnings
// gives the same element as an empty one.
TEST(RegistrarDocErrorList, TheCoveringLetterGetsTheErrorsOnlyAndSuccessWithoutACaption)
{
    struct Case
    {
        const char* name;
        TRegistrarDocErrors errors;
        const char* written;
    };
    // In the last row the messages are joined with a blank and the outer blanks are dropped. The
    // first message ends with a blank of its own, so two remain between the sentences.
    const Case cases[] = {
        {"no results", Results({}), "<LETTER><CHECKING RESULT=\"SUCCESS\"/></LETTER>"},
        {"warnings only",
         Results({{rdeWarning, QStringLiteral("w1"), ctRecepient}, {rdeWarning, QStringLiteral("w2"), ctKVB}}),
         "<LETTER><CHECKING RESULT=\"SUCCESS\"/></LETTER>"},
        {"errors among warnings",
         Results({{rdeError, QStringLiteral(" Первая. "), ctKVB},
                  {rdeWarning, QStringLiteral("w"), ctRecepient},
                  {rdeError, QStringLiteral("Вторая."), ctRecepient}}),
         "<LETTER><CHECKING RESULT=\"ERROR\"><CAPTION>Первая.  Вторая.</CAPTION></CHECKING></LETTER>"},
    };
    for (const Case& c : cases) {
        TXMLDocHelper winf;
        winf.LoadFromString(QStringLiteral("<LETTER/>"));
        c.errors.WriteToWinf(winf, winf.Root());
        EXPECT_EQ(Written(winf), QString::fromUtf8(c.written)) << c.name;
    }
}

namespace {

// A copy of the current database of the test's own (saving commits), with the
// calling thread's module on it and one transit document version.
class RegistrarDocErrorStore : public ChainDatabaseTest
{
protected:
    // A skip or a fatal failure in the base SetUp only returns from that method, so it has to be
    // asked for here before the database is used.
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_log.Start();
        // Saving and loading take only the document id and no connection, so the thread needs its
        // module before any test body runs.
        m_module.emplace(db());
        // The document row comes first because the transit version refers to it by doc_id. Both
        // inserts return the id the database gave, so no number is fixed in the tests.
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                                "10:00:00', 'TRANZIT', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        tranzitDocId = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                             "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') "
                                             "returning tranzit_doc_id")
                                  .arg(docId))
                           .toInt();
    }

    void TearDown() override
    {
        // The module works on the test's database, so it goes before the base class takes that
        // database down. Resetting an empty optional does nothing, which covers a SetUp that ended
        // early.
        m_module.reset();
        m_log.Stop();
        ChainDatabaseTest::TearDown();
    }

    // The version under which the tests store their results; it stays 0 until SetUp has inserted
    // the row.
    int tranzitDocId = 0;

private:
    ProgramLogCapture m_log;
    // Optional because the module needs the database, which exists only after the base SetUp and
    // not yet when the fixture is constructed.
    std::optional<ScopedThreadModule> m_module;
};

} // namespace

// Saving leaves out results without error and writes every row as RCP, so the ctKVB warning comes
// back as ctRecepient. Of the three results two are stored.
TEST_F(RegistrarDocErrorStore, SavedResultsComeBackInOrderAsTheRecipientsWithApostrophesIntact)
{
    Results({{rdeWarning, QStringLiteral("Счет 'ЛС-1' не найден"), ctKVB},
             {rdeNoError, QStringLiteral("не сохраняется"), ctRecepient},
             {rdeError, QStringLiteral("Отправитель «O'Neil» не является зарегистрированным лицом"), ctRecepient}})
        .SaveToDatabase(tranzitDocId);
    EXPECT_EQ(Column(QStringLiteral("select checking_type || '|' || severity from tranzit_doc_checkings "
                                    "where tranzit_doc_id = %1 order by tranzit_checking_id")
                         .arg(tranzitDocId)),
              QStringLiteral("RCP|WRN,RCP|ERR"));

    // Loading appends: the item already in the list stays first and keeps its own type, and the
    // two stored rows follow in the order they were saved.
    TRegistrarDocErrors loaded = Results({{rdeWarning, QStringLiteral("было"), ctKVB}});
    loaded.LoadFromDatabase(tranzitDocId);
    EXPECT_EQ(Rows(loaded), (QStringList{QStringLiteral("1|0|было"), QStringLiteral("1|1|Счет 'ЛС-1' не найден"),
                                         QStringLiteral("2|1|Отправитель «O'Neil» не является зарегистрированным "
                                                        "лицом")}));
}

// The stored type is not carried over on loading: a KVB row gets type 1, just as an RCP row does.
TEST_F(RegistrarDocErrorStore, ARowOfTheDepositorysChecksLoadsAsTheRecipientsToo)
{
    Exec(QStringLiteral("insert into tranzit_doc_checkings (tranzit_doc_id, checking_type, severity, description) "
                        "values (%1, 'KVB', 'ERR', 'Нет подписи')")
             .arg(tranzitDocId));
    TRegistrarDocErrors loaded;
    loaded.LoadFromDatabase(tranzitDocId);
    EXPECT_EQ(Rows(loaded), QStringList{QStringLiteral("2|1|Нет подписи")});
}

// One of the two rows is valid, yet the list stays empty: either all rows of a document are taken
// over or none.
TEST_F(RegistrarDocErrorStore, AnUnknownStoredSeverityStopsTheLoadAndAddsNothing)
{
    Exec(QStringLiteral("insert into tranzit_doc_checkings (tranzit_doc_id, checking_type, severity, description) "
                        "values (%1, 'RCP', 'WRN', 'первое'), (%1, 'RCP', 'INF', 'второе')")
             .arg(tranzitDocId));
    TRegistrarDocErrors loaded;
    EXPECT_EQ(ErrorOf([&] { loaded.LoadFromDatabase(tranzitDocId); }),
              QStringLiteral("Неизвестное значение поля severity в таблице tranzit_doc_checkings\rtranzit_doc_id = %1")
                  .arg(tranzitDocId));
    EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(RegistrarDocErrorStore, ASaveThatFailsHalfwayLeavesNoRowBehind)
{
    // The server refuses a text with a NUL character: the second insert fails after the first succeeded.
    const TRegistrarDocErrors errors = Results({{rdeWarning, QStringLiteral("первое"), ctRecepient},
                                                {rdeError, QStringLiteral("вто") + QChar(0) + QStringLiteral("рое"),
                                                 ctRecepient}});
    // The wording is the server's own, so only the fact that an error was raised is checked.
    EXPECT_NE(ErrorOf([&] { errors.SaveToDatabase(tranzitDocId); }), QStringLiteral("(no error)"));
    // Counts the whole table, so the first row, which the server had accepted, must have been
    // undone as well.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_doc_checkings")).toInt(), 0);
}

TEST_F(RegistrarDocErrorStore, ThePortWritesTheStoredResultsAndTheRecipientsErrorIntoTheErrorXml)
{
    Results({{rdeWarning, QStringLiteral("Предупреждение 'одно'"), ctRecepient}}).SaveToDatabase(tranzitDocId);
    // The port is shared by the whole process. Setting it to null hands back the one in place,
    // which is kept for the end of the test, and the installation then starts from none.
    IRegistrarDocErrors* before = SetRegistrarDocErrors(nullptr);
    InstallRegistrarDocErrorsPort();

    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<error><time/></error>"));
    // The answer is the number of descriptions written: one stored warning and the error text
    // passed in make 2, with the passed text last.
    EXPECT_EQ(RegistrarDocErrors().WriteTo(tranzitDocId, QStringLiteral("Нет подписи"), xml, xml.Root()), 2);
    EXPECT_EQ(Written(xml), QStringLiteral("<error><time/><description type=\"warning\">Предупреждение 'одно'"
                                           "</description><description type=\"error\">Нет подписи</description>"
                                           "</error>"));
    TXMLDocHelper none;
    none.LoadFromString(QStringLiteral("<error/>"));
    // An id without stored results together with an empty text writes nothing, so the element
    // stays as it was and the count is 0.
    EXPECT_EQ(RegistrarDocErrors().WriteTo(tranzitDocId + 1000, QString(), none, none.Root()), 0);
    EXPECT_EQ(Written(none), QStringLiteral("<error/>"));
    // Puts the former port back for the tests that follow. The checks above are EXPECT, so a
    // failed one does not skip this line.
    SetRegistrarDocErrors(before);
}

// The importer checks on its worker thread: the directory is read and the
// results stored on that thread's own connection.
TEST_F(RegistrarDocErrorStore, AWorkerThreadChecksAndStoresOnItsOwnConnection)
{
    // The OGRN differs from the one in the worker's XML in its last digit, so the check has to end
    // in an error. The worker can see the row on its own connection only once it is committed.
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, ogrn) "
                        "values ('TRZ001', 9201, '1027700000002')"));
    // Written by the worker and read only after the join, so it needs no lock. An exception
    // leaving the thread function would end the whole process, hence the text is carried out this
    // way.
    QString failure;
    std::thread worker([&] {
        // Qt connections are registered by name for the whole process and may be used only in the
        // thread that created them, so the worker opens one under a name of its own.
        const QString name = QStringLiteral("regchecks_") + database().name();
        try {
            {
                // The inner block destroys the connection object and the module before
                // removeDatabase is called, since Qt expects no object to use the connection by
                // then.
                QSqlDatabase connection = server().open(name, database().name());
                TDU du(connection);
                du.CreateDBObjects();
                // The checker and the saving are given no connection and depend on this pointer,
                // so it is set before them. It is cleared again before the local module it points
                // to is destroyed.
                DU = &du;
                TXMLDocHelper xml;
                xml.LoadFromString(QStringLiteral("<REQUEST_FOR_STATEMENT><account_holder><ogrn>1027700000001</ogrn>"
                                                  "</account_holder></REQUEST_FOR_STATEMENT>"));
                // One statement checks and stores. The temporary checker and its results live
                // until the end of it, so the results are still there while they are saved.
                TRegistrarXmlDocChecker(xml, QStringLiteral("TRZ001"), true, QStringLiteral("Проверка"), false)
                    .CheckContragentRequisitions()
                    ->SaveToDatabase(tranzitDocId);
                DU = nullptr;
                connection.close();
            }
            QSqlDatabase::removeDatabase(name);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    worker.join();
    EXPECT_EQ(failure, QString());
    // Reads back on the main thread's connection, which shows that the worker's save was committed
    // and not just visible to the worker itself.
    TRegistrarDocErrors stored;
    stored.LoadFromDatabase(tranzitDocId);
    EXPECT_EQ(Rows(stored), QStringList{QStringLiteral("2|1|Отправитель «TRZ001» не является зарегистрированным лицом")});
}
