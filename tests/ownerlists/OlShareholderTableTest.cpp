// The shareholder table of an owner list: which shareholders it shows by
// register-list category, account and the replaced-clients box, and the texts
// it computes per shareholder.
#include "OwnerListModelSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlShareholderTable.h"

#include <QCheckBox>

namespace {

// The helpers insert rows straight into the database and return their ids. The tests call them
// before creating TDBOrder62, so the document is opened over finished rows.
class OlShareholderTable : public OwnerListModelTest
{
protected:
    // An empty category is stored as SQL null, which is how a test makes a list without category.
    // The value is quoted beforehand, so %4 stands bare in the statement.
    int AddList(int docId, const QString& category, const QString& account)
    {
        const int list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c, register_list_category) "
                            "values (%1, %2, %3, %4)")
                 .arg(list)
                 .arg(docId)
                 .arg(Quoted(account), category.isEmpty() ? QStringLiteral("null") : Quoted(category)));
        return list;
    }

    // The shareholder's category is separate from that of its list. The name is made from the
    // code, A1 giving "Имя A1", and short_name is left unset; an empty payment becomes null.
    int AddShareholder(int list, const QString& code, const QString& category, const QString& payment = QString())
    {
        const int holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "sh_dtl_code, name, payment_from_nominee) values (%1, %2, '%3', %4, %5, %6)")
                 .arg(holder)
                 .arg(list)
                 .arg(category, Quoted(code), Quoted(QStringLiteral("Имя ") + code),
                      payment.isEmpty() ? QStringLiteral("null") : Quoted(payment)));
        return holder;
    }

    // Adds a balance without blocked rows unless a category is given; then one row of that
    // category, BLK or FRZ, is tied to it.
    int AddPlainBalance(int holder, const QString& security, const QString& quantity, const char* blocked = nullptr)
    {
        const int balance = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code, total_quantity) values (%1, %2, '%3', '%4')")
                 .arg(balance)
                 .arg(holder)
                 .arg(security, quantity));
        if (blocked)
            Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                                "blocked_quantity) values (%1, %2, '%3', '1')")
                     .arg(NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id")))
                     .arg(balance)
                     .arg(QLatin1String(blocked)));
        return balance;
    }

    // The sh_dtl_code of every row the table shows, in order.
    static QString Shown(TfrmOlShareholderTable& table)
    {
        // Walks the table's own cursor and leaves it at the end, so a test that needs a current
        // row calls First() afterwards.
        QStringList codes;
        TDataSet* rows = table.Tbl();
        for (rows->First(); !rows->Eof(); rows->Next())
            codes << rows->FieldByName(QStringLiteral("sh_dtl_code")).AsString();
        return codes.join(QLatin1Char(','));
    }

    // Finding columns by caption keeps the tests independent of their order; -1 means there is no
    // such caption.
    static int Column(const char* caption)
    {
        const auto& columns = TOlShareholderColumns::Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (QString::fromUtf8(columns.at(i).caption) == QString::fromUtf8(caption))
                return i;
        return -1;
    }
};

// Three filters are tried in turn on two lists: by list category, by account and by the
// replaced-clients box. C1 is marked DEL inside a CHN list, which keeps the list's category and
// the shareholder's apart.
TEST_F(OlShareholderTable, TheCategoryAndAccountChooseTheShownShareholders)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int added = AddList(docId, QStringLiteral("ADD"), QStringLiteral("ACC1"));
    const int changed = AddList(docId, QStringLiteral("CHN"), QStringLiteral("ACC2"));
    AddShareholder(added, QStringLiteral("A1"), QStringLiteral("ADD"));
    AddShareholder(changed, QStringLiteral("C1"), QStringLiteral("DEL"));
    AddShareholder(changed, QStringLiteral("C2"), QStringLiteral("ADD"));
    TDBOrder62 doc(docId);
    TfrmOlShareholderTable table;
    table.InitializeSHTableFrame(&doc, true, nullptr, nullptr, true);
    EXPECT_TRUE(table.pnlShowReplaceClient->isVisibleTo(&table));

    // Two empty arguments set no limit, so the shareholders of both lists are shown.
    table.OpenCurrentOL(QString(), QString());
    EXPECT_EQ(Shown(table), QStringLiteral("A1,C1,C2"));
    // Unticking the box hides C1, whose own category is DEL, at once and without reopening the
    // list.
    table.cbShowReplaceClient->setChecked(false);
    EXPECT_EQ(Shown(table), QStringLiteral("A1,C2"));
    table.cbShowReplaceClient->setChecked(true);

    // The category is matched without regard to case and against the list, not the shareholder: C2
    // stays although its own category is ADD, and A1 goes because its list is ADD.
    table.OpenCurrentOL(QStringLiteral("chn"), QString());
    EXPECT_EQ(Shown(table), QStringLiteral("C1,C2"));
    // The deleted client's row is grey; the operation column names it.
    table.Tbl()->First();
    // Row 0 is C1 and row 1 is C2; the second one has no background of its own, so the grey
    // belongs to the deleted client alone.
    const QModelIndex first = table.Columns()->index(0, Column("Операция"));
    EXPECT_EQ(first.data().toString(), QStringLiteral("Удаление"));
    EXPECT_TRUE(first.data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(table.Columns()->index(1, 0).data(Qt::BackgroundRole).isValid());

    table.OpenCurrentOL(QString(), QStringLiteral("ACC1"));
    EXPECT_EQ(Shown(table), QStringLiteral("A1"));
    EXPECT_EQ(table.RegisterListId(), added);
    EXPECT_FALSE(table.ListIsEmpty());

    // DEL is the category of a shareholder here but not of a list, so nothing is found. With no
    // row to stand on, both ids are -1.
    table.OpenCurrentOL(QStringLiteral("DEL"), QString());
    EXPECT_EQ(Shown(table), QString());
    EXPECT_TRUE(table.ListIsEmpty());
    EXPECT_EQ(table.RegisterListId(), -1);
    EXPECT_EQ(table.ShareholderID(), -1);
}

