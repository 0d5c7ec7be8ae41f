/*
 * Gives tests of the admin action journal a fixture that sets a known user and computer name, and
 * reads rows of adm_actions back as single strings. Each test starts and ends with a reset of the
 * identity held by TAdmAction, so one test's names do not carry over into the next.
 */
#pragma once

#include "core/settings/ParamStores.h"
#include "mainwindow/admin/AdmAction.h"

#include "../MainWindowTestSupport.h"

#include <QSqlQuery>

// The journal on a fresh database, the session's user and computer set.
class AdmJournalTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        // A return inside the base SetUp ends only that call, so its skip or fatal failure has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("Админ"));
        ParamStore()->SetPBNS(QStringLiteral("ComputerName"), QStringLiteral("WS-7"));
        TAdmAction::ResetCachedIdentity();
    }

    void TearDown() override
    {
        TAdmAction::ResetCachedIdentity();
        MainWindowDbTest::TearDown();
    }

    int JournalRows() const { return Scalar(QStringLiteral("select count(*) from adm_actions")).toInt(); }

    // "type|description|object|user|old|new|result|computer" of the row, NULL as "NULL".
    QString JournalRow(int id) const
    {
        // In SQL one NULL operand makes a whole || chain NULL, hence the coalesce on the old and
        // new values.
        return Scalar(QStringLiteral("select aat_id || '|' || aa_description || '|' || aa_object || '|' || aa_user_name "
                                     "|| '|' || coalesce(aa_old_value, 'NULL') || '|' || coalesce(aa_new_value, 'NULL') "
                                     "|| '|' || aa_result || '|' || aa_comp_name from adm_actions where aa_id = %1")
                          .arg(id))
            .toString();
    }

    // Every row as "type|description|object|old|new|result", NULL as "NULL", sorted.
    QStringList AllJournalRows() const
    {
        QSqlQuery query(db());
        query.exec(QStringLiteral(
            "select aat_id || '|' || aa_description || '|' || aa_object || '|' || coalesce(aa_old_value, 'NULL') "
            "|| '|' || coalesce(aa_new_value, 'NULL') || '|' || aa_result from adm_actions order by aa_id"));
        QStringList list;
        while (query.next())
            list << query.value(0).toString();
        // Text order replaces the order by aa_id: a row of type 10 comes before one of type 9.
        list.sort();
        return list;
    }
};
