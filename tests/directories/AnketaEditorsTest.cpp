// The questionnaire editors on a row of the caller's dataset, with the
// directories of the program's database behind their code edits.
#include "directories/items/AnketaEditors.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/SelectCode.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "../editing/EditingTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Every column a questionnaire editor binds.
const char* const kTextColumns[] = {
    "person_code", "SERV_PLACE", "NAME",      "SHORT_NAME", "LATIN_NAME", "full_latin_name", "ORG_FORM",
    "CLIENT_TYP",  "COUNTRY_C",  "REGION_C",  "NUM_REG",    "SECTOR_C",   "INN",             "IIN",
    "kpp",         "kio",        "OWN_BIC",   "SWIFT",      "ogrn_code",  "regist_ogrn",     "REGIST_ORG",
    "REGISTR_C",   "LICENSE_N",  "LICENSE_O", "DOCUM_TYPE", "DOCUM_SER",  "WHO_R_OUT",       "JURY_ADDR",
    "jury_index",  "POST_ADDR",  "post_index", "TELEPHONE", "FAX",        "E_MAIL",          "comments",
    "COR_RUR",     "cor_name",   "cor_inn",   "cor_kpp",    "BANK_NAME",  "bank_city",       "CORR_BANK",
    "BIC",         "add_info",   "MRC_NAME",  "CORR_FIL",   "COR_VAL",    "FC_BANK_N",       "FC_MRC_N",
    "FC_CORR_F",   "FC_CORR_B",  "FC_BIC",    "clr_client_member", "Client_Law", "PERSON_C"};
// Kept apart from the text columns because they are created as ftDateTime with size 0, while the
// text columns get ftString with 254 characters.
const char* const kDateColumns[] = {"ogrn_date", "REGIST_DAT", "LICENSE_D", "RAT_O_DATE"};

class AnketaEditorsTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // CreateDataSet builds the columns from the field definitions, so all of them have to be
        // added before it is called.
        for (const char* column : kTextColumns)
            AddField(column, ftString, 254);
        for (const char* column : kDateColumns)
            AddField(column, ftDateTime, 0);
        row.CreateDataSet();
    }

    // A new row with the values, being inserted, as a caller gives it.
    void Row(const std::vector<std::pair<const char*, const char*>>& values)
    {
        // The row is left in the insert state, so editors can write to it. A test that goes
        // through several cases calls Cancel before the next Row.
        row.Append();
        for (const auto& [column, value] : values)
            row.FieldByName(QString::fromLatin1(column)).SetAsString(QString::fromUtf8(value));
    }

    // The editor of the kind and version, bound to the row and given the role.
    std::unique_ptr<TfrmDirectoryItemAnketa> Editor(TAnketType kind, int version, TAnketPersonType role)
    {
        // The factory hands over a raw pointer, which the caller owns from here on.
        std::unique_ptr<TfrmDirectoryItemAnketa> form(CreateAnketaForm(kind, version));
        form->SetDataSet(&row);
        // The required fields depend on the role and on values of the row, such as kpp on the INN.
        // Row therefore has to be filled before Editor is called, and tests that change a field
        // later bind the row again.
        form->SetPersonType(role, kind);
        return form;
    }

    QString Value(const char* column) const { return row.FieldByName(QString::fromLatin1(column)).AsString(); }

    static bool Required(TfrmDirectoryItemAnketa& form, const char* column)
    {
        // Asks whether a ctRequired check is defined for the column, not whether the column is
        // filled. A required field counts as required even when it has a value.
        return form.Checks().CheckIsDefine(QString::fromLatin1(column), ctRequired);
    }

    static void Leave(QLineEdit* edit, const QString& text)
    {
        // Setting the text from code does not emit editingFinished, so the signal is sent by hand,
        // as when the user leaves the edit.
        edit->setText(text);
        emit edit->editingFinished();
    }

    TKVBClientDataSet row;
    // The scope refers to messages and so is declared after it: it is built later and destroyed
    // earlier than the service it installs.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};

private:
    void AddField(const char* name, TFieldType type, int size)
    {
        TFieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = type;
        field.size = size;
        row.FieldDefs().push_back(field);
    }
};