// A search by category cannot place a list whose category is null, so it raises an exception
// instead of leaving the list out in silence. Given an account and no category, the same table
// opens that list.
TEST_F(OlShareholderTable, AListWithoutCategoryIsReportedWhenNoAccountIsGiven)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    AddShareholder(AddList(docId, QString(), QStringLiteral("ACC1")), QStringLiteral("A1"), QStringLiteral("ADD"));
    TDBOrder62 doc(docId);
    TfrmOlShareholderTable table;
    // With both flags false the panel of the replaced-clients box is hidden, whereas the test
    // above passes true for both and sees it.
    table.InitializeSHTableFrame(&doc, false, nullptr, nullptr, false);
    EXPECT_FALSE(table.pnlShowReplaceClient->isVisibleTo(&table));
    try {
        table.OpenCurrentOL(QStringLiteral("ADD"), QString());
        // Reached only if nothing was thrown; FAIL() ends the test there.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("У register_list не заполнено поле register_list_category"));
    }
    table.OpenCurrentOL(QString(), QStringLiteral("ACC1"));
    EXPECT_EQ(Shown(table), QStringLiteral("A1"));
}

// Three shareholders cover the cases: A1 has two balances, the second blocked; A2 has one with a
// part in delivery; A3 has none. Their payment values are "y", "1" and "N".
TEST_F(OlShareholderTable, TheComputedTextsOfEachShareholder)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int list = AddList(docId, QStringLiteral("ADD"), QStringLiteral("ACC1"));
    const int two = AddShareholder(list, QStringLiteral("A1"), QStringLiteral("ADD"), QStringLiteral("y"));
    AddPlainBalance(two, QStringLiteral("SEC1"), QStringLiteral("10"));
    AddPlainBalance(two, QStringLiteral("SEC2"), QStringLiteral("5"), "BLK");
    const int frozen = AddShareholder(list, QStringLiteral("A2"), QStringLiteral("ADD"), QStringLiteral("1"));
    AddPlainBalance(frozen, QStringLiteral("SEC1"), QStringLiteral("3"), "FRZ");
    AddShareholder(list, QStringLiteral("A3"), QStringLiteral("ADD"), QStringLiteral("N"));
    TDBOrder62 doc(docId);
    TfrmOlShareholderTable table;
    table.InitializeSHTableFrame(&doc, true, nullptr, nullptr, true);
    table.OpenCurrentOL(QString(), QString());
    // Fatal on purpose: the checks below address the shareholders by row number, 0 to 2, and mean
    // nothing in another order.
    ASSERT_EQ(Shown(table), QStringLiteral("A1,A2,A3"));

    TOlShareholderColumns& columns = *table.Columns();
    // Reads what the grid would display, through the column model and not from the data set's
    // fields.
    const auto text = [&](int row, const char* caption) { return columns.index(row, Column(caption)).data().toString(); };
    // Every balance of the shareholder is told, and a blocked row on the
    // second one is enough for the encumbrance flag.
    EXPECT_EQ(text(0, "Код ценной бумаги. Количество"), QStringLiteral("SEC1  10 шт.; SEC2  5 шт."));
    EXPECT_EQ(text(0, "Есть обременения"), QStringLiteral("Да"));
    EXPECT_EQ(text(0, "Есть ЦБ в поставке"), QStringLiteral("Нет"));
    // "y" is understood in lower case as "Да" and "N" as "Нет", while "1" is neither and is shown
    // as stored.
    EXPECT_EQ(text(0, "Перечисление дохода через расчетный счет КВБ"), QStringLiteral("Да"));
    // No short name was inserted, so the column falls back to the full name.
    EXPECT_EQ(text(0, "Краткое наименование / имя"), QStringLiteral("Имя A1"));
    EXPECT_EQ(text(0, "Операция"), QStringLiteral("Регистрация"));
    EXPECT_EQ(text(1, "Код ценной бумаги. Количество"), QStringLiteral("SEC1  3 шт."));
    // A row in delivery does not count as an encumbrance, nor did A1's blocked row count as
    // delivery: each flag looks at its own category.
    EXPECT_EQ(text(1, "Есть обременения"), QStringLiteral("Нет"));
    EXPECT_EQ(text(1, "Есть ЦБ в поставке"), QStringLiteral("Да"));
    EXPECT_EQ(text(1, "Перечисление дохода через расчетный счет КВБ"), QStringLiteral("1"));
    // Without balances the text is empty, with no leftover separator.
    EXPECT_EQ(text(2, "Код ценной бумаги. Количество"), QString());
    EXPECT_EQ(text(2, "Перечисление дохода через расчетный счет КВБ"), QStringLiteral("Нет"));
    // The stored add_info of the row is shown as the balance text.
    table.Tbl()->First();
    EXPECT_EQ(table.Tbl()->FieldByName(QStringLiteral("add_info")).DisplayText(),
              QStringLiteral("SEC1  10 шт.; SEC2  5 шт."));
    // The id follows the cursor, which First() has put on A1.
    EXPECT_EQ(table.ShareholderID(), two);
    EXPECT_EQ(columns.headerData(Column("Есть обременения"), Qt::Horizontal).toString(),
              QStringLiteral("Есть обременения"));
    // The last column of the model is kept out of sight, while the operation column stays visible.
    EXPECT_TRUE(table.grid->isColumnHidden(columns.columnCount() - 1));
    EXPECT_FALSE(table.grid->isColumnHidden(Column("Операция")));
}

} // namespace
