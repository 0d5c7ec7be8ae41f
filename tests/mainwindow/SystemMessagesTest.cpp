/*
 * Follows a system message from the moment it is added to the list, the viewer and the status
 * mark. AddSystemMessage puts a text on one line for storage, and SystemMessageDisplayText turns
 * it back for showing. TSystemMessageList reads a range of days, newest first, and records the
 * newest error as seen. The viewer follows the current row of that list, and its buttons move
 * through it. Most tests run against the database; the button test uses a data set in memory.
 */
#include "core/Clock.h"
#include "core/data/KvbTable.h"
#include "mainwindow/messages/SystemMessageForm.h"
#include "mainwindow/messages/SystemMessageList.h"
#include "mainwindow/messages/SystemMessageText.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "mainwindow/messages/SystemMessagesForm.h"

#include "MainWindowTestSupport.h"
#include "MemoryDataSet.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTextBrowser>

namespace {

class SystemMessagesTest : public MainWindowDbTest
{
protected:
    // A message row written directly; its id.
    int AddMessage(const QString& type, const QString& moment, const QString& description = QStringLiteral("текст"),
                   const QString& format = QStringLiteral("TEXT"))
    {
        // Bypasses AddSystemMessage, so the row keeps exactly the given moment, text and format.
        // The values are pasted into the statement, so a text with a single quote would break it.
        // Passing description and format in one arg call keeps a percent marker in the first from
        // being replaced by the second.
        return Scalar(QStringLiteral("insert into system_messages (create_date, sm_type, user_id, computer_name, "
                                     "description, message_format) values (timestamp '%1', '%2', %3, 'WS', '%4', '%5') "
                                     "returning sm_id")
                          .arg(moment, type)
                          .arg(userId)
                          .arg(description, format))
            .toInt();
    }
};

TEST_F(SystemMessagesTest, ATwoLineTextIsStoredOnOneLineAndShownOnTwo)
{
    // The line break is stored as ":&" and comes back as a plain "\n", without the "\r".
    AddSystemMessage(QStringLiteral("Документы не были отправлены\r\nПричина: нет связи"), smtError);
    const QString stored = Scalar(QStringLiteral("select description from system_messages")).toString();
    EXPECT_EQ(stored, QStringLiteral("Документы не были отправлены:&Причина: нет связи"));
    EXPECT_EQ(SystemMessageDisplayText(stored), QStringLiteral("Документы не были отправлены\nПричина: нет связи"));
    // The row of equals signs is dropped and ":&" becomes a line break, while a bare "\r" is left
    // alone.
    EXPECT_EQ(SystemMessageDisplayText(QStringLiteral("=============================\ra:&b")), QStringLiteral("\ra\nb"));

    // HTML is stored untouched, line break included. The query filters on type M because the error
    // added above is still in the table.
    AddSystemMessage(QStringLiteral("<p>a</p>\r\n<p>b</p>"), smtMessage, -1, QString(), smfHtml);
    EXPECT_EQ(Scalar(QStringLiteral("select description || '/' || message_format || '/' || sm_type from system_messages "
                                    "where sm_type = 'M'"))
                  .toString(),
              QStringLiteral("<p>a</p>\r\n<p>b</p>/HTML/M"));
}

TEST_F(SystemMessagesTest, UserMinusOneIsTheSessionsUserAndAnEmptyComputerTheSessions)
{
    ParamStore()->SetPBNS(QStringLiteral("ComputerName"), QStringLiteral("WS-7"));
    // No user or computer is given, so both come from the session: the logged-in user and the
    // ComputerName parameter.
    AddSystemMessage(QStringLiteral("одно"), smtWarning);
    EXPECT_EQ(Column(QStringLiteral("select user_id || '/' || computer_name || '/' || sm_type from system_messages")),
              QStringLiteral("%1/WS-7/W").arg(userId));

    ParamStore()->SetPBNS(QStringLiteral("ComputerName"), QString());
    const int other = AddUser(QStringLiteral("other"));
    // An explicit user is stored as given. The computer name is stored as an empty string and not
    // as null, because in PostgreSQL joining a null with || would make the whole result null.
    AddSystemMessage(QStringLiteral("два"), smtMessage, other, QString());
    EXPECT_EQ(Column(QStringLiteral("select user_id || '/' || computer_name || '/' || sm_type from system_messages "
                                    "where description = 'два'")),
              QStringLiteral("%1//M").arg(other));
}

TEST_F(SystemMessagesTest, WithoutTheProcedureTheCallerGoesOnAndTheLogKeepsTheText)
{
    // The argument types select the function to drop, so they must match its declaration exactly.
    Exec(QStringLiteral("drop function p_add_system_message(char, integer, varchar, text, varchar)"));
    // Losing a system message must not stop the work that reported it. The text goes to the log in
    // its stored one-line form, together with the database error, and no message box appears.
    EXPECT_NO_THROW(AddSystemMessage(QStringLiteral("Потерянное сообщение\r\nвторая строка"), smtError));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from system_messages")).toInt(), 0);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Системное сообщение не записано"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("p_add_system_message"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Потерянное сообщение:&вторая строка"))) << log.toStdString();
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(SystemMessagesTest, TheListTakesTheWholeLastDayAndErrorsOnlyWhenAsked)
{
    // The rows sit around both ends of 10 to 11 March. The filter runs from 10 March 00:00 to 12
    // March 00:00 inclusive, so the first row is a second too early, the last a second too late,
    // and the one at midnight on the 12th still belongs.
    AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-09 23:59:59"));
    const int first = AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-10 00:00:00"));
    const int warning = AddMessage(QStringLiteral("W"), QStringLiteral("2024-03-11 23:59:59"));
    const int boundary = AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-12 00:00:00"));
    AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-12 00:00:01"));

    TSystemMessageList list(db());
    list.Refresh(QDate(2024, 3, 10), QDate(2024, 3, 11), false);
    QStringList ids;
    for (list.Query().First(); !list.Query().Eof(); list.Query().Next())
        ids << list.Query().FBNS(QStringLiteral("sm_id"));
    // Newest first, by descending id and not by date.
    EXPECT_EQ(ids, QStringList({QString::number(boundary), QString::number(warning), QString::number(first)}));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("sm_type_desc")).DisplayLabel(), QStringLiteral("Тип сообщения"));
    EXPECT_FALSE(list.Query().FieldByName(QStringLiteral("description")).Visible());

    list.Query().Locate(QStringLiteral("sm_id"), boundary);
    // With errors only, the warning drops out and two of the three rows remain.
    list.Refresh(QDate(2024, 3, 10), QDate(2024, 3, 11), true);
    EXPECT_EQ(list.Query().RecordCount(), 2);
    EXPECT_EQ(list.Query().FBNI(QStringLiteral("sm_id")), boundary); // stays on the message it was on
    // Compared character by character, including the three spaces before INNER JOIN. The upper
    // bound is the day after the last one asked for, which is how the whole of that day gets in.
    EXPECT_EQ(SystemMessagesSQL(QDate(2024, 3, 10), QDate(2024, 3, 11), true),
              QStringLiteral("SELECT sm.*, u.user_name AS user_name, smt.description AS sm_type_desc FROM "
                             "(system_messages sm LEFT OUTER JOIN s_users u ON sm.user_id = u.user_id)   INNER JOIN "
                             "system_message_types smt ON smt.sm_type = sm.sm_type WHERE sm.create_date between "
                             "date '2024-03-10' AND date '2024-03-12' AND sm.sm_type = 'E' ORDER BY sm.sm_id desc"));
}

TEST_F(SystemMessagesTest, RefreshingMarksTheNewestErrorSeenForThisRunOnly)
{
    TSystemMessageList list(db());
    // With an empty table the mark is set to 0.
    list.Refresh(QDate(2024, 3, 10), QDate(2024, 3, 10), false);
    EXPECT_EQ(ParamStore()->GetPBNI(LastShowedSystemMessageIdParam()), 0);
    EXPECT_FALSE(ParamStore()->IsPersistent(LastShowedSystemMessageIdParam()));

    AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-01 10:00:00"));
    const int newest = AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-02 10:00:00"));
    AddMessage(QStringLiteral("W"), QStringLiteral("2024-03-03 10:00:00"));
    // The range holds none of the messages, yet the newest error is marked: the mark looks at the
    // whole table and not at the rows listed. The warning has a higher id but does not count.
    list.Refresh(QDate(2024, 3, 10), QDate(2024, 3, 10), false);
    EXPECT_EQ(LastSystemMessageId(), newest);
    EXPECT_EQ(ParamStore()->GetPBNI(LastShowedSystemMessageIdParam()), newest);
}

TEST_F(SystemMessagesTest, TheViewerShowsATextOnTwoLinesAndAnHtmlMessageFromItsFile)
{
    // Sends the viewer's preview folder into the test's own folder, where its removal can be
    // checked at the end.
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.path());
    AddMessage(QStringLiteral("E"), QStringLiteral("2024-03-10 10:00:00"), QStringLiteral("раз:&два"));
    AddMessage(QStringLiteral("M"), QStringLiteral("2024-03-10 11:00:00"), QStringLiteral("<b>Отчет</b>"),
               QStringLiteral("HTML"));
    TSystemMessageList list(db());
    list.Refresh(QDate(2024, 3, 10), QDate(2024, 3, 10), false);
    // The list is newest first, so the last row is the text message and the first is the HTML one.
    list.Query().Last();
    {
        // Kept in an inner block so that the viewer is destroyed before the check that its preview
        // folder is gone.
        TfrmSystemMessage viewer(list.Query());
        EXPECT_FALSE(viewer.ShowsHtml());
        EXPECT_EQ(viewer.edDescription->toPlainText(), QStringLiteral("раз\nдва"));
        // Moving the list is enough: the viewer changes over to the HTML panel without being
        // called.
        list.Query().First();
        EXPECT_TRUE(viewer.ShowsHtml());
        EXPECT_TRUE(viewer.htmlPanel->toPlainText().contains(QStringLiteral("Отчет")));
        EXPECT_FALSE(QDir(viewer.PreviewFolder()).entryList({QStringLiteral("~file*.html")}).isEmpty());
    }
    EXPECT_FALSE(QDir(m_dir.file(QStringLiteral("system_message_preview"))).exists());
}

