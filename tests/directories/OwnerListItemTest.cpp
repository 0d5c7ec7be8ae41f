// The client editor of the directory of owners over the directory's data.
#include "directories/items/OwnerListItem.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/items/OwnerAnket.h"
#include "directories/items/OwnerListData.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OwnerDirectory.h"

#include "OwnerListTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OwnerListRules, TheKindAndWhatItWrites)
{
    struct Case
    {
        const char *personType, *individualType, *kind;
    };
    // The individual type counts only for INDV: INDV with NTRY gives NTRY, but LEGL with INBM
    // stays LEGL. Without an individual type the kind is the person type itself.
    for (const Case& c : {Case{"LEGL", "", "LEGL"}, Case{"INDV", "", "INDV"}, Case{"INDV", "NTRY", "NTRY"},
                          Case{"LEGL", "INBM", "LEGL"}, Case{"INDV", "OTHR", "OTHR"}}) {
        const QString kind = OwnerKindOf(QString::fromLatin1(c.personType), QString::fromLatin1(c.individualType));
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.personType << "/" << c.individualType;
        // The way back knows two person types only: each kind other than LEGL is written as INDV.
        EXPECT_EQ(OwnerPersonTypeOfKind(kind), kind == QLatin1String("LEGL") ? "LEGL" : "INDV");
    }
    // The two lists are read side by side, and the tests below use a kind's position as the combo
    // box index, so a kind without a caption would shift the choice.
    EXPECT_EQ(OwnerKinds().size(), OwnerKindCaptions().size());
}

