// The entrustors directory over the database: persons become entrustors and
// stop being ones through their flag, with the interaction scheme chosen in
// the entrustor dialog; changes reach the database when saved.
#include "directories/editors/EntrustorsDirectory.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DirectoryItemSubDeponentForm.h"
#include "editing/controls/CodeEdit.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/DialogAnswers.h"
#include "PluginHostSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The value is what persons stores, the text is what the list and the combo box show for it; the
// row inserted in SetUp links the two.
const QString kSchemeValue = QStringLiteral("ZSC1");
const QString kSchemeText = QStringLiteral("Схема проверочная");

// Gives each test four persons and two views of them: Shown reads the directory's own rows,
// pending changes included, while Stored queries the table. Comparing the two tells a change that
// is only pending from one that was saved.
class EntrustorsDirectoryTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) values "
                            "('persons', 'entrustor_scheme', '%1', '%2')")
                 .arg(kSchemeValue, kSchemeText));
        // A deponent not yet an entrustor (its code holds an apostrophe), an
        // entrustor with the scheme, one with a scheme the lookup lacks, and
        // a person who is no deponent.
        AddPerson(QStringLiteral("Z'E1"), QStringLiteral("Первый"), "Y", "N", QVariant());
        // ZE2 and ZE3 are the only test persons flagged as entrustors, so "ZE2=" with the scheme
        // text and "ZE3=" form the untouched list that the tests return to.
        AddPerson(QStringLiteral("ZE2"), QStringLiteral("Второй"), "Y", "Y", kSchemeValue);
        AddPerson(QStringLiteral("ZE3"), QStringLiteral("Третий"), "Y", "Y", QStringLiteral("ZZZZ"));
        AddPerson(QStringLiteral("ZE4"), QStringLiteral("Четвёртый"), "N", "N", QVariant());
    }

    void AddPerson(const QString& code, const QString& name, const char* deponent, const char* entrustor,
                   const QVariant& scheme)
    {
        // Doubles the apostrophe for the SQL literal, so Z'E1 is written as 'Z''E1'. The copy is
        // needed because replace changes the string in place and code is const.
        const QString quoted = QString(code).replace(QLatin1Char('\''), QStringLiteral("''"));
        // All five values go into one arg call, which fills the places in a single pass, so a
        // percent sign inside a value is not taken for another place. An invalid scheme becomes an
        // unquoted null.
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_entrustor, entrustor_scheme) "
                            "values ('%1', '%2', '%3', '%4', %5)")
                 .arg(quoted, name, QLatin1String(deponent), QLatin1String(entrustor),
                      scheme.isValid() ? QStringLiteral("'%1'").arg(scheme.toString()) : QStringLiteral("null")));
    }

    // The codes the list shows, with the scheme text of each as the grid shows it.
    static QStringList Shown(TEntrustorsDirectory& dir)
    {
        // Both fields are looked up once by name, and the rows are then read by number. The text
        // comes from the lookup field, so a scheme without a display value leaves nothing after
        // the equals sign.
        TDataSet& rows = *dir.GetDataSet();
        const int code = rows.FieldByName(QStringLiteral("person_code")).Index();
        const int text = rows.FieldByName(QStringLiteral("entrustor_scheme_lkp")).Index();
        QStringList shown;
        // Keeps only codes starting with Z, so entrustors with other codes in the database do not
        // disturb the expected lists.
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.DisplayTextAt(r, code).startsWith(QLatin1Char('Z')))
                shown << rows.DisplayTextAt(r, code) + QLatin1Char('=') + rows.DisplayTextAt(r, text);
        // Sorting makes the result independent of the dataset's order. The apostrophe sorts before
        // letters, so Z'E1 comes ahead of ZE2.
        shown.sort();
        return shown;
    }

    QVariant Stored(const QString& code, const char* column)
    {
        // The column name goes into the SQL as it is, while the code is quoted with its
        // apostrophes doubled, as in AddPerson.
        return Scalar(QStringLiteral("select %1 from persons where person_code = '%2'")
                          .arg(QLatin1String(column), QString(code).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }

    // Picks the scheme item with the text in the dialog ("" the empty item).
    static void Choose(TfrmDirectoryItemSubDeponent& form, const QString& text)
    {
        // findText gives -1 when the text is absent. Without the assertion that index would
        // silently clear the choice, which is a case of its own in the empty scheme test. A failed
        // assertion leaves only this function; the caller goes on.
        const int index = form.cbEntrustorScheme->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        form.cbEntrustorScheme->setCurrentIndex(index);
    }
};

TEST_F(EntrustorsDirectoryTest, TheListShowsTheEntrustorsWithTheirSchemeText)
{
    // Z'E1 and ZE4 exist in persons but carry the flag N, so neither may appear.
    TEntrustorsDirectory dir(db());
    // An unknown scheme shows no text.
    EXPECT_EQ(Shown(dir), QStringList({"ZE2=" + kSchemeText, "ZE3="}));

    TPluginTestHost host(dir);
    EXPECT_EQ(host.caption, QStringLiteral("Филиалы и доверители"));
    EXPECT_EQ(dir.DirectoryName(), QStringLiteral("Филиалы и доверители"));
    QStringList columns;
    // Field and caption are joined in column order, so a swapped pair or a changed order fails as
    // well.
    for (const TDirectoryColumn& column : dir.Columns())
        columns << column.fieldName + QLatin1Char(':') + column.caption;
    EXPECT_EQ(columns, QStringList({"person_code:Код депонента", "short_name:Наименование",
                                    "entrustor_scheme_lkp:Схема взаимодействия"}));
    // Opening and reading the list must not count as a change.
    EXPECT_FALSE(dir.IsEmpty());
    EXPECT_FALSE(dir.Modified());
}

// Adding through the dialog: the deponent's code and a scheme make the person
// an entrustor, shown with the scheme's text and written on saving.
TEST_F(EntrustorsDirectoryTest, AnAddedDeponentAppearsWithItsSchemeAndIsSaved)
{
    TEntrustorsDirectory dir(db());
    TPluginTestHost host(dir);
    // The handler has to be registered before Add, because the dialog opens and closes within that
    // call.
    WhenShown<TfrmDirectoryItemSubDeponent>([](TfrmDirectoryItemSubDeponent& form) {
        EXPECT_TRUE(form.edPersonCode->Text().isEmpty());
        EXPECT_FALSE(form.edPersonCode->ReadOnly());
        EXPECT_EQ(form.cbEntrustorScheme->currentIndex(), -1);
        // Setting the code is enough for the name to appear, with no further step; the next line
        // relies on that.
        form.edPersonCode->SetText(QStringLiteral("Z'E1"));
        EXPECT_EQ(form.edPersonName->text(), QStringLiteral("Первый"));
        Choose(form, kSchemeText);
    });
    EXPECT_TRUE(host.Add());
    EXPECT_EQ(Shown(dir), QStringList({"Z'E1=" + kSchemeText, "ZE2=" + kSchemeText, "ZE3="}));
    EXPECT_TRUE(dir.Modified());
    // The list already shows the new entrustor, but the table keeps N until UpdateChange.
    EXPECT_EQ(Stored(QStringLiteral("Z'E1"), "is_entrustor").toString(), QStringLiteral("N"));

    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_FALSE(dir.Modified());
    EXPECT_EQ(Stored(QStringLiteral("Z'E1"), "is_entrustor").toString(), QStringLiteral("Y"));
    EXPECT_EQ(Stored(QStringLiteral("Z'E1"), "entrustor_scheme").toString(), kSchemeValue);
    // Still the entrustors only, after the save as before it.
    EXPECT_EQ(Shown(dir).size(), 3);
}

// The empty item and no item at all both store NULL, and the text goes.
TEST_F(EntrustorsDirectoryTest, TheEmptySchemeItemStoresNull)
{
    struct Case
    {
        // The null pointer has to stay distinct from "", which picks the empty item at index 0;
        // the two take different branches in the handler.
        const char* choice; // nullptr: no item chosen
        QVariant stored;
        QString shown;
    };
    // The last case chooses the scheme again and expects it stored, so an edit that always wrote
    // NULL would fail.
    const Case cases[] = {{"", QVariant(), QString()}, {nullptr, QVariant(), QString()},
                          {"Схема проверочная", kSchemeValue, kSchemeText}};
    for (const Case& c : cases) {
        // The earlier cases save NULL into ZE2, while the handler expects the scheme to be chosen
        // on opening. The row is therefore reset first, and the directory is created after that so
        // it reads the reset value.
        Exec(QStringLiteral("update persons set entrustor_scheme = '%1' where person_code = 'ZE2'").arg(kSchemeValue));
        TEntrustorsDirectory dir(db());
        // EditItem works on the current row, so the dataset must stand on ZE2 first.
        ASSERT_TRUE(dir.EntrustorsDataSet().Locate(QStringLiteral("person_code"), QStringLiteral("ZE2")));
        WhenShown<TfrmDirectoryItemSubDeponent>([&c](TfrmDirectoryItemSubDeponent& form) {
            // Bound to the entrustor: its code read-only, its scheme chosen.
            EXPECT_EQ(form.edPersonCode->Text(), QStringLiteral("ZE2"));
            EXPECT_TRUE(form.edPersonCode->ReadOnly());
            EXPECT_EQ(form.cbEntrustorScheme->currentText(), kSchemeText);
            EXPECT_EQ(form.cbEntrustorScheme->itemText(0), QString());
            if (c.choice)
                Choose(form, QString::fromUtf8(c.choice));
            else
                form.cbEntrustorScheme->setCurrentIndex(-1);
        });
        EXPECT_TRUE(dir.EditItem(0));
        // Z'E1 is no entrustor here, so ZE2 is the first entry of the sorted list.
        EXPECT_EQ(Shown(dir).first(), QStringLiteral("ZE2=") + c.shown);
        ASSERT_TRUE(dir.UpdateChange());
        EXPECT_EQ(Stored(QStringLiteral("ZE2"), "entrustor_scheme"), c.stored) << (c.choice ? c.choice : "none");
        // Clearing the scheme must not end the person's being an entrustor.
        EXPECT_EQ(Stored(QStringLiteral("ZE2"), "is_entrustor").toString(), QStringLiteral("Y"));
    }
}

TEST_F(EntrustorsDirectoryTest, DeletingAnEntrustorKeepsThePerson)
{
    TEntrustorsDirectory dir(db());
    ASSERT_TRUE(dir.EntrustorsDataSet().Locate(QStringLiteral("person_code"), QStringLiteral("ZE3")));
    TPluginTestHost host(dir);
    RecordingMessageService answers;
    ScopedMessageService scope(answers);
    // The answer has to be queued before Delete, since a question is answered during that call.
    answers.Answer(6);
    EXPECT_TRUE(host.Delete());
    // The row leaves the list at once, though the table changes only with the save below.
    EXPECT_EQ(Shown(dir), QStringList({"ZE2=" + kSchemeText}));
    EXPECT_TRUE(dir.Modified());
    ASSERT_TRUE(dir.UpdateChange());
    // Deleting clears the flag and leaves the row in persons, as the unchanged name on the next
    // line confirms.
    EXPECT_EQ(Stored(QStringLiteral("ZE3"), "is_entrustor").toString(), QStringLiteral("N"));
    EXPECT_EQ(Stored(QStringLiteral("ZE3"), "short_name").toString(), QStringLiteral("Третий"));
    EXPECT_EQ(Shown(dir), QStringList({"ZE2=" + kSchemeText}));
}

TEST_F(EntrustorsDirectoryTest, CancellingDropsEveryChange)
{
    // The function passed here stands in for the dialog: it hands back the code and scheme through
    // its references, and its result says whether to go on.
    TEntrustorsDirectory dir(db(), [](TDataSet*, QString& code, QVariant& scheme) {
        code = QStringLiteral("Z'E1");
        scheme = kSchemeValue;
        return true;
    });
    ASSERT_TRUE(dir.AddItem());
    // DeleteItem takes the current row, so ZE2 is located again after the addition.
    ASSERT_TRUE(dir.EntrustorsDataSet().Locate(QStringLiteral("person_code"), QStringLiteral("ZE2")));
    ASSERT_TRUE(dir.DeleteItem(0));
    // One cancel has to undo both the pending addition and the pending deletion.
    ASSERT_TRUE(dir.CancelChange());
    EXPECT_FALSE(dir.Modified());
    EXPECT_EQ(Shown(dir), QStringList({"ZE2=" + kSchemeText, "ZE3="}));
    // Saving after the cancel shows that nothing was left pending: both persons keep their
    // original flags in the table.
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Stored(QStringLiteral("Z'E1"), "is_entrustor").toString(), QStringLiteral("N"));
    EXPECT_EQ(Stored(QStringLiteral("ZE2"), "is_entrustor").toString(), QStringLiteral("Y"));
}

