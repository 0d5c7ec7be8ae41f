// The free format message page ("Pg_FreeFormatMessage") on a copy of the
// chain's database: a new message's defaults, the checks that follow what
// is filled, the registrar's rule with its lists, the person type asked of
// the registration documents, and the codes checked against the
// dictionaries of the document's version.
#include "pages/transit/FreeFormatMessagePage.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/FfmRegistrarRegInfo.h"
#include "pages/transit/FreeFormatMessageRules.h"
#include "pages/transit/RegistrarMessagePages.h"

#include "RegistrarPageTestSupport.h"

#include <QAbstractButton>

#include "PagePicture.h"

#include <gtest/gtest.h>

namespace {

// AccountChecks takes five plain strings, so these rules are tested with no page or database. The
// first row, all empty, asks for nothing; the later rows fill one or two values to show which
// flags each of them turns on.
TEST(FreeFormatMessageRulesTest, TheAccountsFilledFieldsAskForTheNumberAndTypeAndTypeThirteenForItsDescription)
{
    const struct
    {
        const char *number, *issuer, *scheme, *type, *narrative;
        bool numberRequired, narrativeRequired, schemeDisabled, issuerDisabled;
    } cases[] = {
        {"", "", "", "", "", false, false, false, false},
        {"40701", "", "", "", "", true, false, false, false},
        {"", "", "", "13", "", true, true, false, false},
        {"", "", "", "12", "", true, false, false, false},
        {"", "Регистратор", "", "", "", true, false, true, false},
        {"", "", "SCHM", "", "", true, false, false, true},
        // Both kept open: closing an edit would empty it.
        {"", "Регистратор", "SCHM", "", "", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + "|" + c.issuer + "|" + c.scheme + "|" + c.type);
        const TAccountChecks checks =
            AccountChecks(QString::fromUtf8(c.number), QString::fromUtf8(c.issuer), QString::fromUtf8(c.scheme),
                          QString::fromUtf8(c.type), QString::fromUtf8(c.narrative));
        EXPECT_EQ(checks.numberRequired, c.numberRequired);
        // The table has no column of its own for the type because it is required exactly when the
        // number is. The number 40701 alone raises both flags, and so does type 12 alone.
        EXPECT_EQ(checks.typeRequired, c.numberRequired);
        EXPECT_EQ(checks.narrativeRequired, c.narrativeRequired);
        // Issuer and scheme close each other: "Регистратор" alone disables the scheme and SCHM
        // alone disables the issuer. With both filled, neither flag is raised.
        EXPECT_EQ(checks.schemeDisabled, c.schemeDisabled);
        EXPECT_EQ(checks.issuerDisabled, c.issuerDisabled);
    }
}

TEST(FreeFormatMessageRulesTest, TheTextsOfTheChecks)
{
    EXPECT_EQ(EmptyTableMessage(QStringLiteral("Контактный телефон")),
              QStringLiteral("Таблица \"Контактный телефон\" должна содержать хотя бы одну запись."));
    EXPECT_EQ(IndividualRegistrarMessage(), QStringLiteral("Регистратор не может являться физическим лицом."));
    // One value among the four is enough, here the time alone.
    EXPECT_TRUE(ReferencedDocFilled(QString(), QString(), QStringLiteral("10:00"), QString()));
    // A single space does not count as filled, so the values cannot be compared with an empty
    // string only.
    EXPECT_FALSE(ReferencedDocFilled(QStringLiteral(" "), QString(), QString(), QString()));
    EXPECT_TRUE(AccountHolderFilled(QString(), QStringLiteral("PASS"), QString()));
}

class FreeFormatMessagePageTest : public RegistrarPageTest
{
protected:
    std::unique_ptr<TFrameFreeFormatMessage> Open(const TransitDoc& doc)
    {
        return OpenPage<TFrameFreeFormatMessage>(FreeFormatMessageDescription(), doc);
    }

    // Answers for the moment of the call. The page changes its set of checks as fields are filled
    // and emptied, so call this again after each edit instead of keeping the result.
    static bool Is(TFrameFreeFormatMessage& page, const char* field, TCustomCheckType type)
    {
        return page.Checks().CheckIsDefine(QString::fromLatin1(field), type);
    }

    // A stored message with the columns given as SQL "column = value" pairs.
    TransitDoc StoredMessage(const QString& columns = QString(), const QString& values = QString())
    {
        const TransitDoc doc = AddTransitDoc(409);
        // The columns and values are two parallel lists, so their order must match, and the values
        // are raw SQL that brings its own quotes. A comma is put in front only when a list is
        // given. The arg() calls run one after another, so a percent marker inside the columns
        // would be taken by a later call.
        Exec(QStringLiteral("insert into pg_free_format_message (tranzit_doc_id, message_type, message_text, "
                            "ref_doc_num%1) values (%2, '000', 'Текст', 'R-1'%3)")
                 .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
                 .arg(doc.tranzitId)
                 .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values));
        return doc;
    }

