// The issuers, registration documents, e-mail addresses and phones of a
// free-format message to a registrar, with their item dialogs.
#include "editing/frames/FfmIssuerInfo.h"
#include "editing/frames/FfmListRules.h"
#include "editing/frames/FfmRegistrarEmail.h"
#include "editing/frames/FfmRegistrarPhone.h"
#include "editing/frames/FfmRegistrarRegInfo.h"

#include "core/Exceptions.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "RegistrarTransitSupport.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The code is matched exactly and case counts: "INDV" gives a caption and a limit of one, while
// "indv" falls through to the empty caption and 0, just as the unknown "MIXD" does. A limit of 0
// does not mean that no rows are allowed, because "LEGL" also has it and its list holds two
// documents further down.
TEST(FfmListRulesTest, TheRegistrarsTypeGivesItsDialogCaptionAndRowLimit)
{
    const struct
    {
        const char* type;
        const char* caption;
        int maxEntries;
    } cases[] = {
        {"LEGL", "Типы документов о регистрации юр. лица", 0},
        {"INDV", "Типы документов о регистрации физ. лица", 1},
        {"indv", "", 0},
        {"MIXD", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(RegDocTypeDialogCaption(QString::fromLatin1(c.type)), QString::fromUtf8(c.caption));
        EXPECT_EQ(RegDocMaxEntries(QString::fromLatin1(c.type)), c.maxEntries);
    }
}

// The limit is inclusive: twelve characters return an empty string, which is the passing answer,
// and the thirteenth brings the text with the caption and the limit filled in.
TEST(FfmListRulesTest, AValueLongerThanItsColumnGivesTheLengthText)
{
    EXPECT_EQ(FieldTooLongError(QStringLiteral("123456789012"), QStringLiteral("Код эмитента"), 12), QString());
    EXPECT_EQ(FieldTooLongError(QStringLiteral("1234567890123"), QStringLiteral("Код эмитента"), 12),
              QStringLiteral("Введенное значение поля \"Код эмитента\" превышает максимально допустимые 12 символов."));
}

// The same limit of twelve is seen here through the form, which takes the code from the row and
// not from typed text. "ISS-000000001" is 4 + 9 = 13 characters and fails, "ISS-00000001" is 4 + 8
// = 12 and passes.
TEST(FfmIssuerFormTest, AnIssuerCodeOfThirteenCharactersFailsTheValidCheck)
{
    for (const char* id : {"ISS-000000001", "ISS-00000001"}) {
        SCOPED_TRACE(id);
        // The row set is declared before the form because the form receives only a raw pointer to
        // it. Locals are destroyed in reverse order, so the form goes first.
        auto row = MakeDataSet({QStringLiteral("code"), QStringLiteral("id"), QStringLiteral("issuer"),
                                QStringLiteral("scheme_name"), QStringLiteral("name")},
                               {{QString(), QString::fromLatin1(id), QString(), QString(), QStringLiteral("Эмитент")}});
        TFreeFormatMessageIssuerInfoForm form;
        form.SetDataSet(row.get());
        // strlen counts bytes, which equals the number of characters only because both codes are
        // plain ASCII. A Cyrillic code in this loop would need its length taken from the QString.
        EXPECT_EQ(form.ValidCheck(), strlen(id) > 12 ? QStringLiteral("Введенное значение поля \"Код эмитента\" "
                                                                      "превышает максимально допустимые 12 символов.")
                                                     : QString());
    }
}

// Gives each list test a new transit document and a small dictionary of its own. A test adds its
// rows under that document, opens them as a query and hands the query to the list, which works on
// it through a pointer.
class FfmListsTest : public RegistrarTransitTest
{
protected:
    void SetUp() override
    {
        RegistrarTransitTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be looked for here before the statements below use the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        doc = NewTransitDoc();
        keys.SetIndex(QStringLiteral("tranzit_doc_id"), doc);
        // Clears the three dictionaries for both versions, so that a code is found or missing only
        // because of the five rows inserted next.
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id in ('LEGL', 'INDV', 'PHNE') "
                            "and version in ('FCDR_17_02', 'FCDR_13_01')"));
        // Runs on through all five rows, so display_order is 1 to 5 over the three dictionaries
        // together. The three-argument arg call fills %1 to %3 at once, and the single calls after
        // it take the lowest marker left, first %4 and then %5. Their order therefore matters.
        int order = 0;
        // LEGL and PHNE each have one code in FCDR_17_02 and another in FCDR_13_01. A lookup that
        // ignored the version would find INNN, which the syntax check of the registration
        // documents expects to be missing.
        for (const auto& [dict, code, name, version] :
             {std::tuple{"LEGL", "OGRN", "Свидетельство ОГРН", "FCDR_17_02"},
              std::tuple{"LEGL", "INNN", "ИНН", "FCDR_13_01"},
              std::tuple{"INDV", "PASS", "Паспорт", "FCDR_17_02"},
              std::tuple{"PHNE", "PHON", "Телефон", "FCDR_17_02"},
              std::tuple{"PHNE", "FAXX", "Факс", "FCDR_13_01"}})
            Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                                "partad_name, display_order, in_use, schema_type, version, fixed_name, base_kvb_code) "
                                "values ('%1', '%2', '%2', '%3', '%3', %4, 'Y', 'PARTAD_RCI', '%5', 'Y', 'N')")
                     .arg(QString::fromLatin1(dict), QString::fromLatin1(code), QString::fromUtf8(name))
                     .arg(++order)
                     .arg(QString::fromLatin1(version)));
    }

    // The number and the date are the same for each row, so rows differ only in type and
    // organisation. An empty org becomes null through nullif, which is how a test gets a row with
    // the required organisation missing.
    void AddRegDoc(int id, const char* type, const char* org = "ИФНС № 46")
    {
        Exec(QStringLiteral("insert into pg_ffm_entity_reg_details (ffmerd_id, tranzit_doc_id, reg_doc_type, reg_num, "
                            "date_of_incorporation, reg_org) values (%1, %2, '%3', '1027700000001', "
                            "timestamp '2001-02-03 00:00:00', nullif('%4', ''))")
                 .arg(id)
                 .arg(doc)
                 .arg(QString::fromLatin1(type), QString::fromUtf8(org)));
    }

    // The caller owns the query and must keep it alive longer than the list or dialog it is given
    // to. The tests do so by declaring it first.
    std::unique_ptr<TKVBBatchQuery> RegDocs()
    {
        return Rows(QStringLiteral("pg_ffm_entity_reg_details"), QStringLiteral("ffmerd_id"), {doc});
    }

    // Makes one UTF-8 string of the texts, so a single comparison covers their number, order and
    // wording, and a failure prints them readably.
    static std::string Joined(const QStringList& texts) { return texts.join(QLatin1Char('|')).toStdString(); }

    int doc = 0;
    // Lists are given the address of this object, so it lives in the fixture and outlasts the
    // lists declared in the test bodies.
    TIndexList keys;
};