TEST_F(AnketaEditorsTest, AnEarlierErrorOfAnotherPageDoesNotFailTheEditor)
{
    Row({{"COUNTRY_C", "RU"}, {"SHORT_NAME", "Банк"}, {"NUM_REG", "12345678"}});
    auto form = Editor(atJuri, 5, ptNormal);
    // The error list is shared by all pages, so it is not empty when the editor starts.
    // SyntaxCheck must judge by the errors the editor itself adds, or this one would make it fail.
    OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Ошибка другой страницы"), 0, nullptr);

    EXPECT_TRUE(form->SyntaxCheck());

    // Eight characters passed above, and nine are neither 8 nor 10. The value goes straight into
    // the row, so the row is bound again for the editor to take it over.
    row.FieldByName(QStringLiteral("NUM_REG")).SetAsString(QStringLiteral("123456789"));
    form->SetDataSet(&row);
    EXPECT_FALSE(form->SyntaxCheck());
    // The earlier error is still in the list and comes first: SyntaxCheck adds to the list and
    // does not start a new one.
    EXPECT_EQ(Reported(), (QStringList{QStringLiteral("Ошибка другой страницы @0"),
                                       QStringLiteral("ОКПО должен быть строкой длиной 8 или 10 символов @-1")}));
}

TEST_F(AnketaEditorsTest, TheInitiatorsKppIsRequiredOnlyForARealInn)
{
    const struct
    {
        const char* inn;
        bool kppRequired;
    } cases[] = {{"0000000000", false}, {"-", false}, {"", false}, {"7707083893", true}};
    // Ten zeros, a dash and an empty value do not count as an INN, so kpp is not asked for. The
    // check is defined while the editor is bound and given its role, hence a new editor for each
    // case.
    for (const auto& c : cases) {
        Row({{"COUNTRY_C", "RU"}, {"INN", c.inn}});
        auto form = Editor(atJuri, 4, ptInitiator);
        EXPECT_EQ(Required(*form, "kpp"), c.kppRequired) << c.inn;
        row.Cancel();
    }
}

TEST_F(AnketaEditorsTest, TheCreditOrganisationsBikFollowsTheRegion)
{
    const struct
    {
        const char* bik;
        const char* region;
        bool passes;
    } cases[] = {{"044525225", "4545", true}, {"044525225", "4546", false}, {"", "4546", true}};
    // Characters 3-4 of "044525225" are "45". Region "4545" has "45" in the same place and passes,
    // "4546" has "46" and fails. An empty BIK is not compared at all.
    for (const auto& c : cases) {
        Row({{"COUNTRY_C", "RU"}, {"OWN_BIC", c.bik}, {"REGION_C", c.region}});
        auto form = Editor(atJuri, 5, ptNormal);
        // Errors stay in the shared list between cases, and Reported is compared as a whole, so
        // each case starts a new run.
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(form->SyntaxCheck(), c.passes) << c.bik << " " << c.region;
        if (!c.passes)
            EXPECT_EQ(Reported(),
                      QStringList{QStringLiteral(
                          "В \"БИК\" 3-4 символы должны совпадать с 3-4 символами \"Региона\" @-1")});
        row.Cancel();
    }
}

TEST_F(AnketaEditorsTest, ANonResidentNaturalPersonGetsTheForeignRegionWhenShown)
{
    Row({{"COUNTRY_C", "DE"}, {"REGION_C", "4545"}});
    auto form = Editor(atPhys, 5, ptNormal);
    // The cast is not checked at run time. It holds because the kind atPhys yields an editor
    // derived from the natural person's form.
    auto* person = static_cast<TfrmDirectoryItemAnketaI*>(form.get());
    // The region rule is applied when the form is shown: the "4545" of the row is replaced by
    // "9999" and the region's edit is disabled. The row is still being inserted, so it can be
    // written.
    form->show();
    EXPECT_EQ(Value("REGION_C"), QStringLiteral("9999"));
    EXPECT_FALSE(person->edRegion->isEnabled());
    form->hide();
}

TEST_F(AnketaEditorsTest, TheSeriesIsStoredInLatinLettersWithoutBlanks)
{
    Row({{"COUNTRY_C", "RU"}});
    auto form = Editor(atPhys, 5, ptNormal);
    auto* person = static_cast<TfrmDirectoryItemAnketaI*>(form.get());
    // The two letters are the Cyrillic А and В, which look like the Latin A and B. They are stored
    // as Latin ones and the blank is dropped.
    Leave(person->edDocumSer, QStringLiteral("\u0410\u0412 45"));
    EXPECT_EQ(Value("DOCUM_SER"), QStringLiteral("AB45"));
}

TEST_F(AnketaEditorsTest, AnEightCharacterSwiftOfTheFirstFormatGetsItsBranch)
{
    Row({{"COUNTRY_C", "RU"}});
    auto form = Editor(atJuri, 1, ptNormal);
    auto* legal = static_cast<TfrmDirectoryItemAnketaJ*>(form.get());
    // Eight characters are a SWIFT code without its branch. "XXX" is appended, which gives the
    // full eleven.
    Leave(legal->edSwift, QStringLiteral("ABCDRUMM"));
    EXPECT_EQ(Value("SWIFT"), QStringLiteral("ABCDRUMMXXX"));
}