    QStringList Checked(TFrameFreeFormatMessage& page, int docId)
    {
        // The checker is reached through a global function and its error list is still read after
        // this helper returns, so a new check is begun before the page adds its findings.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Reported();
    }
};

TEST_F(FreeFormatMessagePageTest, ANewMessageTakesItsDefaultsAndClearingTheReferencedFieldsFreesTheNumber)
{
    const TransitDoc doc = AddTransitDoc(409);
    auto page = Open(doc);
    EXPECT_EQ(page->TabName, QStringLiteral("Сообщение свободного формата"));
    TKVBBatchQuery& body = page->tblOrder();
    EXPECT_EQ(body.FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc.tranzitId);
    EXPECT_EQ(body.FieldByName(QStringLiteral("message_type")).AsString(), QStringLiteral("000"));
    // The default has to reach both the radio group and the body column; the two lines check them
    // separately.
    EXPECT_EQ(page->rgRegPersonType->Value(), QStringLiteral("LEGL"));
    EXPECT_EQ(body.FieldByName(QStringLiteral("reg_individual_or_entity")).AsString(), QStringLiteral("LEGL"));
    EXPECT_TRUE(Is(*page, "ref_doc_num", ctRequired));
    EXPECT_TRUE(Is(*page, "message_text", ctRequired));
    EXPECT_TRUE(Is(*page, "account_holder_id_narrative", ctReadOnly));

    // Parallel arrays: texts[i] is typed into fields[i], so an entry added to one needs its
    // partner in the other and a new loop bound.
    const char* const fields[] = {"edRefDocNum", "edRefDocDate", "edRefDocTime", "edRefName"};
    const char* const texts[] = {"R-7", "01.12.2026", "10:15", "Письмо"};
    for (int i = 0; i < 4; ++i) {
        TypeIntoEdit(page->Control(QString::fromLatin1(fields[i])), QString::fromUtf8(texts[i]));
        // The number is already required when the page opens, so this shows that the requirement
        // holds as each field is filled. It is expected to be gone once all four have been
        // emptied.
        EXPECT_TRUE(Is(*page, "ref_doc_num", ctRequired)) << fields[i];
    }
    for (const char* field : fields)
        TypeIntoEdit(page->Control(QString::fromLatin1(field)), QString());
    EXPECT_FALSE(Is(*page, "ref_doc_num", ctRequired));
}

TEST_F(FreeFormatMessagePageTest, ARegistrarDescribedAtAllNeedsItsNameADocumentAndAPhoneAndNoIndividual)
{
    // This message has no registrar data, so no table may be demanded. Other errors are allowed,
    // which is why only the word that opens the table messages is searched for.
    const TransitDoc plain = StoredMessage();
    auto page = Open(plain);
    EXPECT_FALSE(Is(*page, "reg_name", ctRequired));
    QStringList reported = Checked(*page, plain.docId);
    EXPECT_FALSE(reported.join(QLatin1Char('\n')).contains(QStringLiteral("Таблица"))) << reported.join('\n').toStdString();
    // Destroys the first page before the second document is stored and opened.
    page.reset();

    // The type INDV and one e-mail row describe a registrar but leave out its name, registration
    // documents and phone, so one check meets all three demands and the objection to an
    // individual.
    const TransitDoc withEmail = StoredMessage(QStringLiteral("reg_individual_or_entity"), QStringLiteral("'INDV'"));
    Exec(QStringLiteral("insert into pg_ffm_email (ffm_email_id, tranzit_doc_id, e_mail) values (990001, %1, "
                        "'reg@example.ru')")
             .arg(withEmail.tranzitId));
    page = Open(withEmail);
    EXPECT_TRUE(Is(*page, "reg_name", ctRequired));
    reported = Checked(*page, withEmail.docId);
    // Reported() gives each message with a trailing " @0" here, so the whole entry has to match,
    // suffix included.
    for (const char* text : {"Таблица \"Информация о регистрации\" должна содержать хотя бы одну запись. @0",
                             "Таблица \"Контактный телефон\" должна содержать хотя бы одну запись. @0",
                             "Регистратор не может являться физическим лицом. @0"})
        EXPECT_TRUE(reported.contains(QString::fromUtf8(text))) << text << "\n" << reported.join('\n').toStdString();
    // Reads the entries left by the Checked call above to get at their severity. The individual's
    // message was already found in the report, so the loop is sure to meet it; it must be a
    // warning, not an error.
    const auto& errors = OrderSyntaxChecker().ListError();
    for (const TErrorInfo& info : errors) {
        if (info.Description == IndividualRegistrarMessage())
            EXPECT_EQ(info.ErrorType(), etWarning);
    }
}