// The change of type takes two steps. CanChangeRegistrarType asks the user and answers, and
// SetRegistrarType then makes the change and empties the list. The test takes the answers No and
// Yes in turn, then an empty list, a full one and a read-only one.
TEST_F(FfmListsTest, ALegalEntityBecomingAnIndividualAsksAndYesLeavesOneDocumentAtMost)
{
    AddRegDoc(990001, "OGRN");
    AddRegDoc(990002, "OGRN");
    auto docs = RegDocs();
    TFrameFreeFormatMessageRegistrarRegInfoList list;
    list.SetIndexList(&keys);
    list.SetTranzitDocID(doc);
    list.SetDataSet(docs.get());
    list.SetRegistrarType(QStringLiteral("LEGL"));
    EXPECT_EQ(list.MaxEntries(), 0);
    EXPECT_EQ(docs->RecordCount(), 2) << "the first type keeps the rows it finds";

    // False here means that there is nothing to change, not that the user refused, and no question
    // may be shown for it.
    EXPECT_FALSE(list.CanChangeRegistrarType(QStringLiteral("LEGL"))) << "the same type";
    EXPECT_TRUE(messages.Messages().empty());

    // The answer has to be set before the call that shows the question. A No must leave both rows
    // in place.
    messages.Answer(IDNO);
    EXPECT_FALSE(list.CanChangeRegistrarType(QStringLiteral("INDV")));
    EXPECT_EQ(docs->RecordCount(), 2);
    messages.Answer(IDYES);
    EXPECT_TRUE(list.CanChangeRegistrarType(QStringLiteral("INDV")));
    // An assertion that stops the test, because the next lines read element 1, the second of the
    // two questions.
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].text, QStringLiteral("Изменение типа лица приведет к удалению информации обо всех "
                                                          "регистрационных документах.\r\nИзменить тип лица?"));
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not delete the
    // documents.
    EXPECT_EQ(messages.Messages()[1].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);

    // The two rows go here, on a real change from LEGL to INDV. The earlier call with LEGL had no
    // previous type to differ from and left them alone.
    list.SetRegistrarType(QStringLiteral("INDV"));
    EXPECT_EQ(docs->RecordCount(), 0);
    EXPECT_EQ(list.MaxEntries(), 1);
    EXPECT_TRUE(list.CanChangeRegistrarType(QStringLiteral("LEGL"))) << "an empty list changes without asking";
    EXPECT_EQ(messages.Messages().size(), 2u);

    // One document of an individual, then no more.
    WhenShown<TFreeFormatMessageRegistrarRegInfoForm>([&](TFreeFormatMessageRegistrarRegInfoForm&) {
        // This runs while the dialog is open and fills the row behind it directly. It must be
        // registered before bt_AddClick, which opens the dialog. PASS is the one code that the
        // INDV dictionary holds.
        docs->FieldByName(QStringLiteral("reg_doc_type")).SetAsString(QStringLiteral("PASS"));
        docs->FieldByName(QStringLiteral("reg_num")).SetAsString(QStringLiteral("4510 123456"));
        docs->FieldByName(QStringLiteral("date_of_incorporation")).SetAsDateTime(QDateTime(QDate(2010, 5, 6), QTime()));
        docs->FieldByName(QStringLiteral("reg_org")).SetAsString(QStringLiteral("ОВД"));
    });
    list.bt_AddClick();
    EXPECT_EQ(docs->RecordCount(), 1) << Joined(messages.Texts());
    EXPECT_FALSE(list.CanAdd());

    list.SetReadOnly(true);
    EXPECT_FALSE(list.CanChangeRegistrarType(QStringLiteral("LEGL"))) << "a read-only list keeps its type";
}

