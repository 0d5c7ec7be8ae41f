// The account and address frames of a person of a registrar's transit document.
#include "editing/frames/PgAccountAddress.h"

#include "core/data/KVBClientDataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"

#include "EditingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests two frames: one for a person's account, one for an address given either in structured
// parts or as a single KLADR text. The address rule is tested first as a plain function, for which
// this helper gives the braced lists in the table their vector type, and then through the controls
// of a shown frame. The account tests seed two persons with the same account codes under different
// schemas. Each frame works on a one-row data set, which is declared before the frame and so
// outlives it.
std::vector<TPgAddressCheck> Checks(std::initializer_list<TPgAddressCheck> checks)
{
    return checks;
}

TEST(PgAddressChecksTest, AStructuredAndAKladrAddressExcludeEachOther)
{
    // The last member of a check tells required (true) from disabled (false). In the second row
    // both a country and a KLADR text are filled, and the structured address wins: its parts
    // become required and the KLADR field is disabled.
    const struct
    {
        const char* index;
        const char* country;
        const char* address;
        const char* kladr;
        std::vector<TPgAddressCheck> checks;
    } cases[] = {
        {"101000", "", "", "", Checks({{"partad_country", "", true}, {"partad_address", "", true}, {"kladr", "", false}})},
        {"", "RU", "", "КЛАДР", Checks({{"partad_country", "", true}, {"partad_address", "", true}, {"kladr", "", false}})},
        {"", "", "", "КЛАДР",
         Checks({{"partad_index", "", false}, {"partad_country", "", false}, {"partad_address", "", false}})},
        {"", "", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + "|" + c.country + "|" + c.kladr);
        const auto checks = PgAddressChecks(QString::fromUtf8(c.index), QString::fromUtf8(c.country),
                                            QString::fromUtf8(c.address), QString::fromUtf8(c.kladr));
        // Vectors compare element by element, so the order of the checks matters as well as their
        // content.
        EXPECT_TRUE(checks == c.checks);
        for (const TPgAddressCheck& check : checks)
            EXPECT_FALSE(QLatin1String(check.field) == QLatin1String("partad_index") && check.required)
                << "the index is never required";
    }
}

class PgAccountAddressTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // With this schema, accounts marked MYSCH or FORALL are expected in the offer and those
        // marked OTHER are not.
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("MYSCH"));
        int contragent = 990000;
        int account = 990000;
        // The apostrophe in the second code is deliberate: it has to be doubled in the SQL here,
        // and the frame must cope with it when it looks the accounts up.
        for (const char* person : {"ZLG", "Z'L"}) {
            ++contragent;
            Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id) values "
                                "('%1', 'Лицо', 'Лицо', %2)")
                     .arg(QString::fromUtf8(person).replace(QLatin1Char('\''), QStringLiteral("''")))
                     .arg(contragent));
            // Codes start with the person's first letter, so both persons own ZA1, ZA2 and ZA3.
            // The account ids keep counting across persons, from 990001 to 990006, and stay
            // distinct.
            for (const auto& [code, type, schema] : {std::tuple{"A1", "S", "FORALL"}, std::tuple{"A2", "D", "OTHER"},
                                                     std::tuple{"A3", "D", "MYSCH"}})
                Exec(QStringLiteral("insert into contragentaccounts (person_code, contragent_id, contragent_acc_id, "
                                    "account_code, account_type, schema_type, id_type, organization, scheme_name) "
                                    "values ('%1', %2, %3, '%4%5', '%6', '%7', 'IDT', null, null)")
                         .arg(QString::fromUtf8(person).replace(QLatin1Char('\''), QStringLiteral("''")))
                         .arg(contragent)
                         .arg(++account)
                         .arg(QString::fromUtf8(person).left(1), QString::fromLatin1(code),
                              QString::fromLatin1(type), QString::fromLatin1(schema)));
        }
    }

    static QStringList Offered(TfrmPgAccount& frame)
    {
        // The enter handler runs first so that the query reflects the current PersonCode. An empty
        // query text afterwards means nothing is offered, and the dictionary is then not opened.
        frame.edCodeEnter();
        QStringList codes;
        TDataSet* accounts = frame.edCode->DictionarySQL();
        if (!accounts || frame.edCode->SQLText().isEmpty())
            return codes;
        frame.edCode->DictionarySQLOpen();
        for (accounts->First(); !accounts->Eof(); accounts->Next())
            codes << accounts->FieldByName(QStringLiteral("account_code")).AsString();
        // Sorting makes the comparison independent of the order in which the query returns its
        // rows.
        codes.sort();
        return codes;
    }

private:
    OpenDocument m_document{QStringLiteral("KVB000000000")};
};

