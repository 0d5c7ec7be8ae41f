// The person frame of the registrars' exchange documents: what it decides
// alone, and on a copy of the chain's database the row made on opening, the
// counterparty taken over with and without the question, and the address
// fields an index makes required.
#include "editing/frames/PgAuthorizationDoc2.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/PgAuthorizationDoc2Rules.h"

#include "RegistrarTransitSupport.h"

#include <QGroupBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The same role letter must reach two places in the SQL text: the alias prefix of the columns and
// the value of the closing person_type filter. For S the text has to contain "person_code as
// S_person_code" and end with "person_type = 'S'".
TEST(PgAuthorizationDoc2Rules, EachRoleHasItsCaptionAndItsPrefixedColumns)
{
    // The blanks at both ends of a caption belong to the expected value, since the comparison is
    // exact. The captions are UTF-8 bytes and go through fromUtf8, while the role letters are
    // plain Latin-1.
    const std::pair<const char*, const char*> roles[] = {
        {"S", " Зарегистрированное лицо, передающее ценные бумаги "},
        {"R", " Лицо, на счет которого должны быть зачислены ценные бумаги "},
        {"D", " Зарегистрированное лицо, по счету которого предоставляется отчет "},
        {"C", " Контрагент "},
    };
    for (const auto& [role, caption] : roles) {
        SCOPED_TRACE(role);
        EXPECT_EQ(PersonRoleCaption(QLatin1String(role)), QString::fromUtf8(caption));
        const QString sql = PersonDtlSqlText(QLatin1String(role));
        EXPECT_TRUE(sql.contains(QStringLiteral("person_code as %1_person_code").arg(QLatin1String(role))));
        // endsWith fixes the position as well as the text: a condition or an "order by" put after
        // the role filter fails here.
        EXPECT_TRUE(sql.endsWith(QStringLiteral("person_type = '%1'").arg(QLatin1String(role))));
    }
    // Only a role ever names columns.
    EXPECT_THROW(PersonDtlSqlText(QStringLiteral("S'; drop table x; --")), Exception);
    // An unknown role gives an empty caption, whereas PersonDtlSqlText throws for text that is no
    // role.
    EXPECT_TRUE(PersonRoleCaption(QStringLiteral("X")).isEmpty());
}

TEST(PgAuthorizationDoc2Rules, TakeOverAddressAndIndexRules)
{
    // The second flag counts only when the first is set: then true asks and false keeps the row as
    // it is. With the first flag clear the result is Now either way.
    EXPECT_EQ(TakeOverOf(false, true), TTakeOver::Now);
    EXPECT_EQ(TakeOverOf(false, false), TTakeOver::Now);
    EXPECT_EQ(TakeOverOf(true, true), TTakeOver::Ask);
    EXPECT_EQ(TakeOverOf(true, false), TTakeOver::Keep);

    // A value of blanks counts as empty, so a single space among three values requires nothing.
    // The next three lines fill one value at a time, and each alone is enough.
    EXPECT_FALSE(PersonAddressRequired(QString(), QStringLiteral(" "), QString()));
    EXPECT_TRUE(PersonAddressRequired(QStringLiteral("101000"), QString(), QString()));
    EXPECT_TRUE(PersonAddressRequired(QString(), QStringLiteral("RU"), QString()));
    EXPECT_TRUE(PersonAddressRequired(QString(), QString(), QStringLiteral("Москва")));

    // The ends of both accepted ranges are tried, then characters outside them. Upper-case Latin
    // letters pass and lower-case ones don't, so the case of a letter matters.
    for (const char c : {'0', '9', 'A', 'Z'})
        EXPECT_TRUE(PostalIndexCharAllowed(QLatin1Char(c))) << c;
    for (const char c : {'a', 'z', '-', ' '})
        EXPECT_FALSE(PostalIndexCharAllowed(QLatin1Char(c))) << c;

    // The parameter numbers depend on which conditions are present. Alone, either condition uses
    // :P1; together, the account type keeps :P1 and the other moves to :P2, so values must be
    // bound in that order. The '' in the list also lets rows with an empty string through.
    EXPECT_FALSE(ContragentAccountsSql(false, false).contains(QStringLiteral(":P1")));
    EXPECT_TRUE(ContragentAccountsSql(true, false).contains(QStringLiteral("ca.account_type = :P1")));
    EXPECT_TRUE(ContragentAccountsSql(false, true).contains(QStringLiteral("in ('', :P1)")));
    EXPECT_TRUE(ContragentAccountsSql(true, true).contains(QStringLiteral("in ('', :P2)")));
}