TEST_F(FreeFormatMessagePageTest, RefusingThePersonTypeChangeKeepsTheDocumentsAndTheType)
{
    const TransitDoc doc = StoredMessage(QStringLiteral("reg_individual_or_entity, reg_name"),
                                         QStringLiteral("'LEGL', 'АО Регистратор'"));
    // One stored registration document is what makes the type change ask a question: switching the
    // type would delete it.
    Exec(QStringLiteral("insert into pg_ffm_entity_reg_details (ffmerd_id, tranzit_doc_id, reg_doc_type, reg_num, "
                        "date_of_incorporation, reg_org) values (990001, %1, 'OGRN', '1027700000001', "
                        "timestamp '2001-02-03 00:00:00', 'ИФНС')")
             .arg(doc.tranzitId));
    auto page = Open(doc);
    const QList<QAbstractButton*> buttons = page->rgRegPersonType->findChildren<QAbstractButton*>();
    // Guards the at(1) calls below. The second button is the one that switches the group from LEGL
    // to INDV.
    ASSERT_EQ(buttons.size(), 2);

    // The answer is set before the click because the question is raised and answered while click()
    // is still running.
    messages.Answer(IDNO);
    buttons.at(1)->click();
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts().front().startsWith(QStringLiteral("Изменение типа лица приведет к удалению")));
    // After a No, the type must agree in three places: the radio group, the body column and the
    // registration frame. The group matters most, since the click itself had already moved it and
    // the page has to put it back.
    EXPECT_EQ(page->rgRegPersonType->Value(), QStringLiteral("LEGL"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("reg_individual_or_entity")).AsString(), QStringLiteral("LEGL"));
    EXPECT_EQ(page->frmRegInfo->RegistrarType(), QStringLiteral("LEGL"));
    // The side table at index 0 holds the registration documents, so the one inserted above must
    // still be there.
    EXPECT_EQ(page->SideRows(0).RecordCount(), 1);

    messages.Answer(IDYES);
    buttons.at(1)->click();
    EXPECT_EQ(page->frmRegInfo->RegistrarType(), QStringLiteral("INDV"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("reg_individual_or_entity")).AsString(), QStringLiteral("INDV"));
    // Yes removes the document together with the type it belonged to, so the count falls from 1 to
    // 0.
    EXPECT_EQ(page->SideRows(0).RecordCount(), 0);
}

TEST_F(FreeFormatMessagePageTest, AccountTypeThirteenWantsItsDescriptionAndTheCodingFieldsExcludeEachOther)
{
    // Both codes are entered in the dictionary before the page opens, so the types typed below are
    // known ones.
    AddDictEntry("ACCT", "13", "Иной счет");
    AddDictEntry("ACCT", "12", "Счет владельца");
    const TransitDoc doc = StoredMessage();
    auto page = Open(doc);
    EXPECT_FALSE(Is(*page, "account_id", ctRequired));
    TypeIntoEdit(page->edAccTypeCode, QStringLiteral("13"));
    EXPECT_TRUE(Is(*page, "account_id", ctRequired));
    EXPECT_TRUE(Is(*page, "account_narrative", ctRequired));
    // Going from 13 to 12 must withdraw the demand for a description, not just leave it unset on a
    // fresh page.
    TypeIntoEdit(page->edAccTypeCode, QStringLiteral("12"));
    EXPECT_FALSE(Is(*page, "account_narrative", ctRequired));

    TypeIntoEdit(page->Control(QStringLiteral("edAccIssuer")), QStringLiteral("Регистратор"));
    EXPECT_TRUE(Closed(page->Control(QStringLiteral("edAccScheme"))));
    // The issuer is emptied first because the scheme stays closed while the issuer holds text;
    // only then can SCHM be typed and the rule be seen from the other side.
    TypeIntoEdit(page->Control(QStringLiteral("edAccIssuer")), QString());
    TypeIntoEdit(page->Control(QStringLiteral("edAccScheme")), QStringLiteral("SCHM"));
    EXPECT_TRUE(Closed(page->Control(QStringLiteral("edAccIssuer"))));
    EXPECT_FALSE(Closed(page->Control(QStringLiteral("edAccScheme"))));

    TypeIntoEdit(page->Control(QStringLiteral("edHolderId")), QStringLiteral("ID-1"));
    // The holder's identifier makes itself, its type and its date required together, so an
    // identifier cannot be given half described.
    for (const char* field : {"account_holder_id", "account_holder_id_type", "account_holder_id_date"})
        EXPECT_TRUE(Is(*page, field, ctRequired)) << field;
}

TEST_F(FreeFormatMessagePageTest, ACodeTheDictionaryOfTheVersionLacksIsReportedThoughOptional)
{
    // The code 12 exists, but only under FCDR_17_02, while the message belongs to the fixture's
    // usual version. A lookup that ignored the version would find it and report nothing.
    AddDictEntry("ACCT", "12", "Счет владельца", "FCDR_17_02");
    const TransitDoc doc =
        StoredMessage(QStringLiteral("account_type_code, account_id"), QStringLiteral("'12', '40701'"));
    auto page = Open(doc);
    const QStringList reported = Checked(*page, doc.docId);
    EXPECT_TRUE(reported.contains(QStringLiteral("Введенное в поле \"Код типа счета\" значение на найдено в справочнике. @0")))
        << reported.join('\n').toStdString();
    PagePicture(*page, QStringLiteral("free-format-message-page.png"), QSize(1000, 1300));
}

} // namespace