TEST_F(AnketaEditorsTest, TheFirstFormatsScanNamesTheEmptyColouredFields)
{
    Row({{"COUNTRY_C", "RU"}, {"person_code", "D1"}, {"SHORT_NAME", "Банк"}, {"INN", "7707083893"}});
    auto form = Editor(atJuri, 1, ptClient);
    auto* legal = static_cast<TfrmDirectoryItemAnketaJ*>(form.get());
    QString text;
    // With nothing missing the scan returns true and leaves the text empty. In the later calls the
    // same variable is overwritten, not appended to, so the short name is not listed twice.
    EXPECT_TRUE(legal->ScanRequired(text));
    EXPECT_EQ(text, QString());

    row.FieldByName(QStringLiteral("SHORT_NAME")).Clear();
    legal->SetDataSet(&row);
    EXPECT_FALSE(legal->ScanRequired(text));
    EXPECT_EQ(text, QStringLiteral("Не заполнено поле: \r\t«Краткое наименование»"));

    // The short name is still empty, so now two fields are missing: the wording turns to the
    // plural and the names are separated by a comma.
    row.FieldByName(QStringLiteral("INN")).Clear();
    legal->SetDataSet(&row);
    EXPECT_FALSE(legal->ScanRequired(text));
    EXPECT_EQ(text, QStringLiteral("Не заполнены поля: \r\t«Краткое наименование»,\r\t«ИНН»"));
}

TEST_F(AnketaEditorsTest, TheFirstFormatAsksToCorrectCodesThatAreNotDigits)
{
    const QString question = QStringLiteral(
        "Значения полей \"КОД ОКПО\", \"КОД ОКОНХ\", \"КОД ИНН\", \"КОД ИИН\", \"Бик кр.орг.\"\rдолжны содержать "
        "только цифры. Исправить?");
    const struct
    {
        int answer;
        bool closed;
    } cases[] = {{6, false}, {7, true}};
    for (const auto& c : cases) {
        // The INN has a letter O in place of a zero, which is enough for the question about all
        // five codes to be asked.
        Row({{"COUNTRY_C", "RU"}, {"person_code", "D1"}, {"SHORT_NAME", "Банк"}, {"INN", "77O7083893"}});
        auto form = Editor(atJuri, 1, ptClient);
        // The question comes up inside done, so the answer must be set before. With 6, Yes, the
        // dialog goes back for correction and MustSave stays false; with 7, No, it closes with OK.
        messages.Answer(c.answer);
        form->done(QDialog::Accepted);
        // Stops the test here if no question was asked, since back must not be called on an empty
        // list.
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().back().text, question);
        EXPECT_EQ(form->MustSave(), c.closed) << c.answer;
        row.Cancel();
    }
}

TEST_F(AnketaEditorsTest, MustSaveTellsWhetherTheDialogClosedWithOk)
{
    // The row has no fault the fifth format would stop at, so MustSave depends on the result
    // passed to done alone.
    for (int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        Row({{"COUNTRY_C", "RU"}, {"SHORT_NAME", "Банк"}});
        auto form = Editor(atJuri, 5, ptNormal);
        form->done(result);
        EXPECT_EQ(form->MustSave(), result == QDialog::Accepted) << result;
        row.Cancel();
    }
}

TEST_F(AnketaEditorsTest, TheSecondFormatAsksToGoBackWithEveryFault)
{
    // Two faults at once: the short name is missing and an OKPO of three characters is neither 8
    // nor 10 long. Both have to appear in one question, which the count of messages confirms.
    Row({{"COUNTRY_C", "RU"}, {"NUM_REG", "123"}});
    auto form = Editor(atJuri, 2, ptClient);
    messages.Answer(6); // Yes: back to editing
    form->done(QDialog::Accepted);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Найдены следующие ошибки:\rНе заполнено поле: \r\t«Краткое наименование»\r"
                             "Длина значения \"Кода ОКПО\" должна составлять ровно 8 или 10 символов\r\r"
                             "Вернуться к редактированию ?"));
    EXPECT_FALSE(form->MustSave());
}