TEST(OwnerListRules, TheShortNameAbbreviatesOnlyALegalEntityAndKeeps254Characters)
{
    const QString name = QStringLiteral("Общество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(OwnerShortNameOf(name, true), QStringLiteral("ООО «Вектор»"));
    EXPECT_EQ(OwnerShortNameOf(name, false), name);
    // The limit counts characters and not bytes: 300 Cyrillic letters are cut to 254, although
    // each takes two bytes in UTF-8.
    EXPECT_EQ(OwnerShortNameOf(QString(300, QLatin1Char('Я')), false).size(), 254);
}

TEST(OwnerListRules, OnlyALegalEntityOfTaxCategoryTwoHasItsInnChecked)
{
    // Both conditions must hold; each of the two lines below breaks one of them.
    EXPECT_TRUE(OwnerMustCheckINN(QStringLiteral("LEGL"), QStringLiteral("2")));
    EXPECT_FALSE(OwnerMustCheckINN(QStringLiteral("LEGL"), QStringLiteral("1")));
    EXPECT_FALSE(OwnerMustCheckINN(QStringLiteral("INDV"), QStringLiteral("2")));
}

// The owner lists' services as the program installs them: the tables of the
// directory open now.
class CurrentOwnerDirectory final : public IOwnerDirectory
{
public:
    TOwnerListTables OwnerListTables() override
    {
        // The tables belong to the directory open at the moment of the call and are only lent, so
        // they must not be used after it is closed. With none open the result is empty.
        TDBOwnerList* data = CurrentDBOwnerList();
        if (!data)
            return {};
        return {data->tblOwners(), data->tblPersonRegDoc(), data->tblPhone(), data->tblCodes(), data->IndexList()};
    }
    QString GetHolderCodeSQL() override
    {
        // The columns are renamed to holder_code and holder_name, and only legal entities are
        // offered as holders.
        return QStringLiteral("select person_code as holder_code, short_name as holder_name from rd_owner_list "
                              "where person_type = 'LEGL'");
    }
    // The answer is always yes, so this question never gets in the way of the checks that the
    // tests are about.
    bool RequisitesAreUnique(int, const QString&, QWidget*, TDataSet*, QWidget*, QWidget*, QWidget*) override
    {
        return true;
    }
    void RefreshOwnerItem(int) override {}
    TFrameBaseTypeF* CreateAddInfoFrame(QWidget*) override { return nullptr; }
};

// Client 9101 with a document and accounts of types 01, 02 and 10 (the last
// with an exemption).
class OwnerListItemTest : public OwnerListTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first. SetOwnerDirectory hands back the directory it replaces,
        // which is kept so that TearDown can put it back.
        OwnerListTest::SetUp();
        previous = SetOwnerDirectory(&directory);
    }
    // Each test calls this itself, because the person type and the extra columns differ; the
    // extras are SQL assignments such as "nationality = 'RU'".
    void Open(const QString& personType, const QStringList& extra = {})
    {
        AddOwner(9101, QStringLiteral("ZA1"), personType, extra);
        // A second client is there so that its code, ZA2, is already taken in the test of unique
        // codes.
        AddOwner(9102, QStringLiteral("ZA2"), QStringLiteral("LEGL"));
        AddAccount(9201, 9101, QStringLiteral("01"), QStringLiteral("S1"));
        AddAccount(9202, 9101, QStringLiteral("02"), QStringLiteral("S2"));
        AddAccount(9203, 9101, QStringLiteral("10"), QStringLiteral("S3"));
        // The exemption hangs on account 9203, the one of type 10, so dropping that account must
        // take the exemption along.
        AddTaxExemption(9301, 9203, QStringLiteral("01"));
        AddPersonRows(9601, 9101);
        data = std::make_unique<TDBOwnerList>(db());
        // The directory's services find their tables through this current pointer, so it is set
        // before the editor is made.
        SetCurrentDBOwnerList(data.get());
        // The tables are put on client 9101 before the editor sees them, and the record is in edit
        // state when the editor receives it.
        ASSERT_TRUE(data->tblOwners()->Locate(QStringLiteral("owner_list_id"), 9101));
        data->IndexList()->SetIndex(QStringLiteral("owner_list_id"), 9101);
        editor = std::make_unique<TfrmOwnerListItem>();
        data->tblOwners()->Edit();
        editor->SetDataSet(data->tblOwners(), data->tblAccount(), data->tblBankProp());
    }
    void TearDown() override
    {
        // The order matters: the editor works on the tables of data and goes first, then the
        // current pointer is cleared so that it never points at a destroyed object, and then data
        // goes. Resetting an empty pointer does nothing, so a test may drop the editor itself.
        editor.reset();
        SetCurrentDBOwnerList(nullptr);
        data.reset();
        SetOwnerDirectory(previous);
        OwnerListTest::TearDown();
    }
    // Reads from the owner record the table stands on; Set writes to the same one.
    QString Get(const char* field) { return data->tblOwners()->FieldByName(QString::fromLatin1(field)).AsString(); }
    void Set(const char* field, const QString& value)
    {
        data->tblOwners()->FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }
    QStringList AccountTypes()
    {
        QStringList types;
        // The walk moves the table's own cursor and leaves it at the end, so a test that needs a
        // certain account must locate it again.
        TKVBBatchQuery& accounts = *data->tblAccount();
        for (accounts.First(); !accounts.Eof(); accounts.Next())
            types << accounts.FieldByName(QStringLiteral("account_type")).AsString();
        return types;
    }

    CurrentOwnerDirectory directory;
    IOwnerDirectory* previous = nullptr;
    // Members are destroyed in reverse order, so the editor would go before the data it uses even
    // without TearDown.
    std::unique_ptr<TDBOwnerList> data;
    std::unique_ptr<TfrmOwnerListItem> editor;
};

