// The owner questionnaires over an owner row of the directory of owners.
#include "directories/items/OwnerAnket.h"

#include "core/Clock.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OwnerDirectory.h"

#include "RequisiteListTestSupport.h"

#include <QApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

namespace {

// Runs the legal-entity and natural-person questionnaires against one database row, owner 7 of
// rd_owner_list. A test writes the row with Owner(), binds an editor to the query opened over it,
// types into the edits or runs the check, and then looks at the messages, the checks defined on
// the fields or the values left in the query. SetUp installs a fake directory that hands out the
// owner and detail tables, so Owner() has to run before an editor is bound. DropOwner() makes room
// for the next row, since each case reuses key 7. The message constants are compared as whole
// strings, so they must match the reported text character for character.
const QString kResidentAbroad_OwnerAnketTest =
    QStringLiteral("Для налогового резидента указано гражданство / страна регистрации, отличная от RU");
const QString kNonResidentInRussia_OwnerAnketTest = QStringLiteral("Для налогового нерезидента указано гражданство / страна регистрации RU");
const QString kTooOld = QStringLiteral("Возможно, значение поля \"Дата рождения\" указано неверно.");
const QString kFuture = QStringLiteral("Значение поля \"Дата рождения\" не может быть больше текущей даты.");

// The owner lists as a directory of owners would open them: the owner rows
// and the detail rows of owner 7.
class FakeOwnerDirectory final : public IOwnerDirectory
{
public:
    // Returns the set by value, so a caller keeps the pointers it got at that moment. A later
    // change to tables is seen only by a new call, which is why Owner() stores its query before an
    // editor exists.
    TOwnerListTables OwnerListTables() override { return tables; }
    QString GetHolderCodeSQL() override
    {
        // The aliases holder_code and holder_name are the column names this query offers its
        // reader; only rows of person type LEGL can be holders here.
        return QStringLiteral("select person_code as holder_code, short_name as holder_name from rd_owner_list "
                              "where person_type = 'LEGL'");
    }
    bool RequisitesAreUnique(int ownerListId, const QString& kind, QWidget*, TDataSet*, QWidget*, QWidget*,
                             QWidget*) override
    {
        // Keeps the question as "key kind", for example "7 LEGL", so that a test can compare the
        // whole list of questions at once. The widgets and the data set passed along are ignored.
        asked << QStringLiteral("%1 %2").arg(ownerListId).arg(kind);
        return unique;
    }
    void RefreshOwnerItem(int ownerListId) override { refreshed << ownerListId; }
    TFrameBaseTypeF* CreateAddInfoFrame(QWidget*) override { return nullptr; }