// Of the three rows the first is correct, the second has a code filed only under FCDR_13_01, and
// the third has no organisation. The check must go through the whole list and report the last two
// in row order.
TEST_F(FfmListsTest, TheRegistrationDocumentsAreCheckedAgainstTheDictionaryOfTheTypeAndVersion)
{
    AddRegDoc(990001, "OGRN");
    AddRegDoc(990002, "INNN");
    AddRegDoc(990003, "OGRN", "");
    auto docs = RegDocs();
    TFrameFreeFormatMessageRegistrarRegInfoList list;
    list.SetDataSet(docs.get());

    // No type, no dialog: the check says so and leaves the list as it was.
    try {
        list.SyntaxCheck();
        ADD_FAILURE() << "no type";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не задан тип лица."));
    }
    // The check works through a dialog kept in this pointer, and the exception must not leave one
    // behind.
    EXPECT_EQ(list.EditDialogForSyntaxCheck, nullptr);

    list.SetRegistrarType(QStringLiteral("LEGL"));
    // Starts the error list afresh, so the comparison below sees only what this run reports.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(list.SyntaxCheck());
    EXPECT_EQ(Joined(Reported()),
              "Введенное в поле \"Тип документа о регистрации\" значение на найдено в справочнике. @-1|"
              "Обязательное поле \"Зарегистрировавший орган\" должно быть заполнено @-1");

    // The version is a value of the statement, never a part of it.
    GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("X' or '1'='1"));
    TFreeFormatMessageRegistrarRegInfoForm dialog;
    dialog.SetRegistrarType(QStringLiteral("LEGL"));
    // Goes back to the OGRN row, whose code was accepted a moment ago. When Found() now answers
    // false, the changed version is the only cause.
    docs->First();
    dialog.SetDataSet(docs.get());
    EXPECT_FALSE(dialog.RegDocTypeCodeEdit->Found());
    EXPECT_EQ(dialog.RegDocTypeCodeEdit->CaptionDialog, QStringLiteral("Типы документов о регистрации юр. лица"));
}