TEST_F(OwnerListItemTest, AKindChangeAnsweredYesDropsTheDocumentsAndTheAccountsNotAnOwnersType)
{
    Open(QStringLiteral("INDV"), {QStringLiteral("nationality = 'RU'"), QStringLiteral("gps = '123'")});
    // Refused: nothing changes and the box shows the kind again.
    messages.Answer(IDNO);
    // Changing the index by code raises the question just as a choice by the user does, so the
    // answer has to be set before this line.
    editor->PersonTypeComboBox->setCurrentIndex(int(OwnerKinds().indexOf(QStringLiteral("LEGL"))));
    EXPECT_EQ(messages.Texts(), QStringList{sOwnerKindChangeQuestion});
    EXPECT_EQ(Get("person_type"), QStringLiteral("INDV"));
    EXPECT_EQ(editor->PersonTypeComboBox->currentText(), QStringLiteral("Физическое лицо"));
    EXPECT_EQ(data->tblPersonRegDoc()->RecordCount(), 1);
    EXPECT_EQ(AccountTypes(), QStringList({"01", "02", "10"}));

    messages.Answer(IDYES);
    editor->PersonTypeComboBox->setCurrentIndex(int(OwnerKinds().indexOf(QStringLiteral("LEGL"))));
    EXPECT_EQ(Get("person_type"), QStringLiteral("LEGL"));
    EXPECT_TRUE(data->tblOwners()->FieldByName(QStringLiteral("individual_type")).IsNull());
    EXPECT_EQ(data->tblPersonRegDoc()->RecordCount(), 0);
    // Of the types 01, 02 and 10 only 01 stays with the owner.
    EXPECT_EQ(AccountTypes(), QStringList({"01"}));
    // The natural person's own fields went with the kind.
    EXPECT_TRUE(data->tblOwners()->FieldByName(QStringLiteral("nationality")).IsNull());
    EXPECT_TRUE(data->tblOwners()->FieldByName(QStringLiteral("gps")).IsNull());
    // The database is counted only after the record is posted and the changes are written, since
    // until then the checks above see just the tables in memory.
    data->tblOwners()->Post();
    data->UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("rd_owner_account where owner_list_id = 9101")), 1);
    // The exemption of account 9203 must have gone from the database together with its account.
    EXPECT_EQ(Count(QStringLiteral("rd_tax_exemption where owner_account_id = 9203")), 0);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_id = 9101 and person_type = 'DO'")), 0);
}

TEST_F(OwnerListItemTest, ANaturalPersonsKindsKeepThePersonTypeAndFillItsOwnFields)
{
    // The client starts with fields only a legal entity has, which must go, and with a country,
    // which must be carried over to the nationality.
    Open(QStringLiteral("LEGL"), {QStringLiteral("ogrn = '1027700000000'"), QStringLiteral("kpp = '770101001'"),
                                  QStringLiteral("reg_country = 'RU'")});
    messages.Answer(IDYES);
    // ChangeKind is called directly here and still asks its question and brings the combo box into
    // line, as the caption below shows.
    editor->ChangeKind(QStringLiteral("NTRY"));
    EXPECT_EQ(Get("person_type"), QStringLiteral("INDV"));
    EXPECT_EQ(Get("individual_type"), QStringLiteral("NTRY"));
    EXPECT_EQ(Get("ogrn"), QString());
    EXPECT_EQ(Get("kpp"), QString());
    // The change also fills this status, which Open did not set.
    EXPECT_EQ(Get("zq_own_status"), QStringLiteral("1"));
    EXPECT_EQ(Get("nationality"), QStringLiteral("RU"));
    EXPECT_EQ(editor->PersonTypeComboBox->currentText(), QStringLiteral("Нотариус"));
    // Between two natural kinds too the accounts not of an owner go, once asked.
    messages.Answer(IDYES);
    editor->ChangeKind(QStringLiteral("INBM"));
    // The question is in the list twice, so the second change asked again although the person type
    // stays INDV.
    EXPECT_EQ(messages.Texts(), QStringList({sOwnerKindChangeQuestion, sOwnerKindChangeQuestion}));
    EXPECT_EQ(Get("individual_type"), QStringLiteral("INBM"));
    EXPECT_EQ(AccountTypes(), QStringList({"01"}));
}