    // Raw pointers to queries the fixture owns; SetUp fills the details and Owner() the owner
    // query.
    TOwnerListTables tables;
    // The answer given to each uniqueness question; a test sets it to false to make the owner a
    // duplicate.
    bool unique = true;
    QStringList asked;
    QList<int> refreshed;
};

// Adds to the base fixture the owner row, the detail queries and the fake directory. The fixture
// object outlives the editors, which are locals of the test bodies, so the queries and the
// directory they use are still there when they are destroyed.
class OwnerAnketTest : public RequisiteListTest
{
protected:
    void SetUp() override
    {
        RequisiteListTest::SetUp();
        // A skip or a fatal failure inside the base SetUp ends only that call, so it has to be
        // looked at here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests use the country codes RU and DE. If a row is already there, the conflict
        // clause leaves it as it is instead of failing the set-up.
        Exec(QStringLiteral("insert into countries (country_code, short_name) values ('RU', 'Россия'), "
                            "('DE', 'Германия') on conflict do nothing"));
        // Codes "1" and "2" are the two values the tests put into tax_category.
        AddDictionaryRows("TAXS", {{"1", "Резидент"}, {"2", "Нерезидент"}});
        AddDictionaryRows("NTRP", {{"00", "Нерезидент, зарегистрированный в РФ"}, {"01", "Иностранная организация"}});
        docs = PersonRows(QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id"));
        phones = PersonRows(QStringLiteral("phones"), QStringLiteral("phone_id"));
        codes = PersonRows(QStringLiteral("ol_codes"), QStringLiteral("ol_codes_id"));
        // The key must be the same 7 that Owner() writes as owner_list_id, or the detail rows
        // would belong to another owner.
        keys.SetIndex(QStringLiteral("person_id"), 7);
        // No owner query is open yet, so its place is null until Owner() fills it.
        directory.tables = {nullptr, docs.get(), phones.get(), codes.get(), &keys};
        // The directory is set for the whole process, not for one editor, so the one found here is
        // kept and put back in TearDown.
        previous = SetOwnerDirectory(&directory);
    }
    void TearDown() override
    {
        // Put back before the fixture goes, because directory is a member of it and its address
        // must not stay installed.
        SetOwnerDirectory(previous);
        RequisiteListTest::TearDown();
    }

    // Owner 7 with the columns given ("column = value" pairs as SQL literals), read as the directory reads its owners.
    TDataSet& Owner(const QString& personType, const QStringList& columns)
    {
        // Three columns are always written, so a caller must not name them again in columns: the
        // insert would then list a column twice.
        QStringList names{QStringLiteral("owner_list_id"), QStringLiteral("person_code"), QStringLiteral("person_type")};
        QStringList values{QStringLiteral("7"), QStringLiteral("'CL7'"), QStringLiteral("'%1'").arg(personType)};
        // Each pair is cut at its first equals sign: "iin = '12345'" gives the column iin and the
        // literal '12345'. A further equals sign stays in the value. Values go into the statement
        // as they are, so callers quote their own strings.
        for (const QString& column : columns) {
            names << column.section(QLatin1Char('='), 0, 0).trimmed();
            values << column.section(QLatin1Char('='), 1).trimmed();
        }
        // Both lists are passed to one arg() call, which replaces the two markers in a single
        // pass; a percent sign in a value is therefore not taken for a marker.
        Exec(QStringLiteral("insert into rd_owner_list (%1) values (%2)").arg(names.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        // Replacing the pointer destroys the query opened before, so no editor that will still be
        // used may be bound to it.
        owners = std::make_unique<TKVBBatchQuery>(db());
        owners->SetSQLText(QStringLiteral("select * from rd_owner_list where owner_list_id = 7"));
        owners->Open();
        // From here the directory hands out the same query object the test binds to its editor, so
        // both see the same unsaved row.
        directory.tables.Owners = owners.get();
        return *owners;
    }
    void DropOwner()
    {
        // The query is closed before its row is deleted. The directory keeps the old address until
        // Owner() stores a new one, so a call to Owner() has to follow before the next editor is
        // made. When there is no row yet, as in the first case of a loop, the delete simply finds
        // nothing.
        owners.reset();
        Exec(QStringLiteral("delete from rd_owner_list where owner_list_id = 7"));
    }

    // The questionnaire's check in a fresh run: what it reported.
    template <class Editor>
    QStringList Check(Editor& editor, bool* result = nullptr)
    {
        // The messages are collected in a checker outside the editor, so a run is begun anew each
        // time; the list returned then belongs to this check and not to an earlier one.
        OrderSyntaxChecker().BeginChecking();
        const bool ok = editor.SyntaxCheck();
        if (result)
            *result = ok;
        return Reported();
    }

    // Reads the open query and not the table, so it shows what an editor wrote into the row
    // without any save. Owner() must have been called, as owners is null before.
    QString Field(const char* name) { return owners->FieldByName(QString::fromLatin1(name)).AsString(); }

    FakeOwnerDirectory directory;
    // Null until SetUp has installed the fake directory.
    IOwnerDirectory* previous = nullptr;
    std::unique_ptr<TKVBBatchQuery> docs, phones, codes, owners;
};

// A non-resident legal entity registered in Russia passes the residency only
// with the non-resident type "00"; a resident registered abroad never does.
TEST_F(OwnerAnketTest, TheLegalEntitysResidencyIsJudgedByItsRegistrationCountry)
{
    struct Case
    {
        const char* taxCategory;
        const char* country;
        const char* nonresidentType;
        // The table is an aggregate filled with braces, so the QString() temporaries bound here
        // live as long as the array. Giving Case a constructor would end that and leave the
        // reference dangling.
        const QString& error;
    } cases[] = {
        {"2", "RU", "00", QString()},
        {"2", "RU", "01", kNonResidentInRussia_OwnerAnketTest},
        {"2", "DE", "01", QString()},
        {"1", "DE", "", kResidentAbroad_OwnerAnketTest},
        {"1", "RU", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.taxCategory) + " " + c.country + " " + c.nonresidentType);
        DropOwner();
        Owner(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '%1'").arg(QLatin1String(c.taxCategory)),
                                       QStringLiteral("reg_country = '%1'").arg(QLatin1String(c.country)),
                                       QStringLiteral("nonresident_type = '%1'").arg(QLatin1String(c.nonresidentType))});
        // A new editor for each case, so that neither checks nor texts of the previous owner carry
        // over.
        TfrmOwnerAnketJItem editor;
        editor.SetDataSet(owners.get());
        const QStringList reported = Check(editor);
        // Each message must appear exactly when its case names it, so a case with an empty error
        // demands that both are absent. Other messages the sparse row may cause are ignored.
        EXPECT_EQ(reported.contains(kNonResidentInRussia_OwnerAnketTest), c.error == kNonResidentInRussia_OwnerAnketTest) << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reported.contains(kResidentAbroad_OwnerAnketTest), c.error == kResidentAbroad_OwnerAnketTest) << reported.join(QLatin1Char('\n')).toStdString();
    }
}

// A natural person is judged by the citizenship and the date of birth, today
// being the clock's.
TEST_F(OwnerAnketTest, TheNaturalPersonsCitizenshipAndBirthDateAreChecked)
{
    // Fixes today for the age limits below. The scope is declared after the clock it refers to, so
    // it ends first.
    const ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const ScopedClock scoped(clock);
    struct Case
    {
        const char* nationality;
        QDate birthday;
        QStringList errors;
    } cases[] = {
        {"RU", QDate(1926, 12, 14), {}},
        {"RU", QDate(1926, 12, 13), {kTooOld}},
        {"RU", QDate(2026, 12, 15), {kFuture}},
        {"DE", QDate(1980, 1, 1), {kResidentAbroad_OwnerAnketTest}},
    };
    const QStringList watched{kTooOld, kFuture, kResidentAbroad_OwnerAnketTest};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nationality) + " " + c.birthday.toString(Qt::ISODate).toStdString());
        DropOwner();
        // The registration country stays RU in all cases, so the error expected for the German
        // citizen can come only from nationality.
        Owner(QStringLiteral("INDV"), {QStringLiteral("tax_category = '1'"), QStringLiteral("reg_country = 'RU'"),
                                       QStringLiteral("nationality = '%1'").arg(QLatin1String(c.nationality)),
                                       QStringLiteral("birthday = '%1'").arg(c.birthday.toString(Qt::ISODate))});
        TfrmOwnerAnketIItem editor;
        editor.SetDataSet(owners.get());
        QStringList found;
        // Keeps just the watched messages, in the order reported; an empty expected list then
        // means none of the three appeared, whatever else the check said.
        for (const QString& line : Check(editor))
            if (watched.contains(line))
                found << line;
        EXPECT_EQ(found, c.errors);
    }
}

