/*
 * Runs a TDataSetModel over a live query or table in a test database and checks that the item
 * model and the dataset stay in step in both directions. Dataset steps such as Next, Append,
 * Delete and Close must show up as row counts, cell texts and signals. Edits made through setData
 * must move the dataset, put it into edit state and reach the server on submit. The fixture opens
 * the query before the model is built on it, and a QAbstractItemModelTester watches the model
 * throughout each fixture test. The last test needs no database and covers a dataset that dies
 * before its model.
 */
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "core/MsgDialogs.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

namespace {

class DataSetModelTest : public DatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be looked at here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The serial key numbers the rows 1 and 2, which later tests rely on, and the second row's
        // price is NULL to give an empty cell.
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "create table items (id serial primary key, name varchar(30), price numeric(12,2), qty integer);"
            "insert into items (name, price, qty) values ('Акция', 10.50, 3), ('Облигация', null, 1)")))
            << q.lastError().text().toStdString();
        query = std::make_unique<TKVBQuery>(db());
        query->SetSQLText(QStringLiteral("select id, name, price, qty from items order by id"));
        query->Open();
        model = std::make_unique<TDataSetModel>(query.get());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Looks the column up by field name, so a test keeps working when a hidden field shifts the
    // column numbers.
    QString Cell(int row, const char* field) const
    {
        return model->index(row, model->ColumnOfField(QString::fromLatin1(field))).data().toString();
    }

    // Members are destroyed in reverse order: first the tester, then the model it watches, then
    // the query the model was given by raw pointer. Reordering these declarations would let the
    // query go first.
    std::unique_ptr<TKVBQuery> query;
    std::unique_ptr<TDataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DataSetModelTest, ShowsTheRowsAndFieldsOfTheDataSet)
{
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(Cell(0, "name"), QStringLiteral("Акция"));
    EXPECT_EQ(Cell(0, "price"), QStringLiteral("10.5"));
    EXPECT_EQ(Cell(1, "price"), QString());
    // The edit role gives the typed value, here the integer 3, where the display checks above
    // compare text.
    EXPECT_EQ(model->index(0, 3).data(Qt::EditRole), QVariant(3));
    EXPECT_EQ(query->RecNo(), 1) << "reading cells does not move the dataset";

    // The new visibility is checked after a DisableControls and EnableControls pair. With id
    // hidden, three columns remain and name moves from column 1 to column 0; the lookup with NAME
    // shows that case does not matter.
    query->FieldByName(QStringLiteral("id")).SetVisible(false);
    query->DisableControls();
    query->EnableControls();
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->ColumnOfField(QStringLiteral("NAME")), 0);
}

TEST_F(DataSetModelTest, FollowsInsertsDeletesAndClosing)
{
    QSignalSpy current(model.get(), &TDataSetModel::currentRowChanged);
    // The dataset counts records from 1 and the model rows from 0, so moving to the second record
    // signals row 1.
    query->Next();
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 1);

    query->Append();
    EXPECT_EQ(model->rowCount(), 3);
    query->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Пай"));
    EXPECT_EQ(Cell(2, "name"), QStringLiteral("Пай")) << "a pending value shows in its row";
    // The id was not typed in: the serial column assigns 3 on the server, and the cell shows it
    // once the row is posted.
    query->Post();
    EXPECT_EQ(Cell(2, "id"), QStringLiteral("3"));

    query->First();
    query->Delete();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(Cell(0, "name"), QStringLiteral("Облигация"));

    // Closing takes away the columns as well as the rows. Reopening reads two rows, since one of
    // the original two was deleted and one was added.
    query->Close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    query->Open();
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(DataSetModelTest, EditingACellWritesThroughTheDataSet)
{
    ASSERT_TRUE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    // The dataset stands on record 1 at this point. Writing to model row 1 moves it to record 2
    // and starts an edit, which the next setData on the same row continues until submit posts both
    // values together.
    EXPECT_TRUE(model->setData(model->index(1, 2), QStringLiteral("99.95")));
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_TRUE(model->setData(model->index(1, 1), QStringLiteral("Облигация ОФЗ")));
    EXPECT_TRUE(model->submit());
    EXPECT_EQ(Scalar(QStringLiteral("select name || ' ' || price from items where id = 2")).toString(),
              QStringLiteral("Облигация ОФЗ 99.95"));

    QSignalSpy errors(model.get(), &TDataSetModel::errorOccurred);
    EXPECT_FALSE(model->setData(model->index(0, 3), QStringLiteral("много")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("'много' не является целым числом"));
    // The refused value left an edit to be ended, and revert brings the dataset back to browsing.
    model->revert();
    EXPECT_EQ(query->State(), dsBrowse);

    query->SetReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, ARefusedDecimalIsSilentInTheModel)
{
    // The recording service has to be in place before the refused setData, because the field
    // reports the bad decimal through it.
    RecordingMessageService messages;
    ScopedMessageService scope(messages);
    TKVBTable table(db());
    table.SetTableName(QStringLiteral("items"));
    table.Open();
    TDataSetModel tableModel(&table);
    QSignalSpy errors(&tableModel, &TDataSetModel::errorOccurred);
    const int price = tableModel.ColumnOfField(QStringLiteral("price"));
    EXPECT_FALSE(tableModel.setData(tableModel.index(0, price), QStringLiteral("1,5")));
    EXPECT_EQ(errors.count(), 0) << "the message was shown by the field already";
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Неверное число."));
    EXPECT_TRUE(tableModel.setData(tableModel.index(0, price), QStringLiteral("1.5")));
    EXPECT_TRUE(tableModel.submit());
    // The column is numeric(12,2), so the accepted 1.5 is stored and read back as 1.50.
    EXPECT_EQ(Scalar(QStringLiteral("select price::text from items where id = 1")).toString(), QStringLiteral("1.50"));
}

TEST(DataSetModel, ForgetsADestroyedDataSet)
{
    TDataSetModel model;
    {
        // The inner scope destroys the query while the model still refers to it; afterwards the
        // model must report no dataset and no rows.
        TKVBQuery q;
        model.SetDataSet(&q);
        EXPECT_EQ(model.DataSet(), &q);
    }
    EXPECT_EQ(model.DataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
