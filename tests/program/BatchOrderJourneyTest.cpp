// The mapped Batch orders through the program as InstallProgram() installs
// it, on a copy of the database the real chain makes: the program writes an
// order 97 through its converter, and refuses, as it always has, to load an
// order 97 file or to copy an order 94, leaving the database as it was.
#include "ProgramWalkSupport.h"

#include "documents/manager/DocManager.h"

namespace {

class BatchOrderJourney : public ProgramWalk
{
protected:
    // A stored order of the descriptor dated today, with the body rows of the
    // statements (%1 = its id); its id.
    int StoredOrder(int orderDescId, const QString& number, const QString& rows)
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'ORDER', "
                                              "'%1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                                   .arg(number))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) values (%1, %2, 'KVB000000000', 'MC0001200000', '%3', current_date, "
                            "current_date, current_date + 4)")
                 .arg(doc)
                 .arg(orderDescId)
                 .arg(number));
        Exec(rows.arg(doc));
        return doc;
    }

    // Counts and digests of the tables a load writes.
    QString Digest()
    {
        QStringList parts;
        for (const char* table : {"documents", "orders", "order97", "order97_change_rule", "order_emails"})
            parts << Scalar(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, ',' order by "
                                           "x::text)), '') from %1 x")
                                .arg(QLatin1String(table)))
                         .toString();
        return parts.join(QLatin1Char('|'));
    }
};

const char kRules97[] =
    "insert into order97 (doc_id, reciv_code) values (%1, 'MC0001200000');"
    "insert into order97_change_rule (order_change_rule_id, doc_id, priority, prolong, send_mode, oper_type, reciv_bic) "
    "values (-%1 * 10 - 1, %1, 1, 'Y', '2', '3', 'BANKRUMMXXX'), (-%1 * 10 - 2, %1, 2, 'N', '1', '1', null);"
    "insert into order_emails (email_id, order_change_rule_id, doc_id, email_name) values "
    "(-%1 * 10 - 1, -%1 * 10 - 1, %1, 'a@example.ru'), (-%1 * 10 - 2, -%1 * 10 - 1, %1, 'b@example.ru'), "
    "(-%1 * 10 - 3, -%1 * 10 - 2, %1, 'c@example.ru')";

// The program writes an order 97 and refuses to load its file again, as it
// refuses every order 97 file: the user is told so and neither a document nor
// a row of the order stays.
TEST_F(BatchOrderJourney, AWrittenOrder97FileIsRefusedAndLeavesTheDatabaseAsItWas)
{
    const int source = StoredOrder(513, QStringLiteral("J-97-1"), QString::fromLatin1(kRules97));
    const QString file = m_folder->dir().file(QStringLiteral("order97.xml"));
    QString before;
    QString after;
    Walk([&](TfrmMain& window) {
        DocToXMLFile(source, file, false, QStringLiteral("XML"));
        before = Digest();
        dialogs.openFiles = {file};
        Trigger(window, "acLoadFromFile");
        after = Digest();
    });
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("<addresses><address><e_mail>a@example.ru</e_mail></address>"));
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(MessageTexts().join(QLatin1Char('/')).contains(
        QStringLiteral("с документом типа 97 не загружен в ПО ТАЛВ, так как формат данного сообщения не поддерживается")))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// The program does not copy an order 94: the user is told so, and the order's
// accounts and sections stay the only ones.
TEST_F(BatchOrderJourney, ACopyOfAnOrder94IsRefused)
{
    const int source = StoredOrder(
        168, QStringLiteral("J-94-1"),
        QStringLiteral("insert into order94 (doc_id, deponent_c, oper_type) values (%1, 'MC0001200000', '1');"
                       "insert into order94_depo_account (depo_account_id, doc_id, all_depo_acc_c, dep_acc_c, "
                       "all_sec_c) values (-%1 * 10 - 1, %1, 'N', 'ACC000000001', 'N');"
                       "insert into order94_depo_account_section (depo_account_section_id, depo_account_id, doc_id, "
                       "sec_c) values (-%1 * 10 - 1, -%1 * 10 - 1, %1, '01')"));
    bool copied = true;
    Walk([&](TfrmMain&) {
        try {
            copied = DocManager().CopyDoc(source);
        } catch (const std::exception&) {
            copied = false;
        }
    });
    EXPECT_FALSE(copied);
    EXPECT_EQ(LastDocId(), source);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) || '/' || (select count(*) from order94_depo_account_section) "
                                    "from order94_depo_account"))
                  .toString(),
              QStringLiteral("1/1"));
}

} // namespace
