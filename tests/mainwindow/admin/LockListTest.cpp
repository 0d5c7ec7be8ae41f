// The lock list: what it shows and the removal of a lock, also of one gone meanwhile.
#include "core/data/KvbTable.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "mainwindow/admin/LockList.h"
#include "mainwindow/admin/LockListForm.h"

#include "../MainWindowTestSupport.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

// Seeds three locks of two users, inserted in the reverse of the order the list is expected to
// show, so insertion order alone would not satisfy the tests.
class LockListTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        other = AddUser(QStringLiteral("second"));
        AddLock(QStringLiteral("L-DOC"), QStringLiteral("DOC_EDIT"), userId, QStringLiteral("2024-03-01 10:00:00"),
                QStringLiteral("117"));
        AddLock(QStringLiteral("L-CONNECT-2"), QStringLiteral("CONNECT"), other, QStringLiteral("2024-03-01 09:30:00"),
                QString());
        AddLock(QStringLiteral("L-CONNECT-1"), QStringLiteral("CONNECT"), userId, QStringLiteral("2024-03-01 08:00:00"),
                QString());
    }

    // Only the id has its quotes doubled; type, moment and param go in as they are and must hold
    // none. The computer name derives from the user: user 5 gets PC-5. A null param is stored as
    // an empty string.
    void AddLock(const QString& id, const QString& type, int user, const QString& moment, const QString& param)
    {
        // The two-string arg calls fill their places in one pass, so the order matters: %1 and %2
        // first, then the number into both %3, then %4 and %5.
        Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, param) values "
                            "('%1', '%2', %3, 'PC-%3', timestamp '%4', '%5')")
                 .arg(QString(id).replace(QLatin1Char('\''), QStringLiteral("''")), type)
                 .arg(user)
                 .arg(moment, param));
    }

    // Trimmed, so that padding of the stored id cannot disturb the comparison with the joined
    // text.
    QString LockIds() { return Column(QStringLiteral("select trim(lock_id) from locks order by lock_id")); }

    // The rows of the grid as the user sees them: the shown columns in their order.
    static QStringList Shown(TLockListForm& form)
    {
        // The captions become entry 0, so grid row r is found at r + 1.
        QStringList rows;
        QHeaderView* header = form.grdLocks->horizontalHeader();
        QAbstractItemModel* model = form.grdLocks->model();
        QStringList captions;
        for (int v = 0; v < header->count(); ++v) {
            // The header counts by visual position while the model wants the logical column, so a
            // moved column is read where it is seen.
            const int c = header->logicalIndex(v);
            if (!header->isSectionHidden(c))
                captions << model->headerData(c, Qt::Horizontal).toString();
        }
        rows << captions.join(QLatin1Char('|'));
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int v = 0; v < header->count(); ++v) {
                const int c = header->logicalIndex(v);
                if (!header->isSectionHidden(c))
                    cells << model->index(r, c).data().toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    int other = 0;
};

TEST_F(LockListTest, TheListShowsTheLocksByTypeAndTimeUnderTheirCaptions)
{
    TLockListForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Наложенные блокировки"));
    EXPECT_EQ(form.btOk->text(), QStringLiteral("Снять блокировку"));
    EXPECT_EQ(form.btCancel->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(form.pnlFilters->Grid(), form.grdLocks);
    const QStringList shown = Shown(form);
    // One caption line plus three locks. An assertion, because the at() calls below need all four
    // entries.
    ASSERT_EQ(shown.size(), 4) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shown.at(0), QStringLiteral("Имя пользователя|Имя компьютера|Дата/Время наложения блокировки|"
                                          "Тип блокировки|Параметр"));
    EXPECT_TRUE(shown.at(1).startsWith(QStringLiteral("tester|PC-%1|").arg(userId))) << shown.at(1).toStdString();
    // The closing bar stands before an empty last cell: this lock has no parameter. The time cell
    // in between is left unchecked.
    EXPECT_TRUE(shown.at(1).endsWith(QStringLiteral("|В системе|"))) << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(2).startsWith(QStringLiteral("second|"))) << shown.at(2).toStdString();
    EXPECT_TRUE(shown.at(3).endsWith(QStringLiteral("|Редактирование документа|117"))) << shown.at(3).toStdString();
}