TEST_F(AnketaEditorsTest, LaterNaturalPersonFormatsDoNotAskForTheHiddenShortName)
{
    const struct
    {
        TAnketType kind;
        int version;
        bool shortNameRequired;
    } cases[] = {{atPhys, 3, true}, {atPhys, 4, false}, {atPhys, 5, false}, {atPhysClr, 5, false}};
    // The natural person's third format still requires the short name. In the fourth and fifth,
    // and in the clearing client's form, the check must not be defined, or the user would be asked
    // for a field he cannot fill.
    for (const auto& c : cases) {
        Row({{"COUNTRY_C", "RU"}});
        auto form = Editor(c.kind, c.version, ptNormal);
        EXPECT_EQ(Required(*form, "SHORT_NAME"), c.shortNameRequired) << c.kind << " v" << c.version;
        row.Cancel();
    }
}

TEST_F(AnketaEditorsTest, TheClearingClientsDocumentTypeIsPassportOrIdentityCard)
{
    Row({{"COUNTRY_C", "RU"}, {"DOCUM_TYPE", "Z"}});
    auto form = Editor(atPhysClr, 5, ptNormal);
    // The row leaves other fields empty as well, so the result alone would not show that "Z" was
    // refused. The text is therefore looked for among the reported errors.
    EXPECT_FALSE(form->SyntaxCheck());
    EXPECT_TRUE(Reported().contains(
        QStringLiteral("Значением поля \"Тип документа\" может быть только \"P\" или \"L\" @-1")));
}

TEST_F(AnketaEditorsTest, ALegalFormPickedFromTheListIsCopiedIntoTheRow)
{
    // The entry has to be in the table before the editor is built, so that the list can offer it.
    Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) values "
                        "('ANK', 'org_legal_form', 'AO', 'Акционерное общество')"));
    Row({{"COUNTRY_C", "RU"}, {"ORG_FORM", "ООО"}});
    auto form = Editor(atJuri, 2, ptNormal);
    QComboBox* list = static_cast<TfrmDirectoryItemAnketaV2*>(form.get())->cbOrgForm;
    ASSERT_TRUE(list->isEnabled());
    const int index = list->findText(QStringLiteral("Акционерное общество"));
    // findText returns -1 for a text that is not in the list. The test stops here then, instead of
    // sending that index to the editor.
    ASSERT_GE(index, 0);
    // The activated signal stands for a pick by the user, and changing the index from code would
    // not emit it. The display text is copied to the row, not the stored value "AO".
    emit list->activated(index);
    EXPECT_EQ(Value("ORG_FORM"), QStringLiteral("Акционерное общество"));

    // A row only browsed is not written by a pick.
    row.Post();
    // Post has ended the insert, so the row is merely browsed. Binding it again must leave the
    // list disabled.
    form->SetDataSet(&row);
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(AnketaEditorsTest, TheRoubleRequisitesComeFromTheParticipantsDirectoryWhateverItsCode)
{
    // The participant's code holds a quote: it is looked up as it stands.
    Exec(QStringLiteral("insert into trzt_contragents (person_code, trzt_contragent_id) values ('D''ART', 9101)"));
    // The person_id 9101 is the id of the participant inserted above, and the doubled quote is
    // SQL's way to write the single one in D'ART.
    Exec(QStringLiteral(
        "insert into bank_props (person_code, proper_cod, prop_curr, bank_name, bank_city, bank_bic, bank_corr, inn, "
        "kpp, pay_name, pay_accoun, addition, person_id, person_type) values ('D''ART', 'R1', 'R', 'Банк', "
        "'Москва', '044525225', '30101810400000000225', '7707083893', '773601001', 'Получатель', "
        "'40702810900000000001', 'доп', 9101, 'DO')"));
    Row({{"COUNTRY_C", "RU"}, {"PERSON_C", "D'ART"}});
    auto form = Editor(atJuri, 5, ptNormal);
    auto* legal = static_cast<TfrmDirectoryItemAnketaJ5*>(form.get());

    // FillRubleRequisites blocks in a modal dialog. The timer is queued beforehand and fires
    // inside the dialog's own event loop, where it can press the button.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Участники расчетов. Платежные реквизиты"));
        dialog->btnOk->click();
        // If OK did not close the dialog, it is rejected, so that the test ends with a failure and
        // does not wait forever.
        if (dialog->isVisible())
            dialog->reject();
    });
    EXPECT_TRUE(legal->FillRubleRequisites());
    // The columns were created as BIC and COR_RUR and are read here in lower case, so the lookup
    // of a field must ignore case.
    EXPECT_EQ(Value("bic"), QStringLiteral("044525225"));
    // This is the recipient's account, pay_accoun, and not the bank's correspondent account from
    // bank_corr, despite the column's name.
    EXPECT_EQ(Value("cor_rur"), QStringLiteral("40702810900000000001"));
    EXPECT_EQ(Value("cor_kpp"), QStringLiteral("773601001"));
    EXPECT_EQ(Value("add_info"), QStringLiteral("доп"));
}

} // namespace