TEST_F(SystemMessagesTest, TheListWindowShowsItsFourColumnsInOrder)
{
    // Dated now, so that it falls within the days the window shows when it opens. It must exist
    // before the form is built, since the test asks for no refresh.
    AddMessage(QStringLiteral("E"), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    TfrmSystemMessages form;
    QTableView* grid = form.grdSystemMessages;
    QStringList captions;
    // Walks the columns by their place on screen and maps each to its model index. The header's
    // count includes hidden sections, so four captions mean the model itself offers just four
    // columns.
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual)
        captions << grid->model()->headerData(grid->horizontalHeader()->logicalIndex(visual), Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Дата/Время"), QStringLiteral("Тип сообщения"),
                                     QStringLiteral("Пользователь"), QStringLiteral("Имя компьютера")}));
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

// Three messages in memory, for the viewer's buttons.
class MessageNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateOneFieldDataSet(list, QStringLiteral("sm_id"), ftInteger);
        // Descending ids, as in the real list: record 1 has id 3 and record 3 has id 1.
        for (int id : {3, 2, 1}) {
            list.Append();
            list.FieldByName(QStringLiteral("sm_id")).SetAsInteger(id);
            list.Post();
        }
    }

    TKVBClientDataSet list;
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
};

TEST_F(MessageNavigationTest, TheEndsOfTheListAskWhetherToGoOnFromTheOtherEnd)
{
    list.First();
    messages.Answer(IDNO);
    // Already on the first record. The answer No leaves the list where it is, while Yes below
    // wraps to the last one, record 3.
    ShowPriorMessage(list);
    EXPECT_EQ(list.RecNo(), 1);
    messages.Answer(IDYES);
    ShowPriorMessage(list);
    EXPECT_EQ(list.RecNo(), 3);

    messages.Answer(IDNO);
    ShowNextMessage(list);
    EXPECT_EQ(list.RecNo(), 3);
    messages.Answer(IDYES);
    ShowNextMessage(list);
    EXPECT_EQ(list.RecNo(), 1);
    // From record 1 there is a next one, so the list simply moves on without a question.
    ShowNextMessage(list);
    EXPECT_EQ(list.RecNo(), 2);

    // Four questions for five moves. The first two were asked at the start of the list and the
    // last two at its end, so indexes 0 and 2 cover both texts.
    ASSERT_EQ(messages.Messages().size(), 4u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Достигнуто начало списка. Продолжить просмотр с конца?"));
    EXPECT_EQ(messages.Messages()[2].text, QStringLiteral("Достигнут конец списка. Продолжить просмотр с начала?"));
}

} // namespace
