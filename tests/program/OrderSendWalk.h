#pragma once

// A transfer order sent through the program as InstallProgram() installs it on
// the chain's database: the participant's key under a password, the
// depository's key its packages are encrypted for, the operation as an
// installation's directories hold it, and the send window's "Отправить" over
// the exchange folders.
#include "KeyedProgramWalk.h"

#include "core/settings/ParamStores.h"
#include "mainwindow/send/SendDocsDlg.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>

inline const QString kOwnCode = QStringLiteral("MC0001200000");
inline const QString kPassword = QStringLiteral("ключ-1");
inline const QString kDepositoryKey = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");
// The transfer order's format that names the orders' schema.
inline constexpr int kDescriptor = 179;

class OrderSendWalk : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kPassword);
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('OWN_CODE', 'CRL_UPDATE_MODE');"
                            "insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', '%1'), "
                            "('SYS', 'CRL_UPDATE_MODE', '0');"
                            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('KVB000000000', 'Депозитарий', 'N', 'N', 'N') on conflict do nothing;"
                            "insert into sig_keys (key_id, person_code) values ('%2', 'KVB000000000');"
                            // The operation with the users' right to it, as an installation's directories hold it.
                            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
                            "('10', 'Поручение на перевод ценных бумаг', 0, 'ORDER', 'Y') on conflict do nothing;"
                            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '10', "
                            "null) on conflict do nothing;"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'ORDER' and r.order_type_id = '10'")
                 .arg(kOwnCode, kDepositoryKey));
        // The transfer order's format names the orders' schema; it is the
        // format new transfer orders take.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = %1 then 'Y' else 'N' end "
                            "where order_type_id = '10'")
                 .arg(kDescriptor));
    }

    // A transfer order in SIGN; its id.
    int Order(const QString& number)
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                              "doc_read, user_created) values (current_date, 'ORDER', '%1', 'SIGN', "
                                              "'WORK', 'N', 'Y') returning doc_id")
                                   .arg(number))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) values (%1, %2, 'KVB000000000', '%3', '%4', current_date, "
                            "current_date, current_date + 89)")
                 .arg(doc)
                 .arg(kDescriptor)
                 .arg(kOwnCode, number));
        // The history page names who created it.
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' "
                            "from s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    // The same order with its body: both sides, the basis and two securities lines.
    int WholeOrder(const QString& number)
    {
        const int doc = Order(number);
        Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, dep_acc_c, sec_c, corr_code, cor_acc_c, cor_sec_c, "
                            "base_on) values (%1, 'T10DEP1', 'MS0000000011', '00000000000000001', 'T10DEP2', "
                            "'MS0000000033', '00000000000000003', 'Договор об отступном');"
                            "insert into order_sec (doc_id, sec_code, quantity) values (%1, 'SEC1', 10), (%1, 'SEC2', 10)")
                 .arg(doc));
        return doc;
    }

    QString Status(int doc)
    {
        return Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(doc));
    }

    void UseExchangeFolders()
    {
        SetExchangeFolders(m_exchange);
    }

    // "Отправить" of the send window; the texts shown on the way.
    QStringList Send(TfrmMain& window)
    {
        const size_t first = messages.Messages().size();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TSendDocsForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            poll.stop();
            form->btnSend->click();
            QApplication::processEvents();
            if (form->isVisible())
                form->reject();
        });
        poll.start();
        Trigger(window, "acSendDoc");
        poll.stop();
        QStringList shown;
        for (size_t i = first; i < messages.Messages().size(); ++i)
            shown << messages.Messages()[i].text + QLatin1Char('|') + messages.Messages()[i].details;
        return shown;
    }

    QStringList Sent() { return QDir(m_exchange.file(QStringLiteral("out"))).entryList(QDir::Files); }

    TempDir m_exchange;
};
