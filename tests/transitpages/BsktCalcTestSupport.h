#pragma once

// What the tests of the REPO basket calculator share: a deals information
// with three liabilities of one account (two of section type "36", one of
// "37"), a basket calculation made from it, and the web service's balances
// for the account as canned answers.
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"

#include "RegistrarPageTestSupport.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

class BsktCalcTest : public RegistrarPageTest
{
protected:
    // The liabilities: L1 and L2 of type "36" on sections ...17 and ...18, L3 of type "37".
    static constexpr int L1 = 990101;
    static constexpr int L2 = 990102;
    static constexpr int L3 = 990103;

    void SetUp() override
    {
        RegistrarPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's settings with a logged-in user of the test's own.
        SetParamStore(std::make_unique<TZELTParamStore>(m_settings.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        userId = Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('basket', "
                                       "'basket', 'A') returning user_id"))
                     .toInt();
        ParamStore()->SetPBNI(QStringLiteral("UserID"), userId);
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_settings.filePath(QStringLiteral("work")));
        QDir().mkpath(m_settings.filePath(QStringLiteral("work")));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("MC0001200000"));
        // The collateral orders are of order 20's third format, which the
        // chain's database does not make active by itself.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = 184 then 'Y' else 'N' end "
                            "where order_type_id = '20'"));
        dealsInfo = AddTransitDoc(321);
        Exec(QStringLiteral("update documents set doc_num = 'DI-7', doc_date = timestamp '2026-12-01 10:00:00' "
                            "where doc_id = %1")
                 .arg(dealsInfo.docId));
        Exec(QStringLiteral("insert into clc_di_header (tranzit_doc_id, participant_code) values (%1, 'MC0001200000')")
                 .arg(dealsInfo.tranzitId));
        Exec(QStringLiteral("insert into clc_di_liability (id, tranzit_doc_id, depo_acc_code, section_code, pay_sum) "
                            "values (%2, %1, 'ACC-1', '36000000000000017', 1000), "
                            "(%3, %1, 'ACC-1', '36000000000000018', 500), (%4, %1, 'ACC-1', '37000000000000001', 10)")
                 .arg(dealsInfo.tranzitId)
                 .arg(L1)
                 .arg(L2)
                 .arg(L3));
        basketDoc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                          "doc_read, user_created) values (date_trunc('day', localtimestamp), 'SPVBREPO', "
                                          "'B-1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                        .toInt();
        Exec(QStringLiteral("insert into clc_basket_calc (doc_id, doc_id_deals_info, order_desc_id, doc_version_id) "
                            "values (%1, %2, 322, 53)")
                 .arg(basketDoc)
                 .arg(dealsInfo.docId));
        answers[QStringLiteral("ACC-1|36")] = Rests({
            "<security_code>SEC-A</security_code><security_reg_num>1-01-A</security_reg_num>"
            "<depo_acc_num>ACC-1</depo_acc_num><section_num>36000000000000017</section_num>"
            "<value>100</value><price>10</price>",
            "<security_code>SEC-B</security_code><security_reg_num>1-02-B</security_reg_num>"
            "<depo_acc_num>ACC-1</depo_acc_num><section_num>36000000000000099</section_num>"
            "<value>50</value><price>5</price>",
        });
    }

    void TearDown() override
    {
        FreeThreadTransaction();
        SetParamStore(nullptr);
        RegistrarPageTest::TearDown();
    }

    // Grants the test's user each permission key.
    void Grant(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys) {
            Exec(QStringLiteral("insert into s_permissions (code, name) select '%1', '%1' "
                                "where not exists (select 1 from s_permissions where code = '%1')")
                     .arg(QLatin1String(key)));
            Exec(QStringLiteral("insert into s_perm_items (user_id, permission_id) "
                                "select %1, rec_id from s_permissions where code = '%2'")
                     .arg(userId)
                     .arg(QLatin1String(key)));
        }
    }

    static QString Rests(std::initializer_list<const char*> rests)
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rests>");
        for (const char* rest : rests)
            text += QStringLiteral("<rest>%1</rest>").arg(QString::fromUtf8(rest));
        return text + QStringLiteral("</rests>");
    }

    // The canned answers by "account|section type"; an account asked of no answer gets an empty one.
    std::function<QString(const QString&, const QString&)> Source()
    {
        return [this](const QString& account, const QString& type) {
            asked << account + QLatin1Char('|') + type;
            return answers.value(account + QLatin1Char('|') + type);
        };
    }

    // The rows of a statement with one parameter as "a|b|c" lines.
    QStringList Rows(const QString& sql, int param, std::initializer_list<const char*> fields)
    {
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(sql, {param});
        QStringList lines;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QStringList values;
            for (const char* field : fields)
                values << rows->FieldByName(QString::fromLatin1(field)).AsString();
            lines << values.join(QLatin1Char('|'));
        }
        return lines;
    }

    int RestId(const char* security)
    {
        return Scalar(QStringLiteral("select id from pg_temp.repo_rest where security_code = '%1'")
                          .arg(QString::fromLatin1(security)))
            .toInt();
    }

    QTemporaryDir m_settings;
    int userId = 0;
    TransitDoc dealsInfo;
    int basketDoc = 0;
    QMap<QString, QString> answers;
    QStringList asked;
};
