#pragma once

// Corporate actions, reports and register lists written straight into a test
// database for the owner-list services to work on.
#include "../documents/CountersTestSupport.h"

#include <QStringList>

// A fresh database copy with the process's counter list on it (the services
// take their row ids from it).
class OwnerListTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
    }

    // A corporate action with its own CORPACT document; its id.
    int AddCorpAction(const QString& reference)
    {
        const int docId = AddDocument(QStringLiteral("CORPACT"), QStringLiteral("OLNEW"));
        const int id = Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions")).toInt();
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference) values (%1, %2, %3)")
                 .arg(id)
                 .arg(docId)
                 .arg(Quoted(reference)));
        return id;
    }

    int CorpActionDoc(int corpActionId)
    {
        return Scalar(QStringLiteral("select doc_id from ol_corp_actions where corp_action_id = %1").arg(corpActionId))
            .toInt();
    }

    // A rest of the corporate action; its id.
    int AddRest(int corpActionId, const QString& type, const QString& account, const QString& security,
                const QString& rest)
    {
        const int id = Scalar(QStringLiteral("select coalesce(max(ol_carest_id), 0) + 1 from ol_corp_action_rests")).toInt();
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, rest) values (%1, %2, '%3', '%4', '%5', '%6')")
                 .arg(id)
                 .arg(corpActionId)
                 .arg(type, account, security, rest));
        return id;
    }

    // A report document of the form answering the order (0: none), naming the
    // reference and the account; its document id.
    int AddReport(qint64 reportId, const QString& form, int orderDocId, const QString& reference,
                  const QString& account = QString())
    {
        const int docId = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
        Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, order_doc_id, reference, account_code) "
                            "values (%1, %2, '%3', %4, %5, %6)")
                 .arg(docId)
                 .arg(reportId)
                 .arg(form)
                 .arg(orderDocId > 0 ? QString::number(orderDocId) : QStringLiteral("null"))
                 .arg(Quoted(reference), account.isEmpty() ? QStringLiteral("null") : Quoted(account)));
        return docId;
    }

    // A register list of the document with one shareholder, one balance with a
    // blocked row, and the shareholder's phone; the shareholder's id.
    int AddRegisterList(int docId, const QString& account)
    {
        const int listId = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c) values (%1, %2, %3)")
                 .arg(listId)
                 .arg(docId)
                 .arg(account.isEmpty() ? QStringLiteral("null") : Quoted(account)));
        const int holderId = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category) "
                            "values (%1, %2, 'ADD')")
                 .arg(holderId)
                 .arg(listId));
        const int balanceId = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, total_quantity) "
                            "values (%1, %2, 10)")
                 .arg(balanceId)
                 .arg(holderId));
        Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category) "
                            "values (%1, %2, 'BLK')")
                 .arg(NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id")))
                 .arg(balanceId));
        AddPhone(holderId, QStringLiteral("O2"));
        return holderId;
    }

    void AddPhone(int personId, const QString& personType)
    {
        Exec(QStringLiteral("insert into phones (phone_id, person_id, person_type, phone_num) values (%1, %2, '%3', '1')")
                 .arg(NextId(QStringLiteral("phones"), QStringLiteral("phone_id")))
                 .arg(personId)
                 .arg(personType));
    }

    int Count(const QString& sql) { return Scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // An id above every stored one and every id counter's (the code under
    // test takes its ids from the counters).
    int NextId(const QString& table, const QString& column)
    {
        return Scalar(QStringLiteral("select greatest(coalesce(max(%2), 0), 1000000) + 1 from %1").arg(table, column))
            .toInt();
    }

    static QString Quoted(const QString& text)
    {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
};