// The organisation and the scheme exclude each other. The first row has only the organisation and
// the third only the scheme, and both pass. The second has both and gives two errors, one for each
// field.
TEST_F(FfmListsTest, AnIssuerWithBothTheOrganisationAndTheSchemeFailsBothFields)
{
    Exec(QStringLiteral("insert into pg_ffm_issuer (ffm_issuer_id, tranzit_doc_id, name, id, issuer, scheme_name) "
                        "values (990001, %1, 'ПАО «Эмитент»', 'ISS-7', 'FCSM', null), "
                        "(990002, %1, 'АО Второй', '102770000009', 'FCSM', 'OGRN'), "
                        "(990003, %1, 'АО Третий', '102770000010', null, 'OGRN')")
             .arg(doc));
    auto issuers = Rows(QStringLiteral("pg_ffm_issuer"), QStringLiteral("ffm_issuer_id"), {doc});
    TFrameFreeFormatMessageIssuerInfoList list;
    list.SetDataSet(issuers.get());
    EXPECT_FALSE(list.SyntaxCheck());
    EXPECT_EQ(Joined(Reported()), "Поле \"Схема кодировки\" не должно быть заполнено @-1|"
                                  "Поле \"Организация, присвоившая код\" не должно быть заполнено @-1");
    // Each error carries the key of its row, which ties it to 990002. The cast to a reference
    // throws if an entry is of another type, so a wrong kind of error fails the test too.
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        EXPECT_EQ(dynamic_cast<const TDefaultErrorInfo&>(info).KeyValues, QVariantList{990002});
}

TEST_F(FfmListsTest, APhoneTypeOutsideTheVersionsDictionaryFailsAndShowsNoName)
{
    int id = 990000;
    for (const char* type : {"PHON", "FAXX"})
        Exec(QStringLiteral("insert into pg_ffm_phone (ffm_phone_id, tranzit_doc_id, phone_num, phone_type) "
                            "values (%1, %2, '+7 495 000-00-01', '%3')")
                 .arg(++id)
                 .arg(doc)
                 .arg(QString::fromLatin1(type)));
    // Deletes the code in whatever version it stands, so the second phone keeps a type that the
    // dictionary no longer has.
    Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = 'PHNE' and partad_code = 'FAXX'"));
    auto phones = Rows(QStringLiteral("pg_ffm_phone"), QStringLiteral("ffm_phone_id"), {doc});
    TFrameFreeFormatMessageRegistrarPhoneList list;
    list.SetDataSet(phones.get());

    EXPECT_FALSE(list.SyntaxCheck());
    EXPECT_EQ(Joined(Reported()), "Введенное в поле \"Тип номера\" значение на найдено в справочнике. @-1");
    // Delegates are set by column number, so the number is looked up from the field name and the
    // test does not depend on the column order.
    const int column = list.grid->DataSetModel()->ColumnOfField(QStringLiteral("phone_type"));
    auto* names = dynamic_cast<QStyledItemDelegate*>(list.grid->itemDelegateForColumn(column));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->displayText(QStringLiteral("PHON"), QLocale()), QStringLiteral("Телефон"));
    // An unknown code is shown as an empty cell and not as the raw code, so the error list is
    // where the user learns of it.
    EXPECT_EQ(names->displayText(QStringLiteral("FAXX"), QLocale()), QString());
}