class PgAuthorizationDoc2Test : public TransitDocumentTest
{
protected:
    void SetUp() override
    {
        TransitDocumentTest::SetUp();
        // A skip or a fatal failure returns only from the function that raised it, so the base
        // SetUp comes back here as usual. Without this check the inserts below would run on a
        // set-up that was never finished.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_tranzitId = InsertTransitDoc().tranzitId;
        // The doubled apostrophe stores the code O'B, so each lookup in the tests also has to cope
        // with an apostrophe in a value.
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id, f_or_p, "
                            "country_code, postal_index, postal_address, ogrn) values ('O''B', 'ОБ', 'Общество', "
                            "990001, 'LEGL', 'RU', '101000', 'Москва', '1027700000001')"));
        // Type 'DR' with person_id equal to contragent_id marks these as the counterparty's own
        // documents. A takeover has to copy them and leave the originals alone.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num) "
                            "values (990001, 990001, 'DR', 'OGRN', '102'), (990002, 990001, 'DR', 'INN', '7701')"));
        // A natural person with no address, OGRN or documents: taken over after O'B, it shows
        // whether the earlier values are really emptied.
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id, f_or_p) values "
                            "('P2', 'П2', 'Лицо 2', 990002, 'INDV')"));
    }

    // Gives the saved row of a role as one string, ending with the number of its documents.
    // concat_ws leaves out nulls but keeps empty strings, so "LEGL|0" means that code, name,
    // country, address, index and OGRN are all null; an empty string would show as an extra "|".
    QString Stored(const char* role)
    {
        return Scalar(QStringLiteral("select concat_ws('|', person_code, person_name, firm_or_person, country, address, "
                                     "postal_index, ogrn, (select count(*) from person_reg_docs d where d.person_id = "
                                     "p.person_dtl_id and d.person_type = p.person_type)) from pg_person_dtl_info p "
                                     "where tranzit_doc_id = %1 and person_type = '%2'")
                          .arg(m_tranzitId)
                          .arg(QLatin1String(role)))
            .toString();
    }

    int m_tranzitId = 0;
    RecordingMessageService messages;
    // Holds on to messages and so must stay declared after it: members are built in this order and
    // destroyed in reverse.
    ScopedMessageService installed{messages};
};

TEST_F(PgAuthorizationDoc2Test, AMissingPersonRowIsMadeOnOpeningAndSavedWithTheRole)
{
    TfrmPg_AuthorizationDoc2 frame;
    frame.OpenBodyOrder(m_tranzitId, false, QStringLiteral("R"));
    EXPECT_EQ(frame.Caption(), QStringLiteral(" Лицо, на счет которого должны быть зачислены ценные бумаги "));
    ASSERT_EQ(frame.qPersonDtl().RecordCount(), 1);
    // The key is there before anything is saved, so document rows can refer to the person at once.
    EXPECT_GT(frame.qPersonDtl().FieldByName(QStringLiteral("person_dtl_id")).AsInteger(), 0);
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("firm_or_person")).AsString(), QStringLiteral("LEGL"));
    // The row made on opening counts as a change; otherwise UpdateEdit would have nothing to write
    // for a frame the user didn't touch.
    EXPECT_TRUE(frame.IsModified());
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("R_person_name"), ctRequired));
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("R_account_type"), ctRequired));
    frame.UpdateEdit();
    EXPECT_EQ(Stored("R"), QStringLiteral("LEGL|0"));
    EXPECT_FALSE(frame.IsModified());

    // Opened again, the row is found, not made twice; read-only it saves nothing.
    TfrmPg_AuthorizationDoc2 again;
    // The first frame has already saved its row, so an equal person_dtl_id proves that this one
    // was read and not made anew.
    again.OpenBodyOrder(m_tranzitId, true, QStringLiteral("R"));
    EXPECT_EQ(again.qPersonDtl().FieldByName(QStringLiteral("person_dtl_id")).AsInteger(),
              frame.qPersonDtl().FieldByName(QStringLiteral("person_dtl_id")).AsInteger());
    EXPECT_FALSE(again.IsModified());
}