// The tax type is set as the owner is bound and again as the taxpayer status
// is left: a resident legal entity keeps "1" and "7" and gets "1" for anything else.
TEST_F(OwnerAnketTest, TheTaxTypeIsSetOnBindingAndOnLeavingTheTaxpayerStatus)
{
    // bound is the value expected in zq_tax_type right after binding. The same "7" is kept for a
    // resident legal entity and becomes "2" for a non-resident one, while a natural person gets
    // "5" as a resident and "6" as a non-resident.
    struct Case
    {
        const char* personType;
        const char* taxCategory;
        const char* taxType;
        const char* bound;
    } cases[] = {
        {"LEGL", "1", "7", "7"},
        {"LEGL", "1", "2", "1"},
        {"LEGL", "2", "7", "2"},
        {"INDV", "2", "5", "6"},
        {"INDV", "1", "", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.personType) + " " + c.taxCategory + " " + c.taxType);
        DropOwner();
        Owner(QLatin1String(c.personType), {QStringLiteral("tax_category = '%1'").arg(QLatin1String(c.taxCategory)),
                                            QStringLiteral("zq_tax_type = '%1'").arg(QLatin1String(c.taxType))});
        // Held by the common base, so both kinds go through the same SetDataSet call. It is
        // destroyed at the end of the pass, before DropOwner() closes the query under it.
        std::unique_ptr<TfrmCustomOwnerAnketItem> editor;
        if (QLatin1String(c.personType) == QLatin1String("LEGL"))
            editor = std::make_unique<TfrmOwnerAnketJItem>();
        else
            editor = std::make_unique<TfrmOwnerAnketIItem>();
        editor->SetDataSet(owners.get());
        // Nothing has been typed or left yet, so a changed value was written by the binding
        // itself.
        EXPECT_EQ(Field("zq_tax_type"), QLatin1String(c.bound));
    }

    // A legal entity made a non-resident, then a resident again, as the status edit is left.
    DropOwner();
    // Starts from "7", which binding keeps, to show that it does not return later: the way to
    // non-resident and back gives 7, 2, 1, because the "2" in the field is neither "1" nor "7"
    // when the status becomes resident again.
    Owner(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '1'"), QStringLiteral("zq_tax_type = '7'")});
    TfrmOwnerAnketJItem editor;
    editor.SetDataSet(owners.get());
    editor.edTaxCategory->Edit()->setText(QStringLiteral("2"));
    // Setting the text does not leave the edit, so the signal for leaving it is sent by hand.
    emit editor.edTaxCategory->CodeExit();
    EXPECT_EQ(Field("zq_tax_type"), QStringLiteral("2"));
    editor.edTaxCategory->Edit()->setText(QStringLiteral("1"));
    emit editor.edTaxCategory->CodeExit();
    EXPECT_EQ(Field("zq_tax_type"), QStringLiteral("1"));
}

