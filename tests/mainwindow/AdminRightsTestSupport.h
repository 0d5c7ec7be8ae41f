#pragma once

// Users, groups and rights of a test's own on the current database, and the
// administrator journal rows written since the test began.
#include "MainWindowTestSupport.h"

class AdminRightsTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_firstEntry = Scalar(QStringLiteral("select coalesce(max(aa_id), 0) from adm_actions")).toInt();
    }

    // A group of s_groups; its id.
    int AddGroup(const QString& name, const QString& defaultGroup = QStringLiteral("N"))
    {
        return Scalar(QStringLiteral("insert into s_groups (group_name, default_group) values ('%1', '%2') "
                                     "returning group_id")
                          .arg(name, defaultGroup))
            .toInt();
    }
    void AddMember(int user, int group)
    {
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) values (%1, %2)").arg(user).arg(group));
    }
    int GroupId(const QString& name)
    {
        return Scalar(QStringLiteral("select group_id from s_groups where group_name = '%1'").arg(name)).toInt();
    }
    // The logged-in tester may change users and groups and set rights.
    void GrantAll() { AddMember(userId, GroupId(QStringLiteral("Все разрешения"))); }

    // The journal rows written since the test began, one line each:
    // type|description|object|old|new|result.
    QStringList Journal()
    {
        const QString rows =
            Scalar(QStringLiteral("select coalesce(string_agg(aat_id || '|' || aa_description || '|' || aa_object || '|' || "
                                  "coalesce(aa_old_value, '') || '|' || coalesce(aa_new_value, '') || '|' || aa_result, "
                                  "E'\\n' order by aa_id), '') from adm_actions where aa_id > %1")
                       .arg(m_firstEntry))
                .toString();
        return rows.isEmpty() ? QStringList() : rows.split(QLatin1Char('\n'));
    }

    // Makes every statement of the kind on the table fail from now on.
    void FailOn(const QString& table, const QString& kind)
    {
        Exec(QStringLiteral("create or replace function t_refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'отказано'; end $$;"
                            "create trigger t_refuse_%1 before %2 on %1 for each row execute function t_refuse()")
                 .arg(table, kind));
    }

private:
    int m_firstEntry = 0;
};