TEST_F(PgAuthorizationDoc2Test, ACounterpartyIsTakenOverAtOnceIntoAnEmptyRowAndAfterTheQuestionIntoAFilledOne)
{
    TfrmPg_AuthorizationDoc2 frame;
    frame.show();
    frame.OpenBodyOrder(m_tranzitId, false, QStringLiteral("S"));
    // Setting the text is enough to start the lookup and the takeover; no button is pressed.
    frame.edPersonCode->SetText(QStringLiteral("O'B"));
    ASSERT_TRUE(frame.edPersonCode->Found());
    EXPECT_TRUE(messages.Texts().isEmpty()) << "an empty row asks nothing";
    ASSERT_EQ(frame.qPersonRegDocs().RecordCount(), 2);
    EXPECT_EQ(frame.qPersonRegDocs().FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("S"));
    // The copied document needs a key of its own, as 990002 still belongs to the counterparty's
    // document.
    EXPECT_NE(frame.qPersonRegDocs().FieldByName(QStringLiteral("person_reg_doc_id")).AsInteger(), 990002);
    // Some columns of this query carry the role prefix and some don't: S_address stands beside
    // plain ogrn, and the check names follow the same split.
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("S_address")).AsString(), QStringLiteral("Москва"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("ogrn")).AsString(), QStringLiteral("1027700000001"));

    // Filled now: No puts the old code back and keeps the data.
    messages.Answer(IDNO);
    // The answer is set beforehand because the question is put and answered inside this call.
    frame.edPersonCode->SetText(QStringLiteral("P2"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Извлечь данные из справочника?")});
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("S_person_code")).AsString(), QStringLiteral("O'B"));
    EXPECT_EQ(frame.qPersonRegDocs().RecordCount(), 2);
    EXPECT_EQ(frame.edPersonCode->Text(), QStringLiteral("O'B"));
    // Yes takes the natural person over: no documents, no OGRN.
    messages.Answer(IDYES);
    // After the refusal the edit holds O'B again, so P2 is once more a new code and the question
    // comes a second time.
    frame.edPersonCode->SetText(QStringLiteral("P2"));
    frame.UpdateEdit();
    // Four parts only: country, address, index and OGRN of O'B have become null, and its two
    // copied documents are gone.
    EXPECT_EQ(Stored("S"), QStringLiteral("P2|Лицо 2|INDV|0"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from person_reg_docs where person_type = 'DR'")).toInt(), 2)
        << "the counterparty's own documents stay";
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("ogrn"), ctDisabled));
    EXPECT_EQ(frame.frmPersonRegDocs->RegDocType(), QStringLiteral("INDV"));
}

TEST_F(PgAuthorizationDoc2Test, AnIndexAloneMakesCountryAndAddressRequired)
{
    TfrmPg_AuthorizationDoc2 frame;
    frame.show();
    frame.OpenBodyOrder(m_tranzitId, false, QStringLiteral("D"));
    frame.FullExpand();
    EXPECT_FALSE(frame.Checks().CheckIsDefine(QStringLiteral("D_country"), ctRequired));
    frame.edIndex->setFocus();
    // The keys arrive one at a time, so each is judged by itself: 1, 2, 3 and C stay, a and b are
    // dropped without stopping the rest.
    QTest::keyClicks(frame.edIndex, QStringLiteral("12ab3C"));
    EXPECT_EQ(frame.edIndex->text(), QStringLiteral("123C")) << "lower-case letters are dropped";
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("D_country"), ctRequired));
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("D_address"), ctRequired));
    // The requirement isn't sticky. Country and address were never filled, so emptying the index
    // leaves all three empty and frees both fields.
    frame.edIndex->clear();
    EXPECT_FALSE(frame.Checks().CheckIsDefine(QStringLiteral("D_country"), ctRequired));
    EXPECT_FALSE(frame.Checks().CheckIsDefine(QStringLiteral("D_address"), ctRequired));
}

} // namespace
