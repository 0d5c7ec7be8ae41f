#pragma once

// What the tests of the meeting instructions share: a meeting bulletin as the
// receive run stores it (its securities, its questions "1", "2", "3" and the
// candidate "3.1" of the cumulative question "3", stored out of label order,
// and which securities each question admits), and an owner list of the
// meeting's corporate action with its registered owners.
#include "../pages/OrderPageTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

// The instruction's security and another one of the bulletin.
inline const QString kMeetingIsin = QStringLiteral("RU000A0JX0J2");
inline const QString kOtherIsin = QStringLiteral("RU0009029540");

class MeetingInstructionTest : public OrderPageTest
{
protected:
    // Runs the statement with its values bound; the first value of its first row, if any.
    QVariant Bound(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        if (!q.exec()) {
            ADD_FAILURE() << q.lastError().text().toStdString() << " in " << sql.toStdString();
            return {};
        }
        return q.next() ? q.value(0) : QVariant();
    }

    int AddDocument(const QString& type, const QString& number)
    {
        return Bound(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                    "doc_read, user_created) values (timestamp '2026-11-20 10:00:00', ?, ?, 'RCVD', "
                                    "'WORK', 'N', 'N') returning doc_id"),
                     {type, number})
            .toInt();
    }

    // A bulletin of the meeting with its two securities; its document id.
    int AddBulletin(const QString& meeting)
    {
        const int doc = AddDocument(QStringLiteral("REPORT"), QStringLiteral("CA014-") + meeting);
        Bound(QStringLiteral("insert into iso_meeting_bulletin_info (doc_id, meeting_ident) values (?, ?)"), {doc, meeting});
        for (const QString& isin : {kMeetingIsin, kOtherIsin})
            Bound(QStringLiteral("insert into iso_bulletin_securities (bulletin_sec_id, doc_id, isin) "
                                 "values ((select coalesce(max(bulletin_sec_id), 0) + 1 from iso_bulletin_securities), "
                                 "?, ?)"),
                  {doc, isin});
        return doc;
    }

    // A question of the bulletin; its id.
    int AddQuestion(int bulletin, const QString& label, const QString& cumulative = QString(),
                    const QString& factor = QString())
    {
        return Bound(QStringLiteral("insert into iso_bulletin_questions (bulletin_questions_id, doc_id, issuer_label, "
                                    "description, cumulative, cumulative_factor) values ((select coalesce(max("
                                    "bulletin_questions_id), 0) + 1 from iso_bulletin_questions), ?, ?, ?, ?, ?) "
                                    "returning bulletin_questions_id"),
                     {bulletin, label, QStringLiteral("Вопрос ") + label,
                      cumulative.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cumulative),
                      factor.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(factor)})
            .toInt();
    }

    // The question admits the security.
    void Admit(int bulletin, int question, const QString& isin)
    {
        Bound(QStringLiteral("insert into iso_bulletin_question_securities (bulletin_quest_sec_id, doc_id, "
                             "bulletin_questions_id, isin) values ((select coalesce(max(bulletin_quest_sec_id), 0) + 1 "
                             "from iso_bulletin_question_securities), ?, ?, ?)"),
              {bulletin, question, isin});
    }

    // The fixture bulletin: questions stored as "3.1", "1", "3", "2"; "3" is
    // cumulative with the factor 2 and the candidate "3.1"; "2" admits only
    // the other security, the rest the instruction's.
    int AddFixtureBulletin(const QString& meeting)
    {
        const int bulletin = AddBulletin(meeting);
        const int candidate = AddQuestion(bulletin, QStringLiteral("3.1"), QStringLiteral("Y"), QStringLiteral("0"));
        const int first = AddQuestion(bulletin, QStringLiteral("1"));
        const int third = AddQuestion(bulletin, QStringLiteral("3"), QStringLiteral("Y"), QStringLiteral("2"));
        const int second = AddQuestion(bulletin, QStringLiteral("2"), QStringLiteral("N"));
        for (int question : {candidate, first, third})
            Admit(bulletin, question, kMeetingIsin);
        Admit(bulletin, second, kOtherIsin);
        return bulletin;
    }

    // An owner list of the corporate action (its notice's reference is the
    // meeting identifier); its register id.
    int AddOwnerList(const QString& reference)
    {
        const int advice = AddDocument(QStringLiteral("REPORT"), QStringLiteral("ADV-") + reference);
        const int list = AddDocument(QStringLiteral("REPORT"), QStringLiteral("OL-") + reference);
        const int action = Bound(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id) values (?, "
                                                "(select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions)) "
                                                "returning corp_action_id"),
                                 {list})
                               .toInt();
        Bound(QStringLiteral("insert into ol_advice (doc_id, corp_action_id) values (?, ?)"), {advice, action});
        Bound(QStringLiteral("insert into ol_advice_detl (doc_id, ol_detl_id, ca_ref_ln) values (?, (select "
                             "coalesce(max(ol_detl_id), 0) + 1 from ol_advice_detl), ?)"),
              {advice, reference});
        return Bound(QStringLiteral("insert into ol_register_list (doc_id, ol_register_id) values (?, (select "
                                    "coalesce(max(ol_register_id), 0) + 1 from ol_register_list)) returning "
                                    "ol_register_id"),
                     {list})
            .toInt();
    }

    // A registered owner of the list with a balance of the security; its shareholder id.
    int AddOwner(int registerId, const QString& account, const QString& type, const QString& name,
                 const QString& address, const QString& quantity, const QString& isin = kMeetingIsin)
    {
        const int owner = Bound(QStringLiteral("insert into ol_shareholders (ol_register_id, ol_shareholder_id, "
                                               "account_code, account_type, name, country, \"index\", address) values "
                                               "(?, (select coalesce(max(ol_shareholder_id), 0) + 1 from "
                                               "ol_shareholders), ?, ?, ?, 'RU', '119034', ?) returning "
                                               "ol_shareholder_id"),
                                {registerId, account, type, name, address})
                              .toInt();
        Bound(QStringLiteral("insert into ol_sec_balances (ol_shareholder_id, ol_sec_balance_id, isin_identifier, "
                             "total_quantity) values (?, (select coalesce(max(ol_sec_balance_id), 0) + 1 from "
                             "ol_sec_balances), ?, ?)"),
              {owner, isin, quantity.toDouble()});
        return owner;
    }

    // A code of the owner in ol_codes.
    void AddOwnerCode(int owner, const QString& id, const QString& issuer)
    {
        Bound(QStringLiteral("insert into ol_codes (ol_codes_id, person_id, person_type, id, issuer) values ((select "
                             "coalesce(max(ol_codes_id), 0) + 1 from ol_codes), ?, 'O2', ?, ?)"),
              {owner, id, issuer});
    }
};