TEST_F(FfmListsTest, ANewRowBelongsToTheDocumentAndTellsTheChange)
{
    auto mails = Rows(QStringLiteral("pg_ffm_email"), QStringLiteral("ffm_email_id"), {doc});
    TFrameFreeFormatMessageRegistrarEmailList list;
    list.SetIndexList(&keys);
    list.SetTranzitDocID(doc);
    list.SetDataSet(mails.get());
    int told = 0;
    // The callback must name the list itself as sender and come once for the whole add, not once
    // for each field that is filled.
    list.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &list);
        ++told;
    };
    // Read before the add, because the new row is expected to take the number after the current
    // counter value.
    const int next = Scalar(QStringLiteral("select counter_value + 1 from s_counters where counter_id = 'FFM_EMAIL_ID'"))
                         .toInt();
    // Only the address is entered here. The document number and the key checked below must
    // therefore come from the list.
    WhenShown<TFreeFormatMessageRegistrarEmailForm>([&](TFreeFormatMessageRegistrarEmailForm&) {
        mails->FieldByName(QStringLiteral("e_mail")).SetAsString(QStringLiteral("reg@example.ru"));
    });
    list.bt_AddClick();
    ASSERT_EQ(mails->RecordCount(), 1) << Joined(messages.Texts());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(mails->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc);
    EXPECT_EQ(mails->FieldByName(QStringLiteral("ffm_email_id")).AsInteger(), next);
    EXPECT_EQ(mails->FieldByName(QStringLiteral("e_mail")).AsString(), QStringLiteral("reg@example.ru"));

    // A read-only document's list still shows its rows, in a read-only dialog.
    Exec(QStringLiteral("insert into pg_ffm_email (ffm_email_id, tranzit_doc_id, e_mail) values (990001, %1, 'a@b.ru')")
             .arg(doc));
    TKVBBatchQuery saved(db());
    saved.SetLockType(ltReadOnly);
    saved.SetSQLText(QStringLiteral("select * from pg_ffm_email where tranzit_doc_id = %1").arg(doc));
    saved.Open();
    TFrameFreeFormatMessageRegistrarEmailList shown;
    shown.SetIndexList(&keys);
    shown.SetReadOnly(true);
    shown.SetDataSet(&saved);
    // Both values are copied out while the dialog is open. They start as empty and false, so the
    // checks after the click also fail if the dialog never appears.
    QString address;
    bool readOnly = false;
    WhenShown<TFreeFormatMessageRegistrarEmailForm>(
        [&](TFreeFormatMessageRegistrarEmailForm& dialog) {
            address = dialog.EmailEdit->text();
            readOnly = dialog.EmailEdit->ReadOnly();
        },
        false);
    shown.bt_EditClick();
    EXPECT_EQ(address, QStringLiteral("a@b.ru"));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(shown.bt_Add->isEnabled());
}

TEST_F(FfmListsTest, AChosenIssuerGivesTheRowItsNameAndAMissingCode)
{
    Exec(QStringLiteral("insert into issuers (person_code, short_name, name, fcsm_code, ogrn) values "
                        "('ZLG1', 'Эмитент', 'ПАО «Эмитент»', '1-01-00001-A', '1027700000001')"));
    // The first row has no code and an old name. The second has its own code and a name that
    // differs from the directory only in letter case.
    Exec(QStringLiteral("insert into pg_ffm_issuer (ffm_issuer_id, tranzit_doc_id, name, id) values "
                        "(990001, %1, 'Старое имя', null), (990002, %1, 'пао «эмитент»', 'OWN-1')")
             .arg(doc));
    auto issuers = Rows(QStringLiteral("pg_ffm_issuer"), QStringLiteral("ffm_issuer_id"), {doc});
    // The expected codes stand in row order, and each pass ends with Next. The missing code is
    // filled from fcsm_code and not from ogrn, while OWN-1 is kept. "1-01-00001-A" has exactly
    // twelve characters, so it just fits the limit on the issuer code.
    for (const char* expectedId : {"1-01-00001-A", "OWN-1"}) {
        SCOPED_TRACE(expectedId);
        TFreeFormatMessageIssuerInfoForm form;
        form.SetDataSet(issuers.get());
        WhenShown<TFreeFormatMessageIssuerInfoForm>(
            [](TFreeFormatMessageIssuerInfoForm& dialog) { dialog.IssuerCodeEdit->SetText(QStringLiteral("ZLG1")); });
        EXPECT_TRUE(form.EditItem()) << Joined(messages.Texts()) << Joined(Reported());
        EXPECT_EQ(issuers->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("ПАО «Эмитент»"));
        EXPECT_EQ(issuers->FieldByName(QStringLiteral("id")).AsString(), QString::fromLatin1(expectedId));
        // The edited row is posted before the cursor moves, so the next pass starts on the second
        // row with no edit pending.
        issuers->Post();
        issuers->Next();
    }
}

} // namespace