TEST_F(LockListTest, RemovingAsksAndRemovesOnlyTheCurrentLockOnYes)
{
    TLockListForm form;
    form.show();
    // Row 1 is the CONNECT lock of 09:30, after the one of 08:00.
    form.grdLocks->selectRow(1);
    ASSERT_EQ(form.List().CurrentLockId(), QStringLiteral("L-CONNECT-2"));

    // The answer is set before the click, because click() runs the handler before it returns.
    // Answer 7 leaves the lock in place, answer 6 below removes it.
    messages.Answer(7);
    form.btOk->click();
    EXPECT_EQ(LockIds(), QStringLiteral("L-CONNECT-1,L-CONNECT-2,L-DOC"));
    EXPECT_TRUE(form.isVisible());

    messages.Answer(6);
    form.btOk->click();
    EXPECT_EQ(LockIds(), QStringLiteral("L-CONNECT-1,L-DOC"));
    // The texts add up over both clicks; exactly two means that no other message followed the
    // removal.
    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Вы уверены, что требуется снять блокировку ?"),
                                           QStringLiteral("Вы уверены, что требуется снять блокировку ?")}));
    // The list is read anew and the window stays open.
    EXPECT_EQ(form.grdLocks->model()->rowCount(), 2);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(LogText().contains(QStringLiteral("Вы уверены, что требуется снять блокировку ?")));
}

TEST_F(LockListTest, ALockGoneMeanwhileIsNoErrorAndTheListIsReadAnew)
{
    TLockListForm form;
    form.show();
    // No row was selected here: the first one is current as soon as the window is shown.
    ASSERT_EQ(form.List().CurrentLockId(), QStringLiteral("L-CONNECT-1"));
    // Deleted behind the form's back, so its grid still holds three rows when the button is
    // clicked.
    Exec(QStringLiteral("delete from locks where lock_id = 'L-CONNECT-1'"));
    messages.Answer(6);
    form.btOk->click();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Вы уверены, что требуется снять блокировку ?")});
    EXPECT_EQ(LockIds(), QStringLiteral("L-CONNECT-2,L-DOC"));
    // Two rows prove the new reading; the old contents would still give three.
    EXPECT_EQ(form.grdLocks->model()->rowCount(), 2);
}

TEST_F(LockListTest, TheLockIdIsBoundNotPastedIntoTheStatement)
{
    // Pasted between quotes, this id would remove every lock.
    const QString crafted = QStringLiteral("x' or 'a'='a");
    // AddLock doubles the quotes, so the id is stored literally. Pasted, the condition would read
    // lock_id = 'x' or 'a'='a', which is true for each row.
    AddLock(crafted, QStringLiteral("DOC_EDIT"), userId, QStringLiteral("2024-03-02 10:00:00"), QString());
    TLockList list(db());
    list.RemoveLock(crafted);
    // The crafted row is gone and the three seeded ones remain, so the id matched as a plain
    // value.
    EXPECT_EQ(LockIds(), QStringLiteral("L-CONNECT-1,L-CONNECT-2,L-DOC"));
    // An id that matches no row changes nothing.
    list.RemoveLock(QStringLiteral("no-such-lock"));
    EXPECT_EQ(LockIds(), QStringLiteral("L-CONNECT-1,L-CONNECT-2,L-DOC"));
}

TEST_F(LockListTest, CloseEndsTheWindowWithoutAQuestion)
{
    TLockListForm form;
    form.show();
    form.btCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(LockIds(), QStringLiteral("L-CONNECT-1,L-CONNECT-2,L-DOC"));
}

} // namespace