// Filling the postcode alone asks for nothing; the receiver's country asks
// for the receiver, the country and the address; emptied, nothing again.
TEST_F(OwnerAnketTest, TheCorrespondenceIsRequiredWholeOnceAnyPartOfItIsFilled)
{
    Owner(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '1'")});
    TfrmOwnerAnketJItem editor;
    editor.SetDataSet(owners.get());
    // Gives one letter per field in the order receiver, country, address: R if a required check is
    // defined, a dash if not. "---" means nothing is demanded.
    const auto required = [&editor] {
        QString marks;
        for (const char* field : {"receiver", "post_country", "post_address"})
            marks += editor.Checks().CheckIsDefine(QString::fromLatin1(field), ctRequired) ? QLatin1Char('R') : QLatin1Char('-');
        return marks;
    };
    ASSERT_EQ(required(), QStringLiteral("---"));

    editor.edPostIndex->setText(QStringLiteral("101000"));
    EXPECT_EQ(required(), QStringLiteral("---"));
    editor.edPostCountry->Edit()->setText(QStringLiteral("RU"));
    EXPECT_EQ(required(), QStringLiteral("RRR"));
    editor.edPostAddress->setText(QStringLiteral("Москва"));
    EXPECT_EQ(required(), QStringLiteral("RRR"));
    // The address is still filled, so clearing the country alone must not lift the demand.
    editor.edPostCountry->Edit()->clear();
    EXPECT_EQ(required(), QStringLiteral("RRR"));
    // Now just the postcode 101000 is left, and the demand goes although that edit was never
    // cleared: the postcode does not count as a part that asks for the rest.
    editor.edPostAddress->clear();
    EXPECT_EQ(required(), QStringLiteral("---"));
    // A registration address changes no correspondence check.
    editor.edRegAddress->setText(QStringLiteral("Москва"));
    EXPECT_EQ(required(), QStringLiteral("---"));
}

// The taxpayer status decides which of the IIN, the non-resident type and the
// pension number may be filled, and how; it is applied again as the status changes.
TEST_F(OwnerAnketTest, TheTaxpayerStatusDecidesTheIdentifiersOfNonResidents)
{
    // The row carries an IIN although its owner is a resident, so the disabled check is tested
    // with a value present.
    Owner(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '1'"), QStringLiteral("iin = '12345'"),
                                   QStringLiteral("reg_country = 'RU'")});
    TfrmOwnerAnketJItem legal;
    legal.SetDataSet(owners.get());
    EXPECT_TRUE(legal.Checks().CheckIsDefine(QStringLiteral("iin"), ctDisabled));
    EXPECT_TRUE(legal.Checks().CheckIsDefine(QStringLiteral("nonresident_type"), ctDisabled));
    EXPECT_TRUE(legal.frmPersonRegDocs->CheckForOGRN());

    // Only the text is changed and no exit signal is sent; these checks must follow the text
    // itself, unlike the tax type, which the test above sets by leaving the edit.
    legal.edTaxCategory->Edit()->setText(QStringLiteral("2"));
    EXPECT_FALSE(legal.Checks().CheckIsDefine(QStringLiteral("iin"), ctDisabled));
    EXPECT_TRUE(legal.Checks().CheckIsDefine(QStringLiteral("iin"), ctLength));
    EXPECT_TRUE(legal.Checks().CheckIsDefine(QStringLiteral("iin"), ctOnlyNumerals));
    EXPECT_TRUE(legal.Checks().CheckIsDefine(QStringLiteral("nonresident_type"), ctCodeEditFound));
    EXPECT_FALSE(legal.frmPersonRegDocs->CheckForOGRN());
    // Five digits satisfy the numerals check, so of the two checks on this field it is the length
    // that they can break.
    legal.edIin->setText(QStringLiteral("12345"));
    // 99 is not among the codes SetUp adds, so the lookup of the code has to fail.
    legal.edNonresidentType->Edit()->setText(QStringLiteral("99"));
    const QStringList reported = Check(legal);
    // The filter picks messages that contain the field's name; exactly one means the field is
    // reported and not reported twice.
    EXPECT_TRUE(reported.filter(QStringLiteral("ИИН")).size() == 1) << reported.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reported.filter(QStringLiteral("Тип нерезидента")).size() == 1) << reported.join(QLatin1Char('\n')).toStdString();

    DropOwner();
    Owner(QStringLiteral("INDV"), {QStringLiteral("tax_category = '1'"), QStringLiteral("gps = '1234567890'"),
                                   QStringLiteral("nationality = 'RU'")});
    TfrmOwnerAnketIItem natural;
    natural.SetDataSet(owners.get());
    // For a natural person the two numbers change places with the status: a resident has gps
    // checked and iin disabled, a non-resident the reverse.
    EXPECT_TRUE(natural.Checks().CheckIsDefine(QStringLiteral("iin"), ctDisabled));
    EXPECT_TRUE(natural.Checks().CheckIsDefine(QStringLiteral("gps"), ctLength));
    EXPECT_TRUE(natural.Checks().CheckIsDefine(QStringLiteral("gps"), ctOnlyNumerals));
    EXPECT_TRUE(Check(natural).filter(QStringLiteral("ГПС")).size() == 1);
    natural.edTaxCategory->Edit()->setText(QStringLiteral("2"));
    EXPECT_TRUE(natural.Checks().CheckIsDefine(QStringLiteral("gps"), ctDisabled));
    EXPECT_TRUE(natural.Checks().CheckIsDefine(QStringLiteral("iin"), ctLength));
}

