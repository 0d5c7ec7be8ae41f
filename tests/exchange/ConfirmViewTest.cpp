// The delivery confirmations window: the period's bounds, a wrong date, the
// message kept across a refresh and a reopening, the result texts and the
// package blocks of a message.
#include "../documents/DocumentsTestSupport.h"
#include "ErrorOf.h"
#include "core/Clock.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "exchange/windows/ConfirmList.h"
#include "exchange/windows/ConfirmViewForm.h"

#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Runs the window's tests on a clock set to 18 June 2025, 10:30, so "today" and "yesterday" are
// known days. The helpers insert rows straight into the confirmation tables and return the ids the
// database gave them; the tests compare what the list shows with those ids.
class ConfirmView : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp does not end this one, so it is checked here.
        // TearDown still runs afterwards, when resetting the empty scoped pointer does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 18), QTime(10, 30)));
        scoped = std::make_unique<ScopedClock>(*clock);
    }
    void TearDown() override
    {
        // The scoped clock was built on *clock, so it goes first, and before the base class cleans
        // up. The order of the two members below gives the same order on destruction.
        scoped.reset();
        DocumentsTest::TearDown();
    }

    int AddMessage(const QString& type, const QString& moment)
    {
        // The two-text arg fills %1 and %2 in one pass, and the next arg takes the lowest place
        // left, %3. The quotes are in the statement, so callers pass bare text.
        return Scalar(QStringLiteral("insert into confirm_messages (msg_type, RECEPT_TIME, user_id, computer_name, "
                                     "CONTRAGENT, MAIL, SUBJ) values ('%1', timestamp '%2', %3, 'WS-1', "
                                     "'KVB000000000 Депозитарий', 'dep@example.org', 'Квитанция') returning msg_id")
                          .arg(type, moment)
                          .arg(userId))
            .toInt();
    }
    int AddPackage(int message, const QString& name, const QString& results)
    {
        // The results go in as written, without added quotes, because one argument fills three
        // columns and any of them may be null. Callers pass three SQL values in column order:
        // document type, decryption, unpacking.
        return Scalar(QStringLiteral("insert into confirm_packages (msg_id, ped_id, pkg_name, val_doc_type, "
                                     "val_decrypt, val_unpack) values (%1, 'P1', '%2', %3) returning pkg_id")
                          .arg(message)
                          .arg(name, results))
            .toInt();
    }
    void AddFile(int package, const QString& name, const QString& result)
    {
        Exec(QStringLiteral("insert into confirm_files (pkg_id, cfile_fid, cfile_name, proc_result) "
                            "values (%1, 'F', '%2', '%3')")
                 .arg(package)
                 .arg(name, result));
    }

    // The ids of the listed messages, in order.
    static QString Listed(TConfirmList& list)
    {
        QStringList ids;
        TKVBQuery& query = list.Query();
        // The walk moves the list's own query, whose position decides which message is current.
        // The record number is put back so that checking a list does not change the selection
        // under test.
        const int current = query.RecNo();
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("msg_id")).AsString();
        query.SetRecNo(current);
        return ids.join(QLatin1Char(','));
    }

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
};