// A save the database refuses leaves the database, the pending changes and
// the list as they were.
TEST_F(EntrustorsDirectoryTest, ARefusedSaveKeepsTheChangesAndTheList)
{
    TEntrustorsDirectory dir(db(), [](TDataSet*, QString& code, QVariant& scheme) {
        code = QStringLiteral("Z'E1");
        // This scheme is what the database refuses. It has no display value either, so the pending
        // row shows as "Z'E1=" with no text.
        scheme = QStringLiteral("TOOLONG");
        return true;
    });
    ASSERT_TRUE(dir.AddItem());
    ASSERT_TRUE(dir.EntrustorsDataSet().Locate(QStringLiteral("person_code"), QStringLiteral("ZE3")));
    // A valid deletion is paired with the refused addition, so a partly applied save would show up
    // as ZE3 losing its flag in the table.
    ASSERT_TRUE(dir.DeleteItem(0));
    EXPECT_ANY_THROW(dir.UpdateChange());
    EXPECT_TRUE(dir.Modified());
    // The filter must be back on after the exception, or persons who are no entrustors would show
    // in the list.
    EXPECT_TRUE(dir.EntrustorsDataSet().Filtered());
    EXPECT_EQ(Shown(dir), QStringList({"Z'E1=", "ZE2=" + kSchemeText}));
    EXPECT_EQ(Stored(QStringLiteral("Z'E1"), "is_entrustor").toString(), QStringLiteral("N"));
    EXPECT_EQ(Stored(QStringLiteral("ZE3"), "is_entrustor").toString(), QStringLiteral("Y"));
    // The changes kept after the failed save can still be dropped, which brings back the starting
    // list.
    ASSERT_TRUE(dir.CancelChange());
    EXPECT_EQ(Shown(dir), QStringList({"ZE2=" + kSchemeText, "ZE3="}));
}