// The owner kind gives the documents' kind; the check asks the owner lists
// about the owner's uniqueness with its key and kind, and fails with it.
TEST_F(OwnerAnketTest, TheOwnerKindGivesTheDocumentsKindAndTheUniquenessQuestion)
{
    struct Case
    {
        const char* personType;
        // Holds a complete SQL literal, inner quotes included, because Owner() puts values into
        // the statement unchanged.
        const char* individualType;
        const char* docsKind;
    } cases[] = {
        {"INDV", "'INDV'", "INDV"},
        {"INDV", "'NTRY'", "MIXD"},
    };
    // The person type is INDV in both cases, so the different kinds of documents can come only
    // from individual_type: NTRY gives MIXD.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.individualType);
        DropOwner();
        Owner(QLatin1String(c.personType), {QStringLiteral("individual_type = %1").arg(QLatin1String(c.individualType))});
        TfrmOwnerAnketIItem editor;
        editor.SetDataSet(owners.get());
        EXPECT_EQ(editor.frmPersonRegDocs->RegDocType(), QLatin1String(c.docsKind));
    }

    DropOwner();
    Owner(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '1'"), QStringLiteral("reg_country = 'RU'"),
                                   QStringLiteral("reg_address = 'Москва'"), QStringLiteral("name = 'ООО \"Ромашка\"'")});
    TfrmOwnerAnketJItem editor;
    editor.SetDataSet(owners.get());
    EXPECT_EQ(editor.frmPersonRegDocs->RegDocType(), QStringLiteral("LEGL"));
    // Drops anything asked while the editor was being bound, so that the list compared below holds
    // the questions of the check alone.
    directory.asked.clear();
    directory.unique = false;
    // Starts as true, so a false below shows that the check really delivered its result.
    bool ok = true;
    Check(editor, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(directory.asked, QStringList{QStringLiteral("7 LEGL")});
}