TEST_F(OwnerListItemTest, TheShortNameFollowsTheFullNameUntilTheUserGivesItsOwn)
{
    Open(QStringLiteral("LEGL"));
    // The short name is emptied first, so the one found later can only come from the full name.
    Set("short_name", QString());
    // A change of the name stands between NameEntered and NameLeft, and the short name is looked
    // at after the second call.
    editor->NameEntered();
    Set("name", QStringLiteral("Закрытое акционерное общество «Ромашка»"));
    editor->NameLeft();
    EXPECT_EQ(Get("short_name"), QStringLiteral("ЗАО «Ромашка»"));
    // Still the one made from the name: it follows again.
    editor->NameEntered();
    Set("name", QStringLiteral("Общество с ограниченной ответственностью «Вектор»"));
    editor->NameLeft();
    EXPECT_EQ(Get("short_name"), QStringLiteral("ООО «Вектор»"));
    // The user's own short name stays.
    Set("short_name", QStringLiteral("Свой"));
    editor->NameEntered();
    // This name would give a different short name if it were still followed, so "Свой" proves that
    // the user's text was left alone.
    Set("name", QStringLiteral("Другое"));
    editor->NameLeft();
    EXPECT_EQ(Get("short_name"), QStringLiteral("Свой"));
}

TEST_F(OwnerListItemTest, TheClientCodeMustBeGivenAndUniqueAndIsRememberedAsTyped)
{
    Open(QStringLiteral("LEGL"));
    // The code is typed in small letters and comes back in capitals, and it is the form in
    // capitals that is remembered.
    editor->edPersonCode->setText(QStringLiteral("za7"));
    EXPECT_EQ(editor->edPersonCode->text(), QStringLiteral("ZA7"));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("OLPersonCode")), QStringLiteral("ZA7"));
    Set("person_code", QStringLiteral("ZA2"));
    // The whole text is compared: the message with its closing "\r" and nothing else, so no other
    // complaint may be raised for this client.
    EXPECT_EQ(editor->ValidCheck(), sOwnerCodeNotUnique + QStringLiteral("\r"));
    Set("person_code", QString());
    EXPECT_TRUE(editor->ValidCheck().endsWith(sOwnerCodeMissing));
    Set("person_code", QStringLiteral("ZA9"));
    // An empty text means that there is nothing to complain about.
    EXPECT_EQ(editor->ValidCheck(), QString());
}

TEST_F(OwnerListItemTest, AClientWithoutAccountsFailsItsCheck)
{
    Open(QStringLiteral("LEGL"));
    OrderSyntaxChecker().BeginChecking();
    // The result is not looked at, since other faults of this bare client may be reported; only
    // the message about accounts matters.
    editor->SyntaxCheck();
    EXPECT_FALSE(Reported().contains(sOwnerNoAccount));
    DeleteAllRecords(*data->tblTaxExemption());
    for (TKVBBatchQuery* q : {data->tblAccount()})
        while (!q->IsEmpty()) {
            // After each deletion the loop goes back to the first record, until none is left. The
            // exemptions are deleted while their account is still the current one.
            q->First();
            data->DeleteTaxExemptions();
            q->Delete();
        }
    // A new check is begun so that the second result stands apart from the first.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(editor->SyntaxCheck());
    EXPECT_TRUE(Reported().contains(sOwnerNoAccount)) << Reported().join(QLatin1Char('|')).toStdString();
}