// A code of nobody is refused with its text, and the list is left filtered
// and showing; a dialog cancelled adds nothing.
TEST_F(EntrustorsDirectoryTest, ACodeOfNobodyIsRefusedAndTheListStaysAsItWas)
{
    TEntrustorsDirectory dir(db(), [](TDataSet*, QString& code, QVariant&) {
        // The apostrophe checks that the search copes with a quote in the code and that the
        // message shows it undoubled.
        code = QStringLiteral("NOBODY'");
        return true;
    });
    // Caught by hand because the message text is checked too; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        dir.AddItem();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось найти депонента с кодом NOBODY'"));
    }
    EXPECT_TRUE(dir.EntrustorsDataSet().Filtered());
    // Controls left disabled after the exception would keep the list from refreshing.
    EXPECT_FALSE(dir.EntrustorsDataSet().ControlsDisabled());
    EXPECT_FALSE(dir.Modified());
    EXPECT_EQ(Shown(dir), QStringList({"ZE2=" + kSchemeText, "ZE3="}));

    TEntrustorsDirectory cancelled(db(), [](TDataSet*, QString&, QVariant&) { return false; });
    EXPECT_FALSE(cancelled.AddItem());
    EXPECT_FALSE(cancelled.Modified());
}

// Only a deponent may be added; the check is the new entrustor's alone.
TEST_F(EntrustorsDirectoryTest, TheDialogTakesOnlyADeponentsCodeForANewEntrustor)
{
    const struct
    {
        const char* code;
        bool valid;
    } cases[] = {{"Z'E1", true}, {"ZE4", false}, {"NOBODY", false}, {"", false}};
    for (const auto& c : cases) {
        TfrmDirectoryItemSubDeponent form;
        // With no dataset the dialog is in its state for a new entrustor, where the code is
        // checked. ZE4 is a person but no deponent, and gets the same refusal as an unknown or
        // empty code.
        form.SetDataSet(nullptr);
        form.edPersonCode->SetText(QString::fromUtf8(c.code));
        EXPECT_EQ(form.ValidCheck(),
                  c.valid ? QString() : QStringLiteral("Можно добавить только элемент из справочника \"Депоненты\"."))
            << c.code;
    }
    TEntrustorsDirectory dir(db());
    TfrmDirectoryItemSubDeponent form;
    // Bound to the directory's rows, the dialog edits an existing entrustor, and the check passes
    // without a code being typed.
    form.SetDataSet(dir.GetDataSet());
    EXPECT_EQ(form.ValidCheck(), QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Доверитель"));
}

// The dialog shows its refusal and stays open; Cancel then adds nothing.
TEST_F(EntrustorsDirectoryTest, TheDialogRefusesAPersonWhoIsNoDeponent)
{
    TEntrustorsDirectory dir(db());
    RecordingMessageService answers;
    ScopedMessageService scope(answers);
    WhenShown<TfrmDirectoryItemSubDeponent>(
        [](TfrmDirectoryItemSubDeponent& form) {
            // The handler clicks OK itself and expects the form still visible, so the refusal is
            // seen before the dialog is closed.
            form.edPersonCode->SetText(QStringLiteral("ZE4"));
            form.btOk->click();
            EXPECT_TRUE(form.isVisible());
        },
        false);
    // Queued before AddItem, because the dialog and its messages run inside that call.
    answers.Answer(7);
    EXPECT_FALSE(dir.AddItem());
    EXPECT_FALSE(dir.Modified());
    // An assertion rather than an expectation, since first() must not be called on an empty list.
    ASSERT_FALSE(answers.Texts().isEmpty());
    EXPECT_TRUE(answers.Texts().first().contains(QStringLiteral("Можно добавить только элемент из справочника")))
        << answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Stored(QStringLiteral("ZE4"), "is_entrustor").toString(), QStringLiteral("N"));
}

} // namespace