// Leaving the full name fills the short name while the short name still
// follows the full one; a short name of the user's own stays.
TEST_F(OwnerAnketTest, TheShortNameFollowsTheFullNameUntilTheUserGivesItsOwn)
{
    Owner(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '1'")});
    TfrmOwnerAnketJItem editor;
    editor.SetDataSet(owners.get());
    // Plays a user's visit to the full name: focus in, new text, focus out. In a Qt line edit
    // setText clears the modified flag, so the flag has to be set after the text. sendEvent
    // delivers at once, so the fields can be read as soon as the lambda returns, and the events
    // may live on the stack.
    const auto typeName = [&editor](const QString& name) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(editor.edName, &in);
        editor.edName->setText(name);
        editor.edName->setModified(true);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(editor.edName, &out);
    };

    typeName(QStringLiteral("Общество с ограниченной ответственностью \"Ромашка\""));
    EXPECT_TRUE(editor.AutoChangeShortName);
    EXPECT_EQ(Field("short_name"), QStringLiteral("ООО \"Ромашка\""));
    // The short name still is the one made from the previous full name, so it is replaced; the
    // legal form is shortened anew, not kept from before.
    typeName(QStringLiteral("Закрытое акционерное общество \"Ромашка\""));
    EXPECT_EQ(Field("short_name"), QStringLiteral("ЗАО \"Ромашка\""));
    // The full name typed is kept as well.
    EXPECT_EQ(Field("name"), QStringLiteral("Закрытое акционерное общество \"Ромашка\""));

    // A short name that the full name would not give. Marked as modified and left, it counts as
    // the user's own.
    editor.edShortName->setText(QStringLiteral("Ромашка"));
    editor.edShortName->setModified(true);
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(editor.edShortName, &left);
    // Leaving the full name once more must now change neither the short name nor the cleared flag.
    typeName(QStringLiteral("Публичное акционерное общество \"Ромашка\""));
    EXPECT_FALSE(editor.AutoChangeShortName);
    EXPECT_EQ(editor.edShortName->text(), QStringLiteral("Ромашка"));
}

} // namespace