TEST_F(ConfirmView, ThePeriodHoldsItsDaysWholeUpToTheNextDaysStart)
{
    // The rows sit on both sides of the bounds: one a millisecond before 17 June, one at its very
    // start, one a millisecond before 19 June and one at its start.
    const int before = AddMessage("CONFH", "2025-06-16 23:59:59.999");
    const int first = AddMessage("CONFH", "2025-06-17 00:00:00");
    const int lateToday = AddMessage("ERRH", "2025-06-18 23:59:00");
    const int lastMoment = AddMessage("CONFH", "2025-06-18 23:59:59.999");
    const int tomorrow = AddMessage("CONFH", "2025-06-19 00:00:00");
    struct Case
    {
        QDate begin, end;
        QList<int> expected;
    };
    // An end date of 18 June takes in everything before 19 June 00:00, so 23:59:59.999 is listed
    // and the next midnight is not. The last case has its end before its beginning and expects an
    // empty list, not an error.
    const Case cases[] = {
        {QDate(2025, 6, 17), QDate(2025, 6, 18), {first, lateToday, lastMoment}},
        {QDate(2025, 6, 18), QDate(2025, 6, 18), {lateToday, lastMoment}},
        {QDate(2025, 6, 16), QDate(2025, 6, 16), {before}},
        {QDate(2025, 6, 19), QDate(2025, 6, 25), {tomorrow}},
        {QDate(2025, 6, 18), QDate(2025, 6, 17), {}},
    };
    // The same list is refreshed for every case, so rows left over from the previous period would
    // show up too.
    TConfirmList list(db());
    for (const Case& c : cases) {
        list.Refresh(c.begin, c.end);
        QStringList expected;
        for (int id : c.expected)
            expected << QString::number(id);
        EXPECT_EQ(Listed(list).toStdString(), expected.join(QLatin1Char(',')).toStdString())
            << c.begin.toString(Qt::ISODate).toStdString() << ".." << c.end.toString(Qt::ISODate).toStdString();
    }
    // The window opens on yesterday and today and remembers a period given to it.
    ParamStore()->SetPBNS(QStringLiteral("CONFIRM_LIST_BEGIN_DATE"), QString());
    ParamStore()->SetPBNS(QStringLiteral("CONFIRM_LIST_END_DATE"), QString());
    TConfirmViewForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Уведомление о доставке"));
    // With both settings empty the period comes from the clock: 17 to 18 June. The message of
    // 23:59 is listed although the clock stands at 10:30, since whole days count.
    EXPECT_EQ(Listed(form.List()).toStdString(),
              QStringLiteral("%1,%2,%3").arg(first).arg(lateToday).arg(lastMoment).toStdString());
    EXPECT_EQ(form.List().Query().FieldByName(QStringLiteral("msg_text")).AsString(),
              QStringLiteral("Уведомление о получении \"Пакета Электронных Документов\""));
    form.edBeginDate->SetDate(QDate(2025, 6, 19));
    form.edEndDate->SetDate(QDate(2025, 6, 20));
    form.Refresh();
    EXPECT_EQ(Listed(form.List()).toStdString(), QString::number(tomorrow).toStdString());
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("CONFIRM_LIST_BEGIN_DATE")), QStringLiteral("19.06.2025"));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("CONFIRM_LIST_END_DATE")), QStringLiteral("20.06.2025"));
}

TEST_F(ConfirmView, AWrongDateLeavesTheListAndThePeriodAsTheyWere)
{
    const int message = AddMessage("CONFH", "2025-06-18 09:00:00");
    TConfirmViewForm form;
    ASSERT_EQ(Listed(form.List()), QString::number(message));
    for (TkvbDateEdit* edit : {form.edBeginDate, form.edEndDate}) {
        // The old text is put back after each try, so the second pass has a wrong end date alone
        // and cannot fail because of the first.
        const QString before = edit->text();
        edit->setText(QStringLiteral("31.02.2025"));
        EXPECT_EQ(ErrorOf([&] { form.Refresh(); }), QStringLiteral("Дата 31.02.2025 указана неверно"));
        EXPECT_EQ(Listed(form.List()), QString::number(message));
        edit->setText(before);
    }
    form.edBeginDate->setText(QString());
    // An empty date is refused as well; the empty text leaves two spaces in a row in the message.
    EXPECT_EQ(ErrorOf([&] { form.Refresh(); }).toStdString(), "Дата  указана неверно");
    // Neither opening the window nor the refused refreshes may store a period.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("CONFIRM_LIST_BEGIN_DATE")), QString());
}

TEST_F(ConfirmView, TheSelectedMessageIsSelectedAgainAfterARefreshAndAReopening)
{
    AddMessage("CONFH", "2025-06-17 08:00:00");
    // The middle of three messages is used, so that falling back to the first or last row cannot
    // pass for a kept selection.
    const int second = AddMessage("ERRH", "2025-06-17 09:00:00");
    AddMessage("CONFH", "2025-06-18 08:00:00");
    {
        TConfirmViewForm form;
        form.show();
        form.grdConfirms->selectRow(1);
        EXPECT_EQ(form.List().CurrentMessageId(), second);
        form.Refresh();
        EXPECT_EQ(form.List().CurrentMessageId(), second);
        // The window is closed and destroyed before the next one is built, so the selection can
        // reach it through the stored position alone.
        form.reject();
    }
    EXPECT_EQ(ParamStore()->GetPBNID(QStringLiteral("CONFIRM_LIST_POSITION"), -1), second);
    TConfirmViewForm reopened;
    EXPECT_EQ(reopened.List().CurrentMessageId(), second);
    // Outside the period the list starts on its first message.
    reopened.edBeginDate->SetDate(QDate(2025, 6, 18));
    reopened.Refresh();
    EXPECT_NE(reopened.List().CurrentMessageId(), second);
}