TEST_F(PgAccountAddressTest, ThePersonsAccountsOfItsSchemaAreOfferedAndAChoiceFillsTheRow)
{
    // The organization starts with an old value, so the test can tell a choice that overwrites it
    // with an empty one from a choice that leaves the field untouched.
    auto row = MakeDataSet({QStringLiteral("account_type"), QStringLiteral("code"), QStringLiteral("code_type"),
                            QStringLiteral("organization"), QStringLiteral("scheme_name")},
                           {{QString(), QString(), QString(), QStringLiteral("Старая"), QString()}});
    TfrmPgAccount frame;
    frame.SetDataSet(row.get());
    EXPECT_TRUE(Offered(frame).isEmpty()) << "no person, nothing offered";

    // The last code contains quotes and a condition. It must be taken as one unknown person code
    // and offer nothing, rather than become part of the query's logic.
    const struct
    {
        const char* person;
        QStringList offered;
    } cases[] = {
        {"ZLG", {QStringLiteral("ZA1"), QStringLiteral("ZA3")}},
        {"Z'L", {QStringLiteral("ZA1"), QStringLiteral("ZA3")}},
        {"X' or '1'='1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        // The same frame serves all cases, so each new person must replace the query left by the
        // one before.
        frame.PersonCode = QString::fromUtf8(c.person);
        EXPECT_EQ(Offered(frame), c.offered);
    }

    // The loop ended on a person without accounts, so an owner of ZA3 is set and the field entered
    // again before the code is typed.
    frame.PersonCode = QStringLiteral("Z'L");
    frame.edCodeEnter();
    frame.edCode->SetText(QStringLiteral("ZA3"));
    // A fatal assertion, because without a found account the handler below would have no values to
    // copy.
    ASSERT_TRUE(frame.edCode->Found());
    // The handler is called directly with the reason for a choice made in the dialog, so no dialog
    // has to open.
    frame.edCodeCodeChange(frame.edCode, ccAfterDialog);
    EXPECT_EQ(row->FieldByName(QStringLiteral("account_type")).AsString(), QStringLiteral("D"));
    EXPECT_EQ(row->FieldByName(QStringLiteral("code_type")).AsString(), QStringLiteral("IDT"));
    EXPECT_EQ(row->FieldByName(QStringLiteral("organization")).AsString(), QString()) << "NULL read as empty";
}

TEST_F(PgAccountAddressTest, TheAddressChecksFollowWhatIsTyped)
{
    auto row = MakeDataSet({QStringLiteral("partad_index"), QStringLiteral("partad_country"),
                            QStringLiteral("partad_address"), QStringLiteral("kladr")},
                           {{QString(), QString(), QString(), QString()}});
    TfrmPgAddress frame;
    // The checks mark the controls a shown form holds.
    frame.show();
    frame.SetDataSet(row.get());
    // Looks for one kind of check on one field, so a required field and a disabled one can be told
    // apart.
    const auto has = [&](const char* field, TCustomCheckType kind) {
        return frame.Checks().CheckIsDefine(QString::fromLatin1(field), kind);
    };
    EXPECT_FALSE(has("partad_country", ctRequired));

    // Setting the text is enough: no call to recalculate follows, so the frame must react to the
    // change itself.
    frame.edIndex->setText(QStringLiteral("101000"));
    EXPECT_TRUE(has("partad_country", ctRequired));
    EXPECT_TRUE(has("partad_address", ctRequired));
    EXPECT_TRUE(has("kladr", ctDisabled));
    EXPECT_FALSE(has("partad_index", ctRequired));
    // The disabled check has to reach the control too, which shows as a read-only edit.
    EXPECT_TRUE(frame.edAddressKLADR->ReadOnly());
    EXPECT_FALSE(frame.edIndex->ReadOnly());

    // Emptying the index must lift every check again. It also has to happen before the KLADR text
    // is entered, since a filled structured part would take precedence.
    frame.edIndex->setText(QString());
    for (const char* field : {"partad_country", "partad_address", "kladr"}) {
        EXPECT_FALSE(has(field, ctRequired)) << field;
        EXPECT_FALSE(has(field, ctDisabled)) << field;
    }

    // The opposite direction: now all three structured fields are disabled, the index among them,
    // while the KLADR edit can still be changed.
    frame.edAddressKLADR->setText(QStringLiteral("г. Москва"));
    for (const char* field : {"partad_index", "partad_country", "partad_address"})
        EXPECT_TRUE(has(field, ctDisabled)) << field;
    EXPECT_TRUE(frame.edIndex->ReadOnly());
    EXPECT_FALSE(frame.edAddressKLADR->ReadOnly());
}

} // namespace
