// The views that the workstation's lookups read and no version step makes:
// whom each lists, how a later run makes them again, and that a run below the
// version they are written for leaves them alone.
#include "steps/ChainStepTest.h"

#include "updatelib/ProgramRelations.h"
#include "updatelib/UpdateContext.h"

namespace {

class ProgramViewsTest : public ChainStepTest<181>
{
protected:
    // The participant OWN000000001 (its own code written in lower case), a
    // principal, a client, a depositor that is neither, and their accounts.
    void participants(bool ownCodeSet)
    {
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_client, is_entrustor, is_deponent) values "
            "('OWN000000001', 'Свой', 'N', 'N', 'N'), ('ENT000000001', 'Доверитель', 'N', 'Y', 'N'), "
            "('CLI000000001', 'Клиент', 'Y', 'N', 'N'), ('DEP000000001', 'Депонент', 'N', 'N', 'Y');"
            "insert into accounts (account_code, person_code, account_type) values "
            "('S-OWN', 'OWN000000001', 'S'), ('L-OWN', 'OWN000000001', 'L'), ('S-ENT', 'ENT000000001', 'S');"
            "insert into sections (person_code, account_code, section_code) values "
            "('OWN000000001', 'S-OWN', 'OWN-1'), ('ENT000000001', 'S-ENT', 'ENT-1');"
            "delete from control where systemid = 'SYS' and varname = 'OWN_CODE'"));
        if (ownCodeSet)
            Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', 'own000000001')"));
    }

    QString listed(const char* view, const char* column = "person_code") const
    {
        return Column(QStringLiteral("select %1 from %2 order by 1").arg(QLatin1String(column), QLatin1String(view)));
    }
};

TEST_F(ProgramViewsTest, ListWhomTheLookupsOffer)
{
    struct Case
    {
        const char* view;
        const char* column;
        const char* withOwnCode;
        const char* withoutOwnCode;
    };
    const Case cases[] = {
        {"q_contrag", "person_code", "ENT000000001,OWN000000001", "ENT000000001"},
        {"q_CTOSD_contr", "person_code", "CLI000000001,ENT000000001,OWN000000001", "CLI000000001,ENT000000001"},
        {"q_entrustors", "person_code", "ENT000000001", "ENT000000001"},
        {"q_persons", "person_code", "CLI000000001,DEP000000001,ENT000000001,OWN000000001",
         "CLI000000001,DEP000000001,ENT000000001,OWN000000001"},
        {"q_self_account_S", "account_code", "S-OWN", ""},
        {"q_krvh_sections", "section_code", "OWN-1", ""},
    };
    for (const bool ownCodeSet : {true, false}) {
        participants(ownCodeSet);
        for (const Case& c : cases)
            EXPECT_EQ(listed(c.view, c.column), QLatin1String(ownCodeSet ? c.withOwnCode : c.withoutOwnCode))
                << c.view << (ownCodeSet ? " with" : " without") << " the own code";
        Exec(QStringLiteral("delete from sections; delete from accounts; delete from persons"));
    }
    // A lookup's "select *" finds the columns the pages read beside the code.
    for (const char* column : {"short_name", "f_or_p", "is_entrustor", "clr_client_member"})
        EXPECT_TRUE(hasColumn(QStringLiteral("q_CTOSD_contr"), QLatin1String(column))) << column;
}

TEST_F(ProgramViewsTest, ALaterRunKeepsWhatIsBuiltOnThemAndShowsNewColumns)
{
    participants(true);
    // A view built on one of them, a column the persons gained, and a view of
    // another shape under one of their names.
    Exec(QStringLiteral("create view v_initiators as select person_code from q_contrag; "
                        "alter table persons add column is_branch varchar(1); "
                        "drop view q_entrustors; create view q_entrustors as select short_name from persons"));
    // The closing step of a run on a database already at the version.
    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    CreateProgramRelations();
    EXPECT_EQ(listed("v_initiators"), QStringLiteral("ENT000000001,OWN000000001"));
    EXPECT_TRUE(hasColumn(QStringLiteral("q_persons"), QStringLiteral("is_branch")));
    EXPECT_EQ(listed("q_entrustors"), QStringLiteral("ENT000000001"));
}

// A database the chain leaves below the version the views are written for.
class ProgramViewsBelowTheirVersionTest : public ChainStepTest<180>
{
};

TEST_F(ProgramViewsBelowTheirVersionTest, AreLeftToTheRunThatReachesIt)
{
    SetRunRange(QStringLiteral("179"), QStringLiteral("180"));
    CreateProgramRelations();
    EXPECT_EQ(count(QStringLiteral("information_schema.views where table_name in ('q_contrag', 'q_ctosd_contr', "
                                   "'q_entrustors', 'q_persons', 'q_self_account_s', 'q_krvh_sections')")),
              0);
}

} // namespace
