// What an order 63 takes over from a corporate action: its only account of
// the depository's kind and the one security of its newest notification.
#include "ownerlists/services/CorpActionQueries.h"

#include "../documents/DocumentsTestSupport.h"

#include <optional>
#include <vector>

namespace {

// The tests build corporate actions with chosen accounts and notifications, then ask for the
// single account or the single security that follows from them. Both questions answer with an
// empty string when there is no unambiguous candidate. The fixture's helpers write the rows
// directly and take ids from two counters, so a table of cases can create a fresh corporate action
// per case without the rows of one case affecting the next.
class CorpActionQueries : public SharedDocumentsTest
{
protected:
    // A corporate action of the test's own, with rests of the given type per account.
    int AddCorpAction(const std::vector<std::pair<const char*, const char*>>& rests = {})
    {
        // The counter is raised before use, so the first action of a test is 990001. QString::arg
        // replaces both occurrences of %1 below, giving it the reference REF-990001.
        const int id = ++m_lastCorpAction;
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, reference) values (%1, 'REF-%1')").arg(id));
        for (const auto& [account, restType] : rests)
            Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c) "
                                "values (%1, %2, '%3', '%4')")
                     .arg(++m_lastRest)
                     .arg(id)
                     .arg(QLatin1String(restType), QLatin1String(account)));
        return id;
    }

    // A notification of the corporate action (report id or none) naming the securities.
    void AddNotification(int corpActionId, std::optional<int> reportId, const QStringList& securities)
    {
        const int docId = AddDocument(QStringLiteral("REPORT"));
        // The report id is passed as text so that a missing one can become the bare SQL word null
        // in the same place.
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, %3)")
                 .arg(docId)
                 .arg(corpActionId)
                 .arg(reportId ? QString::number(*reportId) : QStringLiteral("null")));
        // An empty list leaves a notification without securities, a case the security test relies
        // on.
        for (const QString& code : securities)
            Exec(QStringLiteral("insert into ol_advice_secur (ol_secur_id, doc_id, security_c) values (%1, %2, '%3')")
                     .arg(++m_lastRest)
                     .arg(docId)
                     .arg(code));
    }

    void AddSecurity(const QString& code, const QString& issueType)
    {
        Exec(QStringLiteral("insert into securities (security_c, issue_type, isactive) values ('%1', '%2', 'Y')")
                 .arg(code, issueType));
    }

private:
    int m_lastCorpAction = 990000;
    // Shared by the rests and the notification securities. They are different tables, so gaps in
    // either sequence do no harm. Google Test builds a new fixture object for each test, which
    // starts both counters over.
    int m_lastRest = 990000;
};

TEST_F(CorpActionQueries, TheSingleAccountIsTheOnlyDeclaredOneOfTheDepositorysKinds)
{
    // An empty expected account means that no single one exists. Codes with L or D in second place
    // compete together, so one of each is already ambiguous; the same code in two rests counts
    // once; a rest of type 2 is ignored; and the bare code L does not qualify.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> rests;
        const char* account;
    } cases[] = {
        {"no rests", {}, ""},
        {"one L account among others", {{"ML0001", "1"}, {"MC0002", "1"}, {"MS0003", "1"}}, "ML0001"},
        {"one D account in two rests", {{"MD0001", "1"}, {"MD0001", "1"}}, "MD0001"},
        {"an L and a D account", {{"ML0001", "1"}, {"MD0002", "1"}}, ""},
        {"another L account of another rest type", {{"ML0001", "1"}, {"ML0002", "2"}}, "ML0001"},
        {"only accounts of other kinds", {{"MC0001", "1"}, {"L", "1"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetCorpActionSingleAccount(AddCorpAction(c.rests)), QLatin1String(c.account));
    }
}

TEST_F(CorpActionQueries, TheSecurityIsTheNewestNotificationsOnlyOneUnlessItIsAShare)
{
    // The issue type decides the answer: a code of type BOND may be returned, while one of type
    // SHAR yields an empty string.
    AddSecurity(QStringLiteral("BOND01"), QStringLiteral("BOND"));
    AddSecurity(QStringLiteral("BOND02"), QStringLiteral("BOND"));
    AddSecurity(QStringLiteral("SHARE1"), QStringLiteral("SHAR"));
    struct Notification
    {
        std::optional<int> reportId;
        QStringList securities;
    };
    // Report 7 stands between 5 and 6, so neither the first nor the last inserted can pass for the
    // newest. A missing report id ranks below 3. Once the newest is chosen there is no falling
    // back: if it names no security, the bond of report 4 is not used instead.
    const struct
    {
        const char* name;
        std::vector<Notification> notifications;
        const char* security;
    } cases[] = {
        {"no notification", {}, ""},
        {"the newest names one bond", {{5, {"BOND02"}}, {7, {"BOND01"}}, {6, {"BOND02"}}}, "BOND01"},
        {"one without a report is older", {{std::nullopt, {"BOND02"}}, {3, {"BOND01"}}}, "BOND01"},
        {"the newest names a share", {{5, {"BOND01"}}, {8, {"SHARE1"}}}, ""},
        {"the newest names two securities", {{9, {"BOND01", "BOND02"}}}, ""},
        {"the newest names none", {{4, {"BOND01"}}, {9, {}}}, ""},
        {"a security the depository does not keep", {{9, {"NOSUCH"}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int corpAction = AddCorpAction();
        for (const Notification& n : c.notifications)
            AddNotification(corpAction, n.reportId, n.securities);
        EXPECT_EQ(GetCorpActionSecurityCode(corpAction), QLatin1String(c.security));
    }
}

} // namespace