TEST(ConfirmResults, ReadAsTheUserReadsThem)
{
    // Each code word is replaced inside longer text too, with the rest kept. Lower-case "success"
    // comes back unchanged, so the match is case-sensitive, and empty text stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"SUCCESS", "Успешно"},
        {"ERROR", "Ошибка"},
        {"ERROR: подпись; SUCCESS", "Ошибка: подпись; Успешно"},
        {"success", "success"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(ConfirmResultText(QString::fromUtf8(stored)).toStdString(), shown) << stored;
}

TEST_F(ConfirmView, AMessageShowsOneFoldedBlockPerPackageWithItsFiles)
{
    const int message = AddMessage("ERRH", "2025-06-18 12:00:00");
    // The third value is the unpacking result, so this package must later read "Успешно" for
    // decryption and "Ошибка" for unpacking.
    const int first = AddPackage(message, "pkg_a.zip", "'SUCCESS', 'SUCCESS', 'ERROR'");
    AddFile(first, "order1.xml", "SUCCESS");
    AddFile(first, "order2.xml", "ERROR");
    AddPackage(message, "pkg_b.zip", "'SUCCESS', null, null");
    const int empty = AddMessage("CONFH", "2025-06-18 13:00:00");

    TConfirmViewForm form;
    // The list starts on the earlier message, 12:00 before 13:00. The description window below is
    // given the query and shows the record it stands on, so this has to hold first.
    ASSERT_EQ(form.List().CurrentMessageId(), message);
    TConfirmEventForm event(form.List().Query());
    EXPECT_EQ(event.windowTitle(), QStringLiteral("Описание сообщения"));
    EXPECT_EQ(event.FieldEdit(QStringLiteral("Пользователь"))->text(), QStringLiteral("tester"));
    EXPECT_EQ(event.FieldEdit(QStringLiteral("Отправитель"))->text(), QStringLiteral("KVB000000000 Депозитарий"));
    EXPECT_EQ(event.FieldEdit(QStringLiteral("Наименование служебного сообщения"))->text(),
              QStringLiteral("Уведомление об ошибке при обработке \"Пакета Электронных Документов\""));
    ASSERT_EQ(event.PackageBlocks().size(), 2u);
    EXPECT_EQ(event.PackageBlocks()[0]->Caption(),
              QStringLiteral("Наименование пакета электронных документов: pkg_a.zip"));
    EXPECT_TRUE(event.PackageBlocks()[0]->Collapsed());
    EXPECT_EQ(event.PackageBlocks()[1]->Caption(),
              QStringLiteral("Наименование пакета электронных документов: pkg_b.zip"));
    // The table is found by its object name within the first block, so rows of another package
    // could not be counted here.
    auto* files = event.PackageBlocks()[0]->findChild<QTableWidget*>(QStringLiteral("grdFiles"));
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->rowCount(), 2);
    EXPECT_EQ(files->item(1, 0)->text(), QStringLiteral("order2.xml"));
    EXPECT_EQ(files->item(1, 1)->text(), QStringLiteral("Ошибка"));
    const std::vector<TConfirmPackage> packages = ReadConfirmPackages(message);
    // The size is asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].unpacking, QStringLiteral("Ошибка"));
    EXPECT_EQ(packages[0].decryption, QStringLiteral("Успешно"));
    // A package without files is still returned, with an empty file list.
    EXPECT_TRUE(packages[1].files.empty());

    // Moving the query to the message without packages changes what the next window describes; it
    // must open with no blocks at all.
    form.List().Query().Locate(QStringLiteral("msg_id"), empty);
    TConfirmEventForm none(form.List().Query());
    EXPECT_TRUE(none.PackageBlocks().empty());
}

} // namespace