// The questionnaire is not open while the client is checked: what it finds
// points at its button.
TEST_F(OwnerListItemTest, QuestionnaireErrorsPointAtItsButton)
{
    // The countries may be there already, so existing rows are left as they are instead of failing
    // the insert.
    Exec(QStringLiteral("insert into countries (country_code, short_name) values ('RU', 'Россия'), "
                        "('DE', 'Германия') on conflict do nothing"));
    AddDictionaryRows("TAXS", {{"1", "Резидент"}, {"2", "Нерезидент"}});
    // The two values contradict each other on purpose: category 1 is a resident in the dictionary
    // rows above, but the country of registration is DE.
    Open(QStringLiteral("LEGL"), {QStringLiteral("tax_category = '1'"), QStringLiteral("reg_country = 'DE'")});
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(editor->SyntaxCheck());
    bool found = false;
    // Other errors may be reported too, so the list is searched for this one text instead of
    // taking the first entry.
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
        if (info.Description != QStringLiteral("Для налогового резидента указано гражданство / страна регистрации, "
                                               "отличная от RU"))
            continue;
        found = true;
        // The controls are read from the derived error type, so the cast must succeed; the
        // assertion stops the test before a null pointer is used.
        const auto* d = dynamic_cast<const TDefaultErrorInfo*>(&info);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->ResponsibleControls().size(), 1);
        // Just one control is named, and it is the button that opens the questionnaire, since its
        // own fields are not on the screen.
        EXPECT_EQ(d->ResponsibleControls().first().data(), static_cast<QWidget*>(editor->btAnket));
    }
    // Without this check the loop would pass when the error is not reported at all.
    EXPECT_TRUE(found) << Reported().join(QLatin1Char('|')).toStdString();
}

// What the questionnaire changed stays on OK and is put back otherwise.
TEST_F(OwnerListItemTest, TheQuestionnairesChangesStayOnlyWhenConfirmed)
{
    Open(QStringLiteral("LEGL"), {QStringLiteral("inn = '7701000001'")});
    // The refused pass goes first and must leave the old INN, from which the accepted pass starts
    // again; the other way round the change would already be there.
    for (const auto& [result, inn] : {std::pair<int, const char*>{QDialog::Rejected, "7701000001"},
                                      {QDialog::Accepted, "7702000002"}}) {
        SCOPED_TRACE(result);
        // The timer is set before the click because the click does not return until the dialog is
        // closed; the function runs inside the dialog's event loop. The result is captured by a
        // copy, as a structured binding cannot be captured by its plain name in C++17.
        QTimer::singleShot(0, [this, result = result] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* anket = qobject_cast<TfrmOwnerAnketJItem*>(w); anket && anket->isVisible()) {
                    // The field is changed in the table while the dialog is open, which stands for
                    // an entry by the user.
                    Set("inn", QStringLiteral("7702000002"));
                    // The qualified call goes straight to QDialog's own done, past any override in
                    // the form, and ends the dialog with the wanted result.
                    anket->QDialog::done(result);
                }
        });
        editor->btAnketClick();
        EXPECT_EQ(Get("inn"), QString::fromLatin1(inn));
    }
    // After the accepted pass both the editor and the data must know of the change, or it would
    // not be saved.
    EXPECT_TRUE(editor->Modified());
    EXPECT_TRUE(data->Modified());
}

TEST_F(OwnerListItemTest, TheAccountListShowsTheFlagsInWords)
{
    Open(QStringLiteral("LEGL"));
    Exec(QStringLiteral("select 1"));
    TKVBBatchQuery& accounts = *data->tblAccount();
    // The table is put on the account of type 01, as its cursor may stand elsewhere after opening.
    ASSERT_TRUE(accounts.Locate(QStringLiteral("owner_account_id"), 9201));
    // Only the displayed text is in words; the stored value stays "N", so saving and comparing are
    // not touched.
    EXPECT_EQ(accounts.FieldByName(QStringLiteral("transfer_income")).DisplayText(), QStringLiteral("Нет"));
    EXPECT_EQ(accounts.FieldByName(QStringLiteral("transfer_income")).Text(), QStringLiteral("N"));
    // The data outlives the editor here, which shows that the wording is tied to the editor and is
    // taken off the field when it goes.
    editor.reset();
    // Gone with the editor.
    EXPECT_EQ(accounts.FieldByName(QStringLiteral("transfer_income")).DisplayText(), QStringLiteral("N"));
}

} // namespace
